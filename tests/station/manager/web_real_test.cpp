// The web work against the test FTP server on a loopback port, with the real
// transfer control: the station folders and a complete web update, a refused
// login, a dropped upload and no server, each tried again until it completes.
// Timer2 is fired by the test once the transfer of a step has ended.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <map>

#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/transfer_curl.h"
#include "station/manager/ftp_account.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::state;
using testing::TestFtpServer;

class RealWebTest : public testing::WebTest {
protected:
    testing::ShortTransferTimes times;
    void use(const TestFtpServer& server) { accounts(server.accountA(), server.accountB()); }
    // Waits for the running transfer (and any waiting behind it) to end and its events to arrive.
    void settle(frmStationMgr& w) {
        EXPECT_TRUE(testing::waitReal([&] { return !w.transfer().busy() && EventQueue::pending() == 0; }, 180000))
            << "the transfers did not end within 3 minutes: " << w.Label10.Caption().toStdString();
    }
    // Runs the web update to its end, one Timer2 tick per ended transfer (a
    // complete update's files, each tried again a few times, are far fewer).
    bool runSequence(frmStationMgr& w) {
        for (int ticks = 0; ticks < 100 && w.Timer2.Enabled(); ++ticks) {
            settle(w);
            w.Timer2.fire();
        }
        settle(w);
        return !w.Timer2.Enabled();
    }
    // Runs the web cycle (each transfer to its end) while a request pass is
    // due (a status cycle comes between two passes).
    void requestPasses(frmStationMgr& w) {
        for (int i = 0; i < 24 && (state().Req_Mode == 1 || state().Req_Mode == 3); ++i) {
            w.Web_Check();
            settle(w);
        }
    }
    // Sends the status list three times, each to a completed transfer.
    void sendStatusThrice(frmStationMgr& w) {
        station::SnvstState& st = state();
        st.Snd_File = QStringLiteral("snvstat.txt");
        st.Rmt_Name = QStringLiteral("snvstat.txt");
        for (int i = 0; i < 3; ++i) {
            w.transfer().Snd_Stat();
            settle(w);
            EXPECT_EQ(st.Inet_State, 12) << i << " " << w.Label10.Caption().toStdString();
        }
    }
    // Every label and caption the window shows about transfers.
    QString shownTexts(frmStationMgr& w) {
        return w.Label9.Caption() + w.Label10.Caption() + w.Label12.Caption() + w.Label15.Caption() + w.Caption();
    }
};

TEST_F(RealWebTest, SndStatMakesBothFoldersThenUploadsAndAWrongPasswordShowsOnlyTheCode) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    use(server);
    settingsRow();
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    sendStatusThrice(w);
    EXPECT_TRUE(QDir(server.folderB() + QStringLiteral("/FM53749")).exists());
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/FM53749/snvstat.txt")), statusList());
    EXPECT_TRUE(w.Label10.Caption().startsWith("snvstat.txt Transfer Complete!"));

    SkipLog log;
    st.Ftp_PassA = QStringLiteral("wrong-Secret-77");
    w.transfer().Snd_Stat();
    settle(w);
    EXPECT_EQ(st.Inet_State, 11);
    EXPECT_TRUE(w.Label10.Caption().startsWith("ErrorCode: 530 : ")) << w.Label10.Caption().toStdString();
    for (const QString& text : {shownTexts(w), log.entries().join('\n'), server.log().join('\n')}) {
        EXPECT_FALSE(text.contains("wrong-Secret-77"));
        EXPECT_FALSE(text.contains(QLatin1String(TestFtpServer::kPassA)));
    }
}

// A password holding a double quote, a comma and a percent sign goes through
// the account file as typed: read back at the next start, it logs in (account
// A, left empty, follows B).
TEST_F(RealWebTest, APasswordWithAQuoteACommaAndAPercentLogsInAfterARestart) {
    TestFtpServer server;
    server.passB = QStringLiteral("p\"w,5%2C %x");
    ASSERT_TRUE(server.start());
    const TransferAccount b = server.accountB();
    ASSERT_TRUE(station::WriteFtpAccount({{}, {}, {}, b.host, b.user, b.password}));
    station::resetState();
    station::UseFtpAccount(station::ReadFtpAccount());
    station::SnvstState& st = state();
    st.Stn_Id = QStringLiteral("FM53749");
    EXPECT_EQ(st.Ftp_PassB, b.password);
    settingsRow();
    pages();
    frmStationMgr& w = load();
    sendStatusThrice(w);
    EXPECT_EQ(FileBytes(server.folderB() + QStringLiteral("/FM53749/snvstat.txt")), statusList());
}

TEST_F(RealWebTest, ACompleteRunFillsBothStationFoldersAndWritesTheMarker) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    use(server);
    settingsRow();
    updateFiles();
    frmStationMgr& w = load();
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    EXPECT_EQ(w.Label12.Caption(), "Web update Complete!") << w.Label10.Caption().toStdString();
    const QString b = server.folderB() + QStringLiteral("/FM53749/");
    // The request page is built anew from the installed top, never the old local copy.
    EXPECT_TRUE(FileBytes(b + QStringLiteral("req3.asp")).startsWith(fileBytes(QStringLiteral("web/req3a.txt"))));
    EXPECT_EQ(FileBytes(b + QStringLiteral("left.htm")), "left");
    EXPECT_EQ(FileBytes(b + QStringLiteral("djstat1.txt")), "Title,Artist\r\n");
    EXPECT_EQ(FileBytes(b + QStringLiteral("index.htm")), fileBytes(QStringLiteral("web/index.htm")));
    // The request file follows in the request passes (a server without one gets it).
    requestPasses(w);
    EXPECT_EQ(FileBytes(b + QStringLiteral("newreq.txt")), "None\r\n");
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/FM53749/sinfo.htm")), "sinfo");
    EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
    EXPECT_FALSE(exists(QStringLiteral("web/djstat.txt")));
    // A request file already on the server is swapped out, its requests taken first.
    ASSERT_TRUE(WriteBytes(b + QStringLiteral("newreq.txt"), "None\r\na listener's request\r\n"));
    state().Full_Upd = true;
    w.webUpdate().Start_WebUpdate(0, false);
    ASSERT_TRUE(runSequence(w));
    requestPasses(w);
    EXPECT_EQ(FileBytes(b + QStringLiteral("newreq.txt")), "None\r\n");
    EXPECT_FALSE(QFile::exists(b + QStringLiteral("newreq.hld")));
    EXPECT_EQ(testing::itemsOf(fileBytes(QStringLiteral("newreq.snf"))),
              QStringList({"None", "a listener's request", "None"}));
}

// Account A points at a port nothing listens on: B still gets its station
// folder and every file of a complete web update, and "Upload Music
// Listing" starts the update.
TEST_F(RealWebTest, WithAccountAUnreachableAccountBReceivesACompleteWebUpdate) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    accounts({QStringLiteral("127.0.0.1:") + QString::number(testing::freeLoopbackPort()), "u", "p"},
             server.accountB());
    settingsRow();
    pages();
    updateFiles();
    writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    st.Login_State = 1;
    st.Snd_File = QStringLiteral("web\\cstats.htm");
    st.Rmt_Name = QStringLiteral("cstats.htm");
    for (int i = 0; i < 2; ++i) {  // the folders on B, then A
        w.transfer().Snd_Stat();
        settle(w);
    }
    EXPECT_EQ(st.Mk_Dir, 0);
    EXPECT_TRUE(w.transfer().folderDue(1));
    ScriptedDialogs none;
    w.Command6_Click();
    ASSERT_TRUE(runSequence(w));
    // The status line names the account that fails.
    EXPECT_TRUE(w.Label12.Caption().startsWith(QStringLiteral("Error during Web Updates - account A (") + st.Ftp_HostA +
                                               QStringLiteral(") fails: ErrorCode: ")))
        << w.Label12.Caption().toStdString();
    EXPECT_TRUE(w.Label12.Caption().endsWith(" - I'll try again in a minute"));
    requestPasses(w);
    none.verifyDone();
    const QString b = server.folderB() + QStringLiteral("/FM53749/");
    for (const char* name : {"req3.asp", "left.htm", "djstat1.txt", "index.htm", "newreq.txt"})
        EXPECT_TRUE(QFile::exists(b + QLatin1String(name))) << name;
}

// Outside a web update run a server that trickles a few bytes a second
// holds the control only up to the transfer's limit: the status page's send
// ends failed with the reason, and the next cycle sends it again.
TEST_F(RealWebTest, ATricklingServerGivesTheControlBackAndTheStatusPageGoesAgain) {
    TestFtpServer server;
    ASSERT_TRUE(server.start(QStringLiteral("trickle")));
    ASSERT_TRUE(QDir().mkpath(server.folderA() + QStringLiteral("/FM53749")));
    use(server);
    TransferSettings limits = transferSettings();
    // Only the overall limit can end a transfer: a reply limit longer than
    // settle's wait (a transfer the overall limit did not end fails there).
    limits.responseTimeoutMs = 600000;
    limits.floorMs = 1000;
    limits.minRate = 1024;
    setTransferSettings(limits);
    settingsRow();
    pages();
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
    w.Web_Check();
    settle(w);
    EXPECT_EQ(st.Inet_State, 11);
    // The overall limit ended it (the floor and the page's bytes at the minimum rate), not the reply limit.
    const QRegularExpressionMatch limit = QRegularExpression(
                                              QStringLiteral("^ErrorCode: 28 : The transfer took longer than (\\d+) s"))
                                              .match(w.Label10.Caption());
    ASSERT_TRUE(limit.hasMatch()) << w.Label10.Caption().toStdString();
    EXPECT_FALSE(w.transfer().busy());
    // The request pass, then the page again.
    requestPasses(w);
    w.Web_Check();
    settle(w);
    EXPECT_EQ(server.log().filter(QStringLiteral("STOR .cstats.htm.part")).size(), 2);
}

TEST_F(RealWebTest, AFailedRunReportsAndCompletesOnceTheServerIsBack) {
    for (const char* mode : {"refuse", "drop", "none"}) {
        SCOPED_TRACE(mode);
        TestFtpServer failing;
        if (QByteArray(mode) != "none") {
            ASSERT_TRUE(failing.start(QString::fromLatin1(mode)));
            use(failing);
        } else {
            accounts({QStringLiteral("127.0.0.1:") + QString::number(testing::freeLoopbackPort()), "u", "p"},
                     {QStringLiteral("127.0.0.1:") + QString::number(testing::freeLoopbackPort()), "u", "p"});
        }
        settingsRow();
        updateFiles();
        writeFile(QStringLiteral("web/djstat.txt"), QByteArray(300000, 'L'));
        frmStationMgr& w = load();
        station::SnvstState& st = state();
        loggedIn();
        st.Rmt_Dir = QString();
        w.webUpdate().Start_WebUpdate(29, false);
        ASSERT_TRUE(runSequence(w));
        EXPECT_TRUE(w.Label12.Caption().startsWith("Error during Web Updates - ")) << w.Label12.Caption().toStdString();
        EXPECT_TRUE(w.Label12.Caption().endsWith(" - I'll try again in a minute"));
        // A dropped list is followed by files that went.
        if (QByteArray(mode) != "drop") {
            EXPECT_TRUE(w.Label10.Caption().startsWith("ErrorCode: "));
        }
        EXPECT_FALSE(exists(QStringLiteral("station/fload274.txt")));
        EXPECT_TRUE(exists(QStringLiteral("web/djstat.txt")));
        EXPECT_TRUE(w.Timer1.Enabled());

        TestFtpServer server;
        ASSERT_TRUE(server.start());
        use(server);
        clock.advanceMs(61000);
        requestPasses(w);  // the request file's swap the failed run asked for
        w.Web_Check();
        ASSERT_TRUE(w.Timer2.Enabled());
        ASSERT_TRUE(runSequence(w));
        EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
        EXPECT_EQ(fileBytes(QStringLiteral("station/fload274.txt")), "Complete\r\n");
        EXPECT_EQ(FileBytes(server.folderB() + QStringLiteral("/djstat1.txt")).size(), 300000);
        resetAllForms();
        QFile::remove(home.filePath("station/fload274.txt"));
        stationDb().executeNative("DELETE FROM \"Transfer\"", {});
        station::resetState();
        station::state().Stn_Id = QStringLiteral("FM53749");
    }
}

// The status cycle keeps its turn on real hosts: a song every third web
// cycle, its status page where account A sends (A's own folder, B's where A
// follows B) by the cycle after at the latest, while a reset round's swap
// cannot end (no rename rights) or account A cannot be reached; the station
// record keeps reaching B.
struct StatusHost {
    const char* name;
    const char* mode;
    enum { Own, Closed, FollowsB } accountA;
};

class RealStatusTurnTest : public RealWebTest, public ::testing::WithParamInterface<StatusHost> {};

TEST_P(RealStatusTurnTest, StatusPagesKeepTheirTurnOnTheRealServer) {
    const StatusHost host = GetParam();
    TestFtpServer server;
    ASSERT_TRUE(server.start(QString::fromLatin1(host.mode)));
    const TransferAccount a = host.accountA == StatusHost::Own ? server.accountA()
                              : host.accountA == StatusHost::FollowsB
                                  ? server.accountB()
                                  : TransferAccount{
                                        QStringLiteral("127.0.0.1:") + QString::number(testing::freeLoopbackPort()),
                                        QStringLiteral("u"), QStringLiteral("p")};
    accounts(a, server.accountB());
    const QString folderA = (host.accountA == StatusHost::FollowsB ? server.folderB() : server.folderA()) +
                            QStringLiteral("/FM53749/");
    const QString folderB = server.folderB() + QStringLiteral("/FM53749/");
    ASSERT_TRUE(QDir().mkpath(folderA));
    ASSERT_TRUE(QDir().mkpath(folderB));
    ASSERT_TRUE(WriteBytes(folderB + QStringLiteral("newreq.txt"), "None\r\nA\r\n"));
    settingsRow();
    pages();
    updateFiles(false);
    writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
    writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                   "http://home.example/", "No", "http://outside.example/"}));
    writeFile(QStringLiteral("snvmain.m3u"), "m3u\r\n");
    writeFile(QStringLiteral("snvmain.ram"), "ram\r\n");
    writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
    frmStationMgr& w = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Full_Upd = false;
    // The main program asks for a reset round: its swap begins.
    writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
    st.Req_Seen = 2;
    st.Req_Mode = 1;

    const int cycles = 15;
    std::map<int, int> pageAt;  // song (the cycle it started) -> the cycle its page was there
    for (int c = 0; c < cycles; ++c) {
        if (w.Timer2.Enabled()) {
            ASSERT_TRUE(runSequence(w));
        }
        if (c % 3 == 0) {
            QByteArray list = statusList();
            list.replace("Playing requests", "Playing song " + QByteArray::number(c));
            writeFile(QStringLiteral("snvstat.txt"), list);
            writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        }
        w.Web_Check();
        settle(w);
        // The page of the last song where it goes (built here only, where A is down).
        const int song = c - c % 3;
        const QByteArray page = host.accountA == StatusHost::Closed ? fileBytes(QStringLiteral("web/cstats.htm"))
                                                                    : FileBytes(folderA + QStringLiteral("cstats.htm"));
        if (!pageAt.count(song) && page.contains("Playing song " + QByteArray::number(song) + " ")) pageAt[song] = c;
    }
    EXPECT_EQ(pageAt.size(), static_cast<size_t>(cycles / 3));
    int longestGap = 0, previous = -1;
    for (const auto& [song, at] : pageAt) {
        EXPECT_LE(at - song, 1) << "song " << song;
        if (previous >= 0) longestGap = std::max(longestGap, at - previous);
        previous = at;
    }
    EXPECT_LE(longestGap, 4);
    if (QByteArray(host.mode) == "norenameall") {
        EXPECT_TRUE(w.requests().swapping());
    }
    // The station record went to B's listing folder.
    EXPECT_TRUE(QFile::exists(server.sgraph() + QStringLiteral("/FM53749.snv")));
    std::printf("%s: longest gap between two status pages %d web cycles\n", host.name, longestGap);
}

INSTANTIATE_TEST_SUITE_P(Hosts, RealStatusTurnTest,
                         ::testing::Values(StatusHost{"no rename rights", "norenameall", StatusHost::Own},
                                           StatusHost{"no rename rights, account A follows B", "norenameall",
                                                      StatusHost::FollowsB},
                                           StatusHost{"account A on a closed port", "normal", StatusHost::Closed}),
                         [](const ::testing::TestParamInfo<StatusHost>& i) {
                             return std::string(i.param.accountA == StatusHost::Own        ? "NoRenameRights"
                                                : i.param.accountA == StatusHost::FollowsB ? "NoRenameRightsAFollowsB"
                                                                                           : "AccountAClosed");
                         });

}  // namespace
}  // namespace snv
