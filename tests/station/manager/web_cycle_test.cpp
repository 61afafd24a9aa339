// The transfer engine's Snd_Stat and lamps, the web cycle and the status
// page, on the simulated transfer control and virtual time.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include <QCheckBox>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/encoder.h"
#include "platform/encoder_sim.h"
#include "platform/errors.h"
#include "shared/broadcast_profiles.h"
#include "platform/itemfile.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/status_page.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/schedule_rows.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::EncRep;
using station::frmStationMgr;
using station::state;
using testing::SimWebTest;

// ---- The status page ----

using testing::itemsOf;

TEST(StatusPage, LinesForStatusLists) {
    const QStringList full = itemsOf(SimWebTest::statusList());
    ASSERT_EQ(full.size(), 14);
    const auto lines = station::StatusPageLines(QString(), full, 45458, QStringLiteral("Footer & co"));
    ASSERT_TRUE(lines);
    // Two opening lines, 3 x (status, heading, 10 songs, heading, now playing, heading, 2 more), 7 closing
    // lines.
    EXPECT_EQ(lines->size(), 2 + 3 * 17 + 7);
    EXPECT_EQ((*lines)[2], "<td><p align= 'center'><font color='#FFFF00' size='2' face='Arial'>Playing requests </p>");
    EXPECT_EQ((*lines)[3], "</td>");
    EXPECT_EQ((*lines)[4], "</tr>");
    EXPECT_EQ((*lines)[8], "<td><p align= 'left'><font color='#00FF00' size='2' face='Arial'>Song 1 - Artist </p>");
    EXPECT_EQ((*lines)[41],
              "<td><p align= 'center'><font color='#FFFFFF' size='2' face='Arial'><strong>Now Song - Now Artist "
              "</strong></font></p>");
    EXPECT_EQ((*lines)[47],
              "<td><p align= 'left'><font color='#00FF00' size='2' face='Arial'>Orbalink Plays All The Hits! "
              "Current "
              "Time: 12:00:00 PM </p>");
    EXPECT_EQ(lines->mid(53).join('\n'),
              "</table>\n</center></div>\n<p align='center'><a href='#top'><font size='4'>GO TO TOP OF "
              "PAGE</font></a></p>\n<p align='center'><font color='#00FF00' size='1' face='Tahoma'>Last Revised: "
              "6/15/2024</font></p>\n<p align='center'><font color='#00FF00' size='1' face='Tahoma'>Footer & "
              "co</font></p>\n</body>\n</html>");

    // The header text adds its three lines first, escaped like every other field.
    const auto withHeader = station::StatusPageLines(QStringLiteral("<b>KXYZ</b> & Co"), full, 45458);
    ASSERT_TRUE(withHeader);
    EXPECT_EQ(withHeader->size(), lines->size() + 3);
    EXPECT_EQ((*withHeader)[2],
              "<td><p align= 'center'><font color='#00FF00' size='3' face='Arial'>&lt;b&gt;KXYZ&lt;/b&gt; &amp; Co "
              "</p>");

    // A title with a comma is quoted by the main program and arrives whole; song texts are escaped.
    QByteArray quoted = SimWebTest::statusList();
    quoted.replace("Song 3 - Artist", "\"Love, Peace & <Rock>\" - Artist");
    const auto escaped = station::StatusPageLines({}, itemsOf(quoted), 45458);
    ASSERT_TRUE(escaped);
    EXPECT_EQ((*escaped)[14],
              "<td><p align= 'left'><font color='#00FF00' size='2' face='Arial'>Love, Peace &amp; "
              "&lt;Rock&gt; </p>");
    EXPECT_EQ(escaped->size(), lines->size());

    // Fewer than 12 items: no page.
    EXPECT_FALSE(station::StatusPageLines({}, full.mid(0, 11), 45458));
    EXPECT_TRUE(station::StatusPageLines({}, full.mid(0, 12), 45458));
}

// ---- Snd_Stat and the lamps ----

TEST_F(SimWebTest, FirstTwoSendsMakeTheStationFolderOnBThenAThenTheFileGoes) {
    settingsRow();
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Ftp_Acct = 2;
    st.Snd_File = QStringLiteral("web\\snvshdr.htm");
    st.Rmt_Name = QStringLiteral("hdr.htm");
    w.transfer().Snd_Stat();
    EXPECT_EQ(st.Mk_Dir, 1);
    EXPECT_EQ(st.Web_Step, 29);
    EXPECT_EQ(st.Rmt_Dir, "FM53749/");
    EXPECT_EQ(w.Label9.Caption(), "last send at: 6/15/2024 12:00:00 PM");
    // Busy: nothing changes.
    st.Web_Step = 5;
    w.Label9.setCaption(QStringLiteral("x"));
    w.transfer().Snd_Stat();
    EXPECT_EQ(st.Web_Step, 5);
    EXPECT_EQ(w.Label9.Caption(), "x");
    scheduler.runFor(1000);
    w.transfer().Snd_Stat();
    EXPECT_EQ(st.Mk_Dir, 0);
    scheduler.runFor(1000);
    st.Ftp_Acct = 3;  // any value but 2 is account A
    w.transfer().Snd_Stat();
    scheduler.runFor(1000);
    EXPECT_EQ(requests(), QStringList({"b mkdir FM53749", "a mkdir FM53749", "a send FM53749/hdr.htm"}));
    EXPECT_EQ(sim->requests[2].localPath, home.filePath("web/snvshdr.htm"));
    EXPECT_EQ(sim->requests[2].command, "send c:\\ktrvsnv\\web\\snvshdr.htm FM53749/hdr.htm");
    EXPECT_TRUE(w.Label10.Caption().startsWith("hdr.htm Transfer Complete!6/15/2024"));
}

// A folder that failed is made again only before a send to its own account;
// the other account's sends go on meanwhile.
TEST_F(SimWebTest, AFailedFolderIsMadeBeforeItsAccountsNextSendAndAnEmptyStationIdSendsNothing) {
    settingsRow();
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    station::TransferEngine& t = w.transfer();
    sim->fallback = {};
    const SimTransferStep noConnection{7, QStringLiteral("Couldn't connect to server"), 1, 10, 1};
    // B's folder fails, A's is made, B's fails again at its next send, then it is made.
    sim->script = {noConnection, {}, {530, QStringLiteral("Login denied"), 7, 100, 5}};
    t.Snd_Stat();
    scheduler.runFor(1000);
    EXPECT_EQ(st.Mk_Dir, 1);
    EXPECT_EQ(st.Inet_State, 11);
    EXPECT_EQ(w.Label10.Caption(), "ErrorCode: 7 : Couldn't connect to server");
    EXPECT_TRUE(t.folderDue(2));
    t.Snd_Stat();
    scheduler.runFor(1000);
    EXPECT_EQ(st.Mk_Dir, 0);
    EXPECT_FALSE(t.folderDue(1));

    std::vector<station::TransferOutcome> ended;
    const auto sendTo = [&](int account, const char* name) {
        st.Ftp_Acct = account;
        st.Snd_File = QStringLiteral("web\\snvshdr.htm");
        st.Rmt_Name = QLatin1String(name);
        const auto started = t.Snd_Stat([&ended](const station::TransferOutcome& o) { ended.push_back(o); });
        scheduler.runFor(1000);
        return started;
    };
    // B's folder once more, in place of nothing: the send fails with it.
    EXPECT_EQ(sendTo(2, "one.htm"), station::TransferEngine::Started::File);
    ASSERT_EQ(ended.size(), 1u);
    EXPECT_FALSE(ended[0].ok);
    EXPECT_TRUE(ended[0].unreachable);
    EXPECT_FALSE(ended[0].madeDir);
    EXPECT_EQ(ended[0].account, 2);
    // A's sends go straight on.
    sendTo(1, "two.htm");
    // B's folder is made, then its file goes, in one Snd_Stat; after that B's sends go straight.
    sendTo(2, "three.htm");
    sendTo(2, "four.htm");
    EXPECT_EQ(requests(),
              QStringList({"b mkdir FM53749", "a mkdir FM53749", "b mkdir FM53749", "a send FM53749/two.htm",
                           "b mkdir FM53749", "b send FM53749/three.htm", "b send FM53749/four.htm"}));
    ASSERT_EQ(ended.size(), 4u);
    for (size_t i = 1; i < ended.size(); ++i) {
        EXPECT_TRUE(ended[i].ok) << i;
        EXPECT_FALSE(ended[i].madeDir) << i;
    }
    EXPECT_FALSE(t.folderDue(2));
    EXPECT_EQ(st.Mk_Dir, 0);

    st.Stn_Id.clear();
    t.Snd_Stat();
    EXPECT_EQ(sim->requests.size(), 7u);
    EXPECT_TRUE(w.Label10.Caption().startsWith("No station id"));
}

// Account A's server cannot be reached: account B still receives every file
// of a complete web update and its request file, the operator's button
// starts the update, and A's folder is tried again only before A's sends.
TEST_F(SimWebTest, WithAccountAUnreachableAccountBStillReceivesItsFilesAndTheButtonsAct) {
    settingsRow();
    pages();
    updateFiles();
    writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    testing::StandInServer b;
    sim->serve = [&b](const TransferRequest& r) -> SimTransferStep {
        if (r.account.host.startsWith(QLatin1Char('a')))
            return {7, QStringLiteral("Couldn't connect to server"), 1, 10, 1};
        return b(r);
    };
    {
        // The first login makes B's folder; "Upload Music Listing" finds the
        // folders still being made (and says so in the log: nobody pressed).
        ScriptedDialogs none;
        w.Web_Check();
        scheduler.runFor(1000);
    }
    // A status page: its send makes A's folder, which fails.
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    scheduler.runFor(1000);
    EXPECT_EQ(st.Mk_Dir, 0);
    requestPasses(w);

    ScriptedDialogs none;
    w.Command6_Click();
    ASSERT_TRUE(w.Timer2.Enabled());
    const qsizetype beforeRun = requests().size();
    ASSERT_TRUE(runSequence(w));
    // The run tried A once, for its page.
    EXPECT_EQ(requests().mid(beforeRun).filter(QStringLiteral("a ")), QStringList({"a mkdir FM53749"}));
    EXPECT_EQ(w.Label12.Caption().toStdString(),
              "Error during Web Updates - account A (a.example) fails: ErrorCode: 7 : Couldn't connect to server - "
              "I'll try again in a minute");
    requestPasses(w);
    none.verifyDone();
    for (const char* name : {"req3.asp", "left.htm", "djstat1.txt", "index.htm", "newreq.txt"})
        EXPECT_TRUE(b.has(name)) << name << " " << requests().join(" | ").toStdString();
    EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
    // A was tried only before its own sends (the run's page, the status
    // page again at each status cycle), never in place of B's files.
    for (const QString& r : requests().filter(QRegularExpression(QStringLiteral("^a "))))
        EXPECT_EQ(r, "a mkdir FM53749");
    // The failed update tries again a minute later (a web cycle of the
    // passes above may start it); the tick runs again once that one ends.
    ASSERT_TRUE(runSequence(w));
    EXPECT_TRUE(w.Timer1.Enabled());
}

TEST_F(SimWebTest, EachStateLightsItsLamp) {
    settingsRow();
    frmStationMgr& w = load();
    const Color blue = RGB(0, 0, 255), magenta = RGB(255, 0, 255), green = RGB(0, 255, 0);
    struct Case {
        int state, lamp;
        Color colour;
    };
    for (const Case& c : {Case{1, 0, blue}, Case{2, 0, magenta}, Case{3, 0, green}, Case{4, 1, blue},
                          Case{5, 1, magenta}, Case{6, 1, green}, Case{7, 2, blue}, Case{8, 2, green},
                          Case{9, 2, magenta}, Case{10, 3, blue}, Case{11, 3, RGB(192, 0, 0)}, Case{12, 3, green}}) {
        for (int i = 0; i <= 3; ++i) w.Datcom(i).setBackColor(0);
        w.transfer().Inet1_StateChanged(c.state);
        for (int i = 0; i <= 3; ++i)
            EXPECT_EQ(w.Datcom(i).BackColor(), i == c.lamp ? c.colour : 0u) << "state " << c.state << " lamp " << i;
        EXPECT_EQ(w.Label15.Caption(), Str(c.state));
    }
    for (int i = 0; i <= 3; ++i) w.Datcom(i).setBackColor(0);
    w.transfer().Inet1_StateChanged(0);
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(w.Datcom(i).BackColor(), 0u);
}

// ---- The web cycle ----

TEST_F(SimWebTest, SongsCountDownThenThePageIsBuiltAndSentToAThenRequestsAreFetched) {
    settingsRow(true, 3, "Header Text");
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Songs_Left = 3;
    const QByteArray oldPage = "old page";
    writeFile(QStringLiteral("web/cstats.htm"), oldPage);
    for (double left : {2, 1}) {
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        w.Web_Check();
        EXPECT_FALSE(exists(QStringLiteral("snvsrdy.txt")));
        EXPECT_EQ(w.Label12.Caption(), Str(left) + QStringLiteral(" Songs left until next update"));
    }
    EXPECT_EQ(fileBytes(QStringLiteral("web/cstats.htm")), oldPage);
    st.Ftp_Acct = 2;  // left over from an aborted run
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    EXPECT_EQ(st.Songs_Left, 3);
    EXPECT_EQ(st.Req_Mode, 1);
    const QByteArray page = fileBytes(QStringLiteral("web/cstats.htm"));
    EXPECT_TRUE(page.startsWith("<html><body>\r\n</center></div>"));
    EXPECT_TRUE(page.contains("Header Text </p>\r\n</td>\r\n</tr>\r\n"));
    EXPECT_TRUE(page.endsWith("</body>\r\n</html>\r\n"));
    EXPECT_EQ(requests(), QStringList({"a send FM53749/cstats.htm"}));

    // The next call is a request pass: a new song waits.
    scheduler.runFor(1000);
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    EXPECT_EQ(st.Req_Mode, 0);
    EXPECT_TRUE(exists(QStringLiteral("snvsrdy.txt")));
    EXPECT_EQ(requests(), QStringList({"a send FM53749/cstats.htm", "b get FM53749/newreq.txt"}));
}

TEST_F(SimWebTest, APageNotSentGoesAgainAtTheNextCycleAndAShortListSendsNothing) {
    settingsRow(true, 1);
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    sim->script.push_back({426, QStringLiteral("Transfer aborted")});
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    scheduler.runFor(1000);
    EXPECT_EQ(st.Inet_State, 11);
    st.Req_Mode = 0;
    st.Stn_Upd = 0;  // the station record is not this test's
    w.Web_Check();   // no new song: the page goes again
    scheduler.runFor(1000);
    EXPECT_EQ(requests(), QStringList({"a send FM53749/cstats.htm", "a send FM53749/cstats.htm"}));
    EXPECT_EQ(st.Inet_State, 12);
    w.Web_Check();
    EXPECT_EQ(sim->requests.size(), 2u);

    // A short status list or no header: the creation error, nothing sent.
    for (const char* missing : {"short", "header", "list"}) {
        pages();
        if (QByteArray(missing) == "short") writeFile(QStringLiteral("snvstat.txt"), "one\r\ntwo\r\n");
        if (QByteArray(missing) == "header") QFile::remove(home.filePath("web/snvshdr.htm"));
        if (QByteArray(missing) == "list") QFile::remove(home.filePath("snvstat.txt"));
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        SkipLog log;
        w.Web_Check();
        EXPECT_EQ(w.Label12.Caption(), "Web Creation Error with c:\\ktrvsnv\\web\\snvshdr.htm or cstats.htm")
            << missing;
        EXPECT_EQ(sim->requests.size(), 2u) << missing;
    }
}

TEST_F(SimWebTest, APageWhoseSendMadeAFolderInsteadGoesAtTheNextCycle) {
    settingsRow(true, 1);
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Mk_Dir = 1;  // the folder on A failed at the first login
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    scheduler.runFor(1000);
    st.Req_Mode = 0;
    w.Web_Check();
    scheduler.runFor(1000);
    EXPECT_EQ(requests(), QStringList({"a mkdir FM53749", "a send FM53749/cstats.htm"}));
}

// The first login's questions come when the operator switches the web
// update on; the answer is stored and a start never asks again.
TEST_F(SimWebTest, TheConnectionIsAskedWhenTheSwitchIsTurnedOnAndStoredForEveryStart) {
    auto storedAnswer = [this] {
        return *stationDb().scalar(QStringLiteral("SELECT \"WebConnect\" FROM \"Transfer\""));
    };
    settingsRow(false);
    pages();
    {
        frmStationMgr& w = load();
        station::SnvstState& st = state();
        EXPECT_TRUE(storedAnswer().isNull());
        // Refused: the switch goes back off, nothing is sent.
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbNo, QStringLiteral("Connect to the Internet?"));
            static_cast<QCheckBox*>(w.Check1.widget())->click();
            boxes.verifyDone();
        }
        EXPECT_EQ(w.Check1.Value(), 0);
        EXPECT_EQ(st.Web_On, 0);
        EXPECT_FALSE(storedAnswer().toBool());
        // Switched on again: asked again; yes, and the wizard is declined.
        // Nothing is sent while the question stands.
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbYes, QStringLiteral("Connect to the Internet?"))
                .answerMsgBox(vbNo, QStringLiteral("Use The Wizard?"))
                .whileOpen([&](const ScriptedDialogs::Box& b) {
                    if (b.title.contains("Connect to the Internet?")) {
                        EXPECT_EQ(st.Web_On, 0);
                    }
                });
            static_cast<QCheckBox*>(w.Check1.widget())->click();
            boxes.verifyDone();
        }
        EXPECT_EQ(st.Web_On, 1);
        EXPECT_TRUE(storedAnswer().toBool());
        // Off and on again: the stored yes holds.
        ScriptedDialogs none;
        static_cast<QCheckBox*>(w.Check1.widget())->click();
        static_cast<QCheckBox*>(w.Check1.widget())->click();
        none.verifyDone();
        EXPECT_EQ(st.Web_On, 1);
        // Settings set by code (the row read, the wizard) ask nothing.
        w.Check1.setValue(0);
        w.Check1.setValue(1);
        none.verifyDone();
    }
    // The next start (after a reboot: nothing else saved) connects with nobody there.
    resetAllForms();
    state().Login_State = 0;
    state().Mk_Dir = 2;
    ScriptedDialogs none;
    frmStationMgr& w = load();
    ASSERT_EQ(state().Web_On, 1);
    w.Web_Check();
    none.verifyDone();
    EXPECT_EQ(state().Login_State, 1);
    EXPECT_EQ(w.Label9.Caption().left(13), "last send at:");
    EXPECT_FALSE(requests().isEmpty());
}

// A station whose stored answer is a refusal (a row edited by hand) sends
// nothing, and asks nothing; its switch shows off, and stays off when the
// settings row is read again.
TEST_F(SimWebTest, AStoredRefusalHoldsWithoutAQuestion) {
    settingsRow();
    pages();
    ASSERT_TRUE(stationDb().executeNative("UPDATE \"Transfer\" SET \"WebConnect\" = 0"));
    ScriptedDialogs none;
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    EXPECT_EQ(st.Web_On, 0);
    EXPECT_EQ(w.Check1.Value(), 0);
    EXPECT_FALSE(stationDb().scalar("SELECT \"Power\" FROM \"Transfer\"")->toBool());
    ASSERT_TRUE(w.Data2.Refresh());
    EXPECT_EQ(w.Check1.Value(), 0);
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    none.verifyDone();
    EXPECT_EQ(st.Login_State, 0);
    EXPECT_TRUE(exists(QStringLiteral("snvsrdy.txt")));
    EXPECT_TRUE(sim->requests.empty());
}

// Nobody is at the desk: the main tick meets what a new station meets (the
// first login with the web switch on, the complete web update it starts, a
// schedule stored without a stop option that fires, new songs) and opens no
// box; the scripted dialogs fail the test at the
// first one.
TEST_F(SimWebTest, TheTickOpensNoBox) {
    const struct Case {
        const char* name;
        const char* connect;  // the stored answer: NULL, 1 or 0
        const char* autoBroadcast;
    } cases[] = {
        {"never asked", "NULL", "0"},
        {"connect", "1", "0"},
        {"refused", "0", "0"},
        // The complete web update of the first login (the automatic start's
        // own boxes are those of AnAutomaticBroadcastThatFailsOpensNoBoxAndKeepsTheTick).
        {"automatic 3rd party broadcast", "1", "4"},
    };
    // The tick runs its own web cycle here.
    station::ScopedMainTickHooks ownCycle{station::MainTickHooks{}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Database db = stationDb();
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Transfer\"") && db.executeNative("DELETE FROM \"Schedule\""));
        // No main program takes the break order here: the one the case
        // before left would hold this case's break back.
        QFile::remove(home.filePath("djsm.ini"));
        settingsRow(true, 1, "", c.autoBroadcast);
        ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE \"Transfer\" SET \"WebConnect\" = %1").arg(c.connect)));
        // From 10 to 20 minutes from now (the clock goes on from case to
        // case), no stop option: it fires at the first scan.
        const double now = clock.now();
        const int minute = Hour(now) * 60 + Minute(now);
        ASSERT_TRUE(testing::ScheduleRow::daily("no stop", DatePart(now))
                        .times(TimeSerial(0, minute + 10, 0), TimeSerial(0, minute + 20, 0))
                        .set("EndOfSelection", Value(false))
                        .insertInto(db));
        pages();
        updateFiles();
        station::resetState();
        state().Stn_Id = QStringLiteral("FM53749");
        accounts({QStringLiteral("a.example"), QStringLiteral("ua"), QStringLiteral("pa")},
                 {QStringLiteral("b.example"), QStringLiteral("ub"), QStringLiteral("pb")});
        SkipLog log;
        ScriptedDialogs none;
        frmStationMgr& w = load();
        testing::StandInServer server;
        sim->serve = [&server](const TransferRequest& r) { return server(r); };
        for (int song = 0; song < 8; ++song) {
            writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
            scheduler.runFor(60 * 1000);
        }
        none.verifyDone();
        EXPECT_TRUE(none.shown().empty());
        const bool connects = QLatin1String(c.connect) != QLatin1String("0");
        EXPECT_EQ(state().Login_State, connects ? 1 : 0);
        EXPECT_EQ(requests().isEmpty(), !connects);
        EXPECT_TRUE(db.scalar("SELECT \"EndOfSelection\" FROM \"Schedule\"")->toBool());
        EXPECT_EQ(log.entries().filter("had no stop option").size(), 1);
        EXPECT_TRUE(db.scalar("SELECT \"RunningNow\" FROM \"Schedule\"")->toBool());
        EXPECT_TRUE(w.Timer1.Enabled());
        resetAllForms();
    }
}

// Every text the station stores holds commas, quotes and markup: the status
// page header and the server path in the settings row (the header as the
// editor stores it, "KTRV, the "best" hits"), the station information file
// and the station fields. A start and twenty web cycles alone open no box,
// send the pages, and the pages show the texts escaped.
TEST_F(SimWebTest, StoredTextsWithCommasQuotesAndMarkupOpenNoBoxAndShowEscaped) {
    station::ScopedMainTickHooks ownCycle{station::MainTickHooks{}};
    settingsRow(true, 1, "KTRV, the \"best\" <b>hits</b> & more");
    ASSERT_TRUE(
        stationDb().executeNative("UPDATE \"Transfer\" SET \"WebConnect\" = 1, \"EndClipName\" = 'pub, \"x\" <y>/'"));
    pages();
    updateFiles();
    QByteArray info;
    for (int i = 0; i < 24; ++i)
        info += i % 2 ? "\"Day " + QByteArray::number(i) + ", night <i>and</i> more\"\r\n"
                      : "Say \"hi\" " + QByteArray::number(i) + " & <b>bye</b>\r\n";
    writeFile(QStringLiteral("station/wbinfo.txt"), info);
    writeFile(QStringLiteral("snvmain.txt"),
              crlf({"\"Rock, FM <b>\"", "\"The 'Hits', all day\"", "DJ <Tom>", "tom@x.example",
                    "http://home.example/?a=1&b=2", "No", "http://outside.example/"}));
    SkipLog log;
    ScriptedDialogs none;
    frmStationMgr& w = load();
    testing::StandInServer server;
    sim->serve = [&server](const TransferRequest& r) { return server(r); };
    for (int cycle = 0; cycle < 20; ++cycle) {
        if (cycle % 2 == 0) writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        scheduler.runFor(27 * 1000);
    }
    none.verifyDone();
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(w.Text5.Text(), "KTRV, the \"best\" <b>hits</b> & more");
    const QByteArray status = server.files["FM53749/cstats.htm"];
    EXPECT_TRUE(status.contains("KTRV, the \"best\" &lt;b&gt;hits&lt;/b&gt; &amp; more </p>")) << status.toStdString();
    EXPECT_FALSE(status.contains("<b>hits")) << status.toStdString();
    const QByteArray sinfo = server.files["FM53749/sinfo.htm"];
    EXPECT_TRUE(sinfo.contains("For Rock, FM &lt;b&gt;</font>")) << sinfo.toStdString();
    EXPECT_TRUE(sinfo.contains("Day 1, night &lt;i&gt;and&lt;/i&gt; more")) << sinfo.toStdString();
    EXPECT_TRUE(sinfo.contains("Say &quot;hi&quot; 0 &amp; &lt;b&gt;bye&lt;/b&gt;")) << sinfo.toStdString();
    EXPECT_FALSE(sinfo.contains("<i>and")) << sinfo.toStdString();
    EXPECT_TRUE(server.files.count(QStringLiteral("../sgraph/FM53749.snv")));
}

// Nobody is at the desk for the automatic start: a capture that fails is
// logged and shown on the window, and the main tick goes on.
TEST_F(SimWebTest, AnAutomaticBroadcastThatFailsOpensNoBoxAndKeepsTheTick) {
    settingsRow(true, 1, "", "2");
    updateFiles();
    ASSERT_TRUE(EnsureBroadcastProfiles());
    SimEncoderScript script;
    script.startFailure = "no capture device";
    ScopedEncoderHooks encoder{
        {[script]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(script); }}};
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    ASSERT_EQ(st.Auto_Bc, 1);
    SkipLog log;
    ScriptedDialogs none;
    w.Web_Check();
    none.verifyDone();
    EXPECT_EQ(st.Auto_Bc, 0);
    EXPECT_EQ(st.Enc_On, 0);
    EXPECT_TRUE(w.Label19.Caption().startsWith("AutoStart failed")) << w.Label19.Caption().toStdString();
    EXPECT_FALSE(log.entries().filter("Encoder was not started!").isEmpty());
    // The first login's complete update runs and hands the main tick back.
    ASSERT_TRUE(runSequence(w));
    none.verifyDone();
    EXPECT_TRUE(w.Timer1.Enabled());
}

// The automatic start goes on with the tick while the encoder has not given
// its first output: the label says it runs, and tells the outcome when it comes.
class SlowAutoStartTest : public SimWebTest {
protected:
    void startAndWait(int firstOutputMs, int onAir, const char* label) {
        settingsRow(true, 1, "", "2");
        updateFiles();
        ASSERT_TRUE(EnsureBroadcastProfiles());
        SimEncoderScript script;
        script.firstOutputMs = firstOutputMs;
        ScopedEncoderHooks encoder{
            {[script]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(script); }}};
        frmStationMgr& w = load();
        station::SnvstState& st = state();
        ASSERT_EQ(st.Auto_Bc, 1);
        ScriptedDialogs none;
        w.Web_Check();
        EXPECT_EQ(st.Auto_Bc, 0);
        EXPECT_EQ(st.Enc_On, 0);
        EXPECT_EQ(w.Label19.Caption(), "AutoStart running... Please Stand By");
        auto* sim = dynamic_cast<SimEncoder*>(EncRep::instance().encoder());
        ASSERT_NE(sim, nullptr);
        ASSERT_TRUE(sim->firstOutput.Enabled());
        clock.advanceMs(sim->firstOutput.Interval());
        sim->firstOutput.fire();
        EXPECT_EQ(st.Enc_On, onAir);
        EXPECT_TRUE(w.Label19.Caption().startsWith(label)) << w.Label19.Caption().toStdString();
        none.verifyDone();
    }
};

TEST_F(SlowAutoStartTest, OnTheAirAfterTwentySecondsSaysCompleted) { startAndWait(20000, 1, "AutoStart Completed: "); }

TEST_F(SlowAutoStartTest, NoOutputByTheLimitSaysFailed) {
    startAndWait(EncRep::kUnattendedStartLimitMs + 5000, 0, "AutoStart failed: the encoder was not started - ");
}

TEST_F(SimWebTest, AnAutomaticBroadcastStartsTheCompleteUpdateAtTheFirstLogin) {
    settingsRow(true, 1, "", "2");
    updateFiles();
    // The 56K preset goes on the air through a simulated encoder.
    ASSERT_TRUE(EnsureBroadcastProfiles());
    ScopedEncoderHooks encoder{
        {[]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(SimEncoderScript{}); }}};
    frmStationMgr& w = load();
    w.Show();
    station::SnvstState& st = state();
    ASSERT_EQ(st.Auto_Bc, 1);
    w.Web_Check();  // no question
    EXPECT_EQ(st.Auto_Bc, 0);
    // On the air, and the window stays on the screen (minimised, nothing of
    // the station manager would show where the window manager has no panel).
    EXPECT_EQ(st.Enc_On, 1);
    EXPECT_TRUE(w.Label19.Caption().startsWith("AutoStart Completed: ")) << w.Label19.Caption().toStdString();
    EXPECT_EQ(w.WindowState(), vbNormal);
    EXPECT_TRUE(w.Visible());
    EXPECT_EQ(w.SSTab1.Tab(), frmStationMgr::kTabFtpSetup);
    EXPECT_TRUE(w.Timer2.Enabled());
    EXPECT_TRUE(w.Command9.Visible());
    EXPECT_FALSE(w.Command8.Visible());
    ASSERT_TRUE(runSequence(w));
    // The folder on A is made inside the run, which then starts again at 30.
    EXPECT_EQ(requests(),
              QStringList({"b mkdir FM53749", "a mkdir FM53749", "b send FM53749/req3.asp", "b send FM53749/left.htm",
                           "b send FM53749/djstat1.txt", "a send FM53749/sinfo.htm", "b send FM53749/index.htm"}));
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_FALSE(st.Full_Upd);
    EXPECT_FALSE(exists(QStringLiteral("web/djstat.txt")));
    EXPECT_FALSE(exists(QStringLiteral("web/req3.asp")));
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_TRUE(w.Command8.Visible());
    EXPECT_FALSE(w.Label22.Visible());
}

// A new station whose folders are still to be made at the first login gets
// its first complete update, the request file among its files, once the
// login's sends have made them: nobody has to press Update.
TEST_F(SimWebTest, ANewStationsFirstCompleteUpdateFollowsTheLoginThatMadeItsFolders) {
    settingsRow();
    pages();
    updateFiles();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Login_State = 0;
    st.Mk_Dir = 2;
    ASSERT_FALSE(exists(QStringLiteral("station/fload274.txt")));
    ScriptedDialogs none;
    for (int cycle = 0; cycle < 12 && !exists(QStringLiteral("station/fload274.txt")); ++cycle) {
        // Songs play: each status page's send makes a folder that is still missing.
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        w.Web_Check();
        if (w.Timer2.Enabled()) {
            ASSERT_TRUE(runSequence(w)) << "cycle " << cycle;
        }
        scheduler.runFor(27000);
    }
    none.verifyDone();
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_TRUE(requests().contains(QStringLiteral("b send FM53749/req3.asp"))) << requests().join('\n').toStdString();
    EXPECT_TRUE(requests().filter(QStringLiteral("newreq.txt")).size() > 0) << requests().join('\n').toStdString();
}

TEST_F(SimWebTest, TheSongListStartsAPartialUpdateAfterFifteenCycles) {
    settingsRow();
    updateFiles();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Full_Upd = false;
    for (int i = 14; i >= 1; --i) {
        w.Web_Check();
        EXPECT_EQ(w.Timer2.Tag(), Str(i));
        EXPECT_EQ(w.Label23.Caption(), Str(i));
        EXPECT_FALSE(w.Timer2.Enabled());
    }
    w.Web_Check();
    EXPECT_TRUE(w.Timer2.Enabled());
    EXPECT_FALSE(w.Label23.Visible());
    EXPECT_EQ(st.Web_Step, 31);
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(requests(), QStringList({"b send FM53749/djstat1.txt", "a send FM53749/sinfo.htm"}));
    EXPECT_EQ(w.Timer2.Tag(), "15");
    EXPECT_FALSE(exists(QStringLiteral("web/djstat.txt")));
}

TEST_F(SimWebTest, RequestPassesAlternateWithStatusCycles) {
    settingsRow();
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    struct Case {
        double before, after;
    };
    for (const Case& c : {Case{1, 0}, Case{3, 0}, Case{2, 1}}) {
        // After a status cycle.
        st.Req_Mode = 0;
        w.Web_Check();
        scheduler.runFor(1000);
        st.Req_Mode = c.before;
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        w.Web_Check();
        EXPECT_EQ(st.Req_Mode, c.after) << c.before;
        // A request pass leaves the new song for the next call.
        EXPECT_EQ(exists(QStringLiteral("snvsrdy.txt")), c.before != 2) << c.before;
        scheduler.runFor(1000);
    }
    // A pass due right after a pass waits for the status cycle.
    st.Req_Mode = 1;
    w.Web_Check();
    ASSERT_EQ(st.Req_Mode, 0);
    st.Req_Mode = 3;
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    EXPECT_FALSE(exists(QStringLiteral("snvsrdy.txt")));
    EXPECT_EQ(st.Req_Mode, 3);
    scheduler.runFor(1000);
    w.Web_Check();
    EXPECT_EQ(st.Req_Mode, 0);
}

TEST_F(SimWebTest, OnAirDisplayFollowsTheBroadcaster) {
    settingsRow(false);
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Enc_On = 1;
    st.Web_On = 1;
    w.Check1.setValue(1);
    loggedIn();
    w.Web_Check();
    EXPECT_EQ(w.Caption(), "( 0 ) Orbalink On The Air! Station Manager");
    EXPECT_EQ(w.Command7.Caption(), "Broadcasting");
    EXPECT_TRUE(w.Label21.Visible() && w.Label36.Visible() && w.Listeners.Visible());
    // A caption left from an earlier state is set from the stream's again.
    w.setCaption(QStringLiteral("(3) listeners"));
    w.Web_Check();
    EXPECT_EQ(w.Caption(), "( 0 ) Orbalink On The Air! Station Manager");
    st.Enc_On = 0;
    w.Web_Check();
    EXPECT_EQ(w.Caption(), "Station Manager Sonvare Music System");
    EXPECT_FALSE(w.Label21.Visible() || w.Label36.Visible() || w.Listeners.Visible());
}

// ---- The status cycle's turn ----

// The station over many web cycles (27 s apart, the web update holding the
// main tick while it runs), a song starting every third cycle, on hosts
// where the request file's swap cannot end or account A cannot be reached:
// the status cycle keeps its turn.
enum class Host { NoRenameRights, ListingsRefused, AccountADown };

class StatusTurnTest : public testing::StandInWebTest, public ::testing::WithParamInterface<Host> {
protected:
    struct Day {
        int songs = 0;           // new-song flags taken
        int longestFlag = 0;     // cycles a flag stood, the one that took it counted
        int pages = 0;           // status page sends
        int longestPageGap = 0;  // cycles between two status page sends
        int records = 0;         // station record sends
    };
    void SetUp() override {
        StandInWebTest::SetUp();
        writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                       "http://home.example/", "No", "http://outside.example/"}));
        // The player files the chain sends after the station record.
        writeFile(QStringLiteral("snvmain.m3u"), "m3u\r\n");
        writeFile(QStringLiteral("snvmain.ram"), "ram\r\n");
        pages();
    }
    Day live(frmStationMgr& w, int cycles) {
        Day d;
        int flagSince = -1, lastPage = -1;
        for (int c = 0; c < cycles; ++c) {
            if (w.Timer2.Enabled()) {
                EXPECT_TRUE(runSequence(w, 3600000)) << "cycle " << c;
            }
            if (c % 3 == 0 && !exists(QStringLiteral("snvsrdy.txt"))) {
                writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
                flagSince = c;
            }
            const size_t before = sim->requests.size();
            w.Web_Check();
            scheduler.runFor(27000);
            if (flagSince >= 0 && !exists(QStringLiteral("snvsrdy.txt"))) {
                ++d.songs;
                d.longestFlag = std::max(d.longestFlag, c - flagSince + 1);
                flagSince = -1;
            }
            for (size_t i = before; i < sim->requests.size(); ++i) {
                const QString& path = sim->requests[i].remotePath;
                if (path.endsWith(QLatin1String("cstats.htm"))) {
                    if (lastPage >= 0) d.longestPageGap = std::max(d.longestPageGap, c - lastPage);
                    lastPage = c;
                    ++d.pages;
                }
                if (path.endsWith(QLatin1String(".snv"))) ++d.records;
            }
        }
        if (flagSince >= 0) d.longestFlag = std::max(d.longestFlag, cycles - flagSince);
        if (lastPage < 0) d.longestPageGap = cycles;
        return d;
    }
};

TEST_P(StatusTurnTest, TheStatusCycleRunsEverySecondCycleWhateverTheSwapOrTheAccountsAreIn) {
    const Host host = GetParam();
    const char* const name = host == Host::NoRenameRights    ? "no rename rights"
                             : host == Host::ListingsRefused ? "listings refused"
                                                             : "account A unreachable, the update retried";
    frmStationMgr& w = ready();
    station::SnvstState& st = state();
    server.live() = "None\r\nA\r\n";
    writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
    const int always = 1000000;
    if (host == Host::NoRenameRights) server.refusals = {{TransferVerb::Rename, "", 550, "Permission denied.", always}};
    if (host == Host::ListingsRefused)
        server.refusals = {{TransferVerb::Rename, "newreq.txt", 550,
                            "The process cannot access the file because it is being used by another process.", always},
                           {TransferVerb::List, "", 550, "Permission denied.", always}};
    sim->serve = [this, host](const TransferRequest& r) -> SimTransferStep {
        if (host == Host::AccountADown && r.account.host.startsWith(QLatin1Char('a')))
            return {7, QStringLiteral("Couldn't connect to server"), 1, 10, 1};
        return server(r);
    };
    if (host == Host::AccountADown) {
        // A complete update whose sends to A fail, tried again and again.
        st.Full_Upd = true;
        w.webUpdate().Start_WebUpdate(29, false);
    } else {
        // The main program asks for a reset round: its swap begins.
        st.Full_Upd = false;
        writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
        st.Req_Seen = 2;
        writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
        st.Req_Mode = 1;
    }
    const Day d = live(w, 60);
    if (host != Host::AccountADown) {
        EXPECT_TRUE(w.requests().swapping());
    }
    EXPECT_GE(d.songs, 19);
    EXPECT_LE(d.longestFlag, 2);
    EXPECT_GE(d.pages, d.songs);
    EXPECT_LE(d.longestPageGap, 4);
    EXPECT_GE(d.records, d.songs / 2);
    std::printf("%s: %d songs, a flag stood at most %d cycles, %d pages, longest gap %d cycles (%d s), %d records\n",
                name, d.songs, d.longestFlag, d.pages, d.longestPageGap, d.longestPageGap * 27, d.records);
}

INSTANTIATE_TEST_SUITE_P(Hosts, StatusTurnTest,
                         ::testing::Values(Host::NoRenameRights, Host::ListingsRefused, Host::AccountADown));

}  // namespace
}  // namespace snv
