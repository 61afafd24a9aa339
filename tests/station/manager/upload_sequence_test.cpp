// The web update sequence on Timer2: the step table, complete and partial
// runs, failed runs that are tried again, the delay that gives up a hanging
// transfer, and the missing-file question.

#include "station/manager/upload_sequence.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/errors.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using testing::SimWebTest;

TEST(WebStepTable, StepsMoveOnToTheNextFileDue) {
    struct Case {
        double step;
        bool full, list;
        double to;
        const char* file;
        int account;
    };
    for (const Case& c :
         {Case{30, true, true, 30, "web\\req3.asp", 2}, Case{30, false, true, 31, "web\\left.htm", 2},
          Case{32, true, true, 32, "web\\djstat.txt", 2}, Case{32, true, false, 33, "station\\sinfo.htm", 1},
          Case{34, true, false, 34, "web\\index.htm", 2}, Case{34, false, false, 36, "", 1},
          Case{35, true, false, 35, "web\\newreq.txt", 2}, Case{35, false, true, 36, "", 1}}) {
        const station::WebStepPlan p = station::PlanWebStep(c.step, c.full, c.list);
        EXPECT_EQ(p.step, c.to) << c.step;
        EXPECT_EQ(p.file, QString::fromLatin1(c.file)) << c.step;
        EXPECT_EQ(p.account, c.account) << c.step;
    }
    EXPECT_TRUE(station::PlanWebStep(30, true, false).makeAsp);
    EXPECT_TRUE(station::PlanWebStep(30, false, false).deleteReq3);
    EXPECT_TRUE(station::PlanWebStep(32, true, false).deleteDjstat);
    EXPECT_TRUE(station::PlanWebStep(32, true, true).resetCountdown);
    EXPECT_TRUE(station::PlanWebStep(35, true, true).swapRequests);
}

class SequenceTest : public testing::StandInWebTest {};

TEST_F(SequenceTest, WithoutAFullUpdateAStartAtZeroSendsTheLeftFrameFirst) {
    frmStationMgr& w = ready();
    state().Full_Upd = false;
    QFile::remove(home.filePath("web/djstat.txt"));
    w.webUpdate().Start_WebUpdate(0, true);
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(requests(), QStringList({"b send FM53749/left.htm", "a send FM53749/sinfo.htm"}));
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
}

TEST_F(SequenceTest, AFailedFileLeavesNoMarkerAndOnlyWhatFailedIsTriedAgainAMinuteLater) {
    frmStationMgr& w = ready();
    station::SnvstState& st = state();
    sim->script = {{}, {550, QStringLiteral("Permission denied")}, {426, QStringLiteral("aborted")}};
    w.webUpdate().Start_WebUpdate(0, false);
    ASSERT_TRUE(runSequence(w));
    // Every file was tried; the list stays for the next run.
    EXPECT_EQ(requests().size(), 5);
    EXPECT_EQ(w.Label12.Caption(),
              "Error during Web Updates - account B (b.example) fails: ErrorCode: 426 : aborted - I'll try again in "
              "a minute");
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
    // The complete set's own files went; the left frame and the list are due.
    EXPECT_FALSE(st.Full_Upd);
    EXPECT_EQ(w.webUpdate().dueSteps(), std::set<int>({31, 32}));
    EXPECT_TRUE(exists(QStringLiteral("web/djstat.txt")));
    EXPECT_TRUE(w.Timer1.Enabled());

    st.Req_Mode = 0;
    w.Web_Check();
    EXPECT_FALSE(w.Timer2.Enabled());  // not yet a minute
    requestPasses(w);                  // the request file's swap
    const qsizetype before = requests().size();
    scheduler.runFor(60000);
    w.Web_Check();
    ASSERT_TRUE(w.Timer2.Enabled());
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(requests().mid(before), QStringList({"b send FM53749/left.htm", "b send FM53749/djstat1.txt"}));
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_FALSE(exists(QStringLiteral("web/djstat.txt")));
}

TEST_F(SequenceTest, ARefusedLoginSendsNoMoreToThatAccountAndNoAccountEndsTheRunAtOnce) {
    frmStationMgr& w = ready();
    sim->script = {{530, QStringLiteral("Login denied"), 7, 100, 5}};
    state().Full_Upd = true;
    w.webUpdate().Start_WebUpdate(31, false);
    ASSERT_TRUE(runSequence(w, 10000));
    // B refused: its index page is not tried; A's page goes.
    EXPECT_EQ(requests(), QStringList({"b send FM53749/djstat1.txt", "a send FM53749/sinfo.htm"}));
    EXPECT_TRUE(server.has("sinfo.htm"));
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Label12.Caption(),
              "Error during Web Updates - account B (b.example) fails: ErrorCode: 530 : Login denied - I'll try again "
              "in a minute");
    EXPECT_TRUE(w.Label10.Caption().startsWith("sinfo.htm Transfer Complete!"));
    EXPECT_TRUE(exists(QStringLiteral("web/djstat.txt")));

    // No account set up: nothing can be reached either.
    accounts({}, {});
    sim->requests.clear();
    w.webUpdate().Start_WebUpdate(31, false);
    ASSERT_TRUE(runSequence(w, 10000));
    EXPECT_TRUE(sim->requests.empty());
    EXPECT_EQ(w.Label10.Caption(), "Internet connection could not be established. File Transfer aborted.");
    // The second failed run in a row waits twice as long.
    EXPECT_EQ(w.Label12.Caption(), "Error during Web Updates - I'll try again in 2 minutes");
}

TEST_F(SequenceTest, AHangingTransferIsCancelledAfterTheDelayAndTheRunGoesOn) {
    frmStationMgr& w = ready();
    station::SnvstState& st = state();
    st.Full_Upd = false;
    w.Combo3.setText(QStringLiteral("120"));
    st.Xfer_Delay = 120;
    sim->script = {{0, {}, 7, -1, 7}};
    w.webUpdate().Start_WebUpdate(31, false);
    // The list hangs in state 7: one pause tick, then 120 seconds counted down.
    scheduler.runFor(2000);  // a pause tick first: nothing was sent before
    ASSERT_EQ(requests().size(), 1);
    scheduler.runFor(100000);
    EXPECT_TRUE(sim->StillExecuting());
    EXPECT_TRUE(w.Label22.Visible());
    EXPECT_EQ(w.Label22.Caption(), Str(st.Xfer_Delay + 1));  // shown before the tick counted
    scheduler.runUntil([&] { return sim->cancels == 1; }, 60000);
    EXPECT_GE(scheduler.nowMs(), 121000);
    EXPECT_EQ(w.Label12.Caption(), "Web update Cancel in process, PLEASE WAIT");
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(requests(), QStringList({"b send FM53749/djstat1.txt", "a send FM53749/sinfo.htm"}));
    EXPECT_EQ(w.Label12.Caption(), "Error during Web Updates - I'll try again in a minute");
    // The list was not sent, so it stays.
    EXPECT_TRUE(exists(QStringLiteral("web/djstat.txt")));
}

TEST_F(SequenceTest, AMissingFileIsAskedAboutOnlyInRunsStartedWithAButton) {
    frmStationMgr& w = ready();
    state().Full_Upd = false;
    QFile::remove(home.filePath("station/sinfo.htm"));
    {
        SkipLog log;
        w.webUpdate().Start_WebUpdate(31, false);
        ASSERT_TRUE(runSequence(w));
        EXPECT_EQ(log.entries().filter("sinfo.htm").size(), 1);
    }
    writeFile(QStringLiteral("web/djstat.txt"), "list");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, QStringLiteral("file number  33 is missing!"));
    w.webUpdate().Start_WebUpdate(31, true);
    ASSERT_TRUE(runSequence(w));
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].title, "Station Manager Web Update file error! Should I continue anyway?");
    EXPECT_TRUE(boxes.shown()[0].text.contains("The name of the file is: station\\sinfo.htm -- \r\n"));

    // "Press NO to close the program" closes it through its exit: a name
    // standing in the break editor is stored first, the log says why.
    writeFile(QStringLiteral("web/djstat.txt"), "list");
    w.Show();
    testing::typeOver(w.txtFields(1), QStringLiteral("Evening News"));
    SkipLog log;
    boxes.answerMsgBox(vbNo, QStringLiteral("is missing!")).answerMsgBox(vbOK, QStringLiteral("INFO -- You may still"));
    w.webUpdate().Start_WebUpdate(31, true);
    scheduler.runUntil([&] { return end.calls > 0; }, 60000);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(stationDb().scalar("SELECT COUNT(*) FROM Schedule WHERE Name = 'Evening News'")->toInt(), 1);
    EXPECT_EQ(
        log.entries().filter("End: the web update's \"Press NO to close the program\": the program closes").size(), 1)
        << log.entries().join("\n").toStdString();
}

}  // namespace
}  // namespace snv
