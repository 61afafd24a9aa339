// The player files and station record chain against the test FTP server on
// a loopback port, with the real transfer control: the playlists in the
// station folder and the record in the listing folder; no server, no success
// text and the step sent again; the record on a new listener maximum and on
// a refresh request, which leave the chain where it is.

#include <gtest/gtest.h>

#include <QDir>

#include "platform/errors.h"
#include "platform/event_queue.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using testing::TestFtpServer;

class RealChainTest : public testing::WebTest {
protected:
    testing::ShortTransferTimes times;
    void SetUp() override {
        WebTest::SetUp();
        settingsRow();
        writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                       "http://home.example/", "No", "http://outside.example/"}));
        writeFile(QStringLiteral("snvstat.txt"), statusList());
    }
    void use(const TestFtpServer& server) {
        accounts(server.accountA(), server.accountB());
        QDir().mkpath(server.folderB() + QStringLiteral("/FM53749"));
    }
    // Runs the transfer (and any waiting behind it) to its end and delivers its events.
    void settle(frmStationMgr& w) {
        EXPECT_TRUE(testing::waitReal([&] { return !w.transfer().busy() && EventQueue::pending() == 0; }, 180000))
            << "the transfers did not end within 3 minutes: " << w.Label10.Caption().toStdString();
    }
    // Web cycles without new songs until the chain is done (at most 10);
    // the number of cycles it took.
    int runChain(frmStationMgr& w) {
        int cycles = 0;
        for (; cycles < 10 && state().Pl_Step != 0; ++cycles) {
            state().Req_Mode = 0;
            w.Web_Check();
            settle(w);
        }
        return cycles;
    }
};

TEST_F(RealChainTest, ThePlaylistsLandInTheStationFolderAndTheRecordInTheListingFolder) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    use(server);
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Pl_Step = 1;
    runChain(w);
    EXPECT_EQ(st.Pl_Step, 0);
    const QString folder = server.folderB() + QStringLiteral("/FM53749/");
    for (const char* name : {"snvmain.asx", "snvmain.m3u", "snvmain.ram"})
        EXPECT_EQ(FileBytes(folder + QLatin1String(name)), fileBytes(QLatin1String(name))) << name;
    EXPECT_EQ(FileBytes(server.sgraph() + QStringLiteral("/FM53749.snv")), fileBytes(QStringLiteral("FM53749.snv")));
    EXPECT_EQ(fileBytes(QStringLiteral("FM53749.snv")).count("\r\n"), 13);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("FM53749.snv")));
    EXPECT_TRUE(w.Label18.Caption().startsWith("Last Update: "));
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last RAM File Update: "));
    EXPECT_EQ(st.Rmt_Dir, "FM53749/");

    // A new listener maximum, answered Yes, sends the record with it.
    QFile::remove(server.sgraph() + QStringLiteral("/FM53749.snv"));
    st.Enc_On = 1;
    st.Enc_Name = QStringLiteral("56K");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("Do You want to Update the web now?"));
        w.Combo4.setText(QStringLiteral("3"));
        w.Combo4_Click();
        boxes.verifyDone();
    }
    settle(w);
    EXPECT_TRUE(testing::itemsOf(FileBytes(server.sgraph() + QStringLiteral("/FM53749.snv")))[1].startsWith("On  "));
    // A record of its own: the chain stays where it was (the playlists do not go again).
    EXPECT_EQ(st.Pl_Step, 0);
    // A refresh request of the web cycle sends it again, and only it.
    QFile::remove(server.sgraph() + QStringLiteral("/FM53749.snv"));
    QFile::remove(folder + QStringLiteral("snvmain.ram"));
    st.Stn_Upd = 1;
    st.Req_Mode = 0;
    st.Web_On = 1;
    w.Web_Check();
    settle(w);
    EXPECT_EQ(st.Stn_Upd, 0);
    EXPECT_TRUE(QFile::exists(server.sgraph() + QStringLiteral("/FM53749.snv")));
    EXPECT_EQ(st.Pl_Step, 0);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("snvmain.ram")));
}

// An ordinary web space has no listing folder beside the station folder:
// the record is refused there, the playlists still land in the cycles a
// whole chain takes, the refusal is said once, and the record goes once the
// folder is there.
TEST_F(RealChainTest, WithoutTheListingFolderThePlaylistsStillLandAndTheRecordWaitsForIt) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    use(server);
    ASSERT_TRUE(QDir(server.sgraph()).removeRecursively());
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Web_On = 1;
    SkipLog log;
    st.Pl_Step = 1;
    EXPECT_EQ(runChain(w), 4);  // as many as with the folder there: one step a cycle
    const QString folder = server.folderB() + QStringLiteral("/FM53749/");
    for (const char* name : {"snvmain.asx", "snvmain.m3u", "snvmain.ram"})
        EXPECT_EQ(FileBytes(folder + QLatin1String(name)), fileBytes(QLatin1String(name))) << name;
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last RAM File Update: "));
    EXPECT_EQ(st.Rmt_Dir, "FM53749/");

    // The record is tried again at each status cycle, and the broadcaster's
    // next change runs the whole chain again; the refusal is said once.
    for (int i = 0; i < 3; ++i) {
        st.Req_Mode = 0;
        w.Web_Check();
        settle(w);
    }
    st.Pl_Step = 1;
    runChain(w);
    EXPECT_EQ(st.Pl_Step, 0);
    const QStringList said = log.entries().filter(QStringLiteral("FM53749.snv"));
    EXPECT_EQ(said.size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter(QStringLiteral("../sgraph/")).size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(st.Stn_Upd, 1);

    // The folder is made: the next status cycle sends the record.
    ASSERT_TRUE(QDir().mkpath(server.sgraph()));
    st.Req_Mode = 0;
    w.Web_Check();
    settle(w);
    EXPECT_EQ(FileBytes(server.sgraph() + QStringLiteral("/FM53749.snv")), fileBytes(QStringLiteral("FM53749.snv")));
    EXPECT_EQ(st.Stn_Upd, 0);
}

TEST_F(RealChainTest, WithTheServerStoppedNoSuccessTextAndTheStepIsSentAgain) {
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    {
        TestFtpServer gone;
        ASSERT_TRUE(gone.start());
        use(gone);
    }
    writeFile(QStringLiteral("snvmain.m3u"), "#EXTM3U\r\n");
    st.Pl_Step = 3;
    st.Req_Mode = 0;
    w.Web_Check();
    settle(w);
    EXPECT_EQ(st.Pl_Step, 3);
    EXPECT_EQ(w.WPlyrLabel.Caption(), "");
    EXPECT_TRUE(w.Label10.Caption().startsWith("ErrorCode: ")) << w.Label10.Caption().toStdString();

    TestFtpServer server;
    ASSERT_TRUE(server.start());
    use(server);
    st.Req_Mode = 0;
    w.Web_Check();
    settle(w);
    EXPECT_EQ(st.Pl_Step, 4);
    EXPECT_TRUE(w.WPlyrLabel.Caption().startsWith("Last M3U Update: "));
    EXPECT_EQ(FileBytes(server.folderB() + QStringLiteral("/FM53749/snvmain.m3u")), "#EXTM3U\r\n");
}

}  // namespace
}  // namespace snv
