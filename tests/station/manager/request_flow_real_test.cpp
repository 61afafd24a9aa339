// The listener request flow end to end: listeners post to the server's
// request file on the test FTP server (as the request page does: one line a
// post, only while the file exists), the station manager's web cycle takes
// and resets it through the real transfer control, and the main program's
// intake window raises the songs' requests, over several reset rounds and a
// complete web update whose request file goes through the same swap. Every
// post is taken exactly once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <functional>

#include "platform/itemfile.h"
#include "platform/transfer_curl.h"
#include "platform/event_queue.h"
#include "player/requests/intake.h"
#include "player/requests/mailfrm.h"
#include "player/state.h"
#include "station/manager/request_exchange.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/ticking_clock.h"

namespace snv {
namespace {

using station::frmStationMgr;
using testing::TestFtpServer;
namespace fx = selection::fixtures;

// How the two programs are stopped and restarted from their files.
enum class Stop { Never, StationEachThirdPass, StationEndUnseen, MainMidCheck };

class RequestFlowTest : public testing::WebTest {
protected:
    testing::ShortTransferTimes times;
    void SetUp() override {
        WebTest::SetUp();
        QString error;
        ASSERT_TRUE(fx::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        for (const char* t : kSongs) {
            selection::SongRow r;
            r[song::Title] = Value(QString::fromLatin1(t));
            ASSERT_GT(fx::addSong(db, r), 0);
        }
        mainProgramStarts();
    }
    // The main program's state as at its start.
    void mainProgramStarts() {
        snv::resetState();
        Snv1State& p = snv::state();
        p.DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        p.Dir_Interval = 10;
        for (int i = 1; i <= 5; ++i) p.Dir_Recent[i] = QStringLiteral("None");
    }
    // The longest the transfers of a pass may take to end: only a transfer that hangs comes near it.
    static constexpr int kSettleMs = 180000;
    // Runs the transfers of the pass (and those that follow at once) to
    // their end, their ends' events delivered. A request the server holds is
    // where the station stops or is let go (see StopInside).
    void settle(frmStationMgr& w) {
        const bool stepping = inside.server && inside.endUnseen && inside.stops == 0;
        if (stepping) EventQueue::setManualDelivery(true);
        const bool ended = testing::waitReal(
            [&] {
                if (inside.server) lookInside(w);
                return !w.transfer().busy() && EventQueue::pending() == 0;
            },
            kSettleMs);
        if (stepping) EventQueue::setManualDelivery(false);
        if (!ended) {
            ADD_FAILURE() << "the transfers did not end within " << kSettleMs / 1000 << " s: state "
                          << station::state().Inet_State << ", " << w.Label10.Caption().toStdString();
        }
    }
    // A stop inside a request the test FTP server holds (TestFtpServer::hold):
    // the first one the server holds while the exchange is in `phase` is where
    // the station stops (`stop` runs while the request waits for its reply);
    // the others are let go. After the stop the server holds nothing more.
    // With endUnseen the server holds nothing: the station stops once the
    // server carried the exchange's request in `phase` out, its end not yet
    // seen (a request whose reply the transfer control waits for on the
    // window's thread, as a rename's or delete's, cannot be stopped inside).
    struct StopInside {
        TestFtpServer* server = nullptr;
        int phase = -1;
        std::function<void()> stop;
        bool endUnseen = false;
        QString request;  // its line in the server's log
        int looked = 0;   // the server's holds looked at
        int stops = 0;
    };
    StopInside inside;
    // The station stops inside `request` ("RETR newreq.hld") the first time
    // the exchange sends it in `phase`.
    void stopInside(TestFtpServer& server, const char* request, int phase, std::function<void()> stop) {
        ASSERT_TRUE(server.hold(QString::fromLatin1(request))) << server.serverStderr().toStdString();
        inside = {&server, phase, std::move(stop)};
    }
    // The station stops after the server carried `request` out in `phase`,
    // before the program has seen its end: the transfers' events are
    // delivered one at a time, and the stop comes once the request's end
    // waits in the queue.
    void stopAfter(TestFtpServer& server, const char* request, int phase, std::function<void()> stop) {
        inside = {&server, phase, std::move(stop), true, QString::fromLatin1(request)};
    }
    void lookAfter(frmStationMgr& w) {
        if (inside.stops > 0) return;
        TransferControl& control = w.transfer().Inet1();
        while (EventQueue::pending() > 0) {
            const QStringList log = inside.server->log();
            if (w.requests().exchange().state().phase == inside.phase && !control.StillExecuting() && !log.isEmpty() &&
                log.last() == inside.request) {
                ++inside.looked;
                ++inside.stops;
                EventQueue::discard(&control);
                EventQueue::setManualDelivery(false);
                inside.stop();
                return;
            }
            EventQueue::deliverNext();
        }
    }
    void lookInside(frmStationMgr& w) {
        if (inside.endUnseen) return lookAfter(w);
        TestFtpServer& server = *inside.server;
        if (server.records(QStringLiteral("HELD")) == inside.looked) return;
        ++inside.looked;
        // The request waits for its reply (the reply limit is longer than any wait here).
        if (inside.stops > 0 || w.requests().exchange().state().phase != inside.phase || !w.transfer().busy()) {
            EXPECT_TRUE(server.release());
            return;
        }
        const int abandoned = server.records(QStringLiteral("ABANDONED"));
        ++inside.stops;
        inside.stop();
        // The server has seen the station go (and never carries the request out) before the next start.
        EXPECT_TRUE(
            testing::waitReal([&] { return server.records(QStringLiteral("ABANDONED")) > abandoned; }, kSettleMs))
            << "the server still holds the request after the stop";
        EXPECT_TRUE(server.stopHolding());
    }
    // Requests wait for their replies as long as the server holds them: the
    // reply limit is only a backstop (the transfer's own limit ends it first).
    static void patientTransfers() {
        TransferSettings s = transferSettings();
        s.responseTimeoutMs = s.floorMs;
        setTransferSettings(s);
    }
    // A request pass of the station manager's web cycle, its transfer run to
    // its end (after the status cycle that comes between two passes).
    void stationPass(frmStationMgr& w, Stop stop = Stop::Never) {
        station::SnvstState& st = station::state();
        if (!w.webCycle().passTurn()) {
            w.Web_Check();
            settle(w);
        }
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        const bool restart = (stop == Stop::StationEachThirdPass || stop == Stop::StationEndUnseen) &&
                             ++passes % 3 == 0;
        if (restart && stop == Stop::StationEndUnseen) {
            // The transfer did its work on the server; its end never reaches
            // the program: its events wait in the queue until it has ended,
            // and go with the stop.
            EventQueue::setManualDelivery(true);
            const bool ended = testing::waitReal([&] { return !w.transfer().Inet1().StillExecuting(); }, kSettleMs);
            EventQueue::discard(&w.transfer().Inet1());
            EventQueue::setManualDelivery(false);
            EXPECT_TRUE(ended) << "the transfer did not end within " << kSettleMs / 1000 << " s";
        }
        settle(w);
        if (restart) newRun(w);
    }
    // A new run: the exchange's memory and the counters start from nothing.
    void newRun(frmStationMgr& w) {
        station::SnvstState& st = station::state();
        w.requests().restartExchange();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        st.Req_Lines = 0;
    }
    // The station manager stopped with a transfer under way, reqstate.snf lost
    // with it, and started again.
    void stopLosingTheStateFile(frmStationMgr& w) {
        w.transfer().Inet1().Cancel();
        newRun(w);
        QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
    }
    // The main program's intake window checks at its next tick; its slices run
    // to the end, or (MainMidCheck, every second check) the program stops
    // after the first slice and its window is loaded again from the files.
    Mailfrm& mainCheck(Mailfrm& m, Stop stop = Stop::Never) {
        m.Command1_Click();
        Mailfrm* w = &m;
        if (stop == Stop::MainMidCheck && ++checks % 2 == 0) {
            testing::TickingClock ticking(clock);
            setClock(&ticking);
            m.TimerMail_Timer();
            setClock(&clock);
            if (m.checking()) {
                ++stopped;
                ScriptedDialogs boxes;
                boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
                EXPECT_TRUE(m.Unload());
                EventQueue::deliverAll();
                w = &Mailfrm::instance();
            }
        } else {
            m.TimerMail_Timer();
            EventQueue::deliverAll();
        }
        EXPECT_FALSE(w->checking());
        clock.advanceMs(60 * 1000);
        return *w;
    }
    // A complete web update run to its end, one Timer2 tick per ended transfer.
    bool webUpdate(frmStationMgr& w) {
        station::state().Full_Upd = true;
        w.webUpdate().Start_WebUpdate(29, false);
        for (int i = 0; i < 40 && w.Timer2.Enabled(); ++i) {
            settle(w);
            w.Timer2.fire();
        }
        settle(w);
        return !w.Timer2.Enabled() && w.Label12.Caption() == QLatin1String("Web update Complete!");
    }
    // A new station on the server, its window loaded and logged in: no
    // exchange files of its own, no request counted yet, the station's
    // folders made and the request file holding its first line.
    frmStationMgr& newStationOn(const TestFtpServer& server) {
        accounts(server.accountA(), server.accountB());
        settingsRow();
        updateFiles(false);
        writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
        for (const char* f : {"newreq.snf", "reqclear.snf", "reqstate.snf", "requpd.snf", "reqget.snf", "snviis.ini"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
        EXPECT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 0, RTW = 0")));
        EXPECT_TRUE(db.executeNative(QStringLiteral("DROP TABLE IF EXISTS DirIntake")));
        frmStationMgr& w = load();
        loggedIn();
        EXPECT_TRUE(QDir().mkpath(server.folderB() + QStringLiteral("/FM53749")));
        EXPECT_TRUE(QDir().mkpath(server.folderA() + QStringLiteral("/FM53749")));
        EXPECT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/FM53749/newreq.txt"), "None\r\n"));
        return w;
    }
    // Where the exchange and the main program's intake stand, for a failure's message.
    static std::string whereTheyStand(frmStationMgr& w, Mailfrm& m) {
        return "phase " + std::to_string(w.requests().exchange().state().phase) + " word " +
               w.requests().exchange().word().toStdString() + " line " + m.Label12.Caption().toStdString();
    }
    // Both programs ended, so the next case starts them again from their files.
    void endCase(Mailfrm& m) {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
        EXPECT_TRUE(m.Unload());
        resetAllForms();
        stationDb().executeNative("DELETE FROM \"Transfer\"", {});
        station::resetState();
        station::state().Stn_Id = QStringLiteral("FM53749");
        mainProgramStarts();
    }
    // Appends a listener's post as the request page does; false when the page fails (no file).
    bool post(const TestFtpServer& server, const QByteArray& text) {
        QFile f(server.folderB() + QStringLiteral("/FM53749/newreq.txt"));
        if (!f.exists() || !f.open(QIODevice::Append)) return false;
        f.write(text + "\r\n");
        return true;
    }
    long long requests(const char* title) {
        return db.scalar(QStringLiteral("SELECT RTW FROM Recordings1 WHERE Title = ?1"), {Value(title)})
            .value_or(Value())
            .toInt();
    }
    long long takenTotal() {
        return db.scalar(QStringLiteral("SELECT SUM(RTW) FROM Recordings1")).value_or(Value()).toInt();
    }
    static int total(const std::map<QString, int>& posted) {
        int n = 0;
        for (const auto& [t, k] : posted) n += k;
        return n;
    }
    static constexpr const char* kSongs[] = {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta", "Theta"};
    Database db;
    int passes = 0, checks = 0, stopped = 0;
};

TEST_F(RequestFlowTest, EveryPostIsTakenOnceOverResetRoundsAndAWebUpdateAndHostilePostsStayOneItem) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    accounts(server.accountA(), server.accountB());
    settingsRow();
    updateFiles(false);
    frmStationMgr& w = load();
    loggedIn();
    ASSERT_TRUE(QDir().mkpath(server.folderB() + QStringLiteral("/FM53749")));
    ASSERT_TRUE(QDir().mkpath(server.folderA() + QStringLiteral("/FM53749")));
    writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
    {
        QFile f(server.folderB() + QStringLiteral("/FM53749/newreq.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("None\r\n");
    }
    Mailfrm* m = &Mailfrm::instance();
    std::map<QString, int> posted;
    int refused = 0, next = 0, unmatched = 0, resets = 0, updates = 0;
    const QByteArray hostile[] = {"\"",           "Alpha, Beta",  "None of these", QByteArray(10000, 'x'),
                                  "<b>Gamma</b>", "Say \"Delta\""};
    // The hostile posts that are requests of no song: each once in the error report.
    const bool reported[] = {false, true, false, true, true, true};
    for (int round = 0; round < 150; ++round) {
        // Three bursts of listeners, each followed by a quiet spell in which a reset round completes.
        if (round % 50 < 32) {
            // A refused listener tries the same title later (the titles keep their
            // order, so the intake's duplicate rule never applies).
            for (int i = 0; i < 10; ++i) {
                const char* title = kSongs[next % 8];
                if (post(server, title)) {
                    ++posted[QString::fromLatin1(title)];
                    ++next;
                } else {
                    ++refused;
                }
            }
            if (round % 10 == 0 && post(server, hostile[(round / 10) % 6])) unmatched += reported[(round / 10) % 6];
        }
        // A complete web update in the middle of the second burst swaps the request file in.
        if (round == 60) {
            ASSERT_TRUE(webUpdate(w)) << w.Label10.Caption().toStdString();
            ++updates;
        }
        const int before = Val(m->Label12.Caption());
        stationPass(w);
        m = &mainCheck(*m);
        stationPass(w);
        m = &mainCheck(*m);
        if (Val(m->Label12.Caption()) < before) ++resets;
    }
    // A loaded machine may slow transfers down: quiet passes until every post is in (never more).
    for (int extra = 0; extra < 60 && takenTotal() < total(posted); ++extra) {
        stationPass(w);
        m = &mainCheck(*m);
    }
    for (const char* t : kSongs) EXPECT_EQ(requests(t), posted[QString::fromLatin1(t)]) << t;
    const int total = RequestFlowTest::total(posted);
    EXPECT_GT(total, 900);
    EXPECT_GE(resets, 3);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(w.requests().exchange().state().phase, station::req_phase::Idle);
    EXPECT_FALSE(QFile::exists(server.folderB() + QStringLiteral("/FM53749/newreq.hld")));
    EXPECT_FALSE(QFile::exists(server.folderB() + QStringLiteral("/FM53749/newreq.swp")));
    // Found requests are counted; the error report holds exactly the hostile posts, each one item.
    EXPECT_EQ(Val(m->Label14.Caption()), total);
    const QString report = m->Report.Text();
    EXPECT_EQ(report.count(QStringLiteral(" - NOT FOUND - ")), unmatched) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Alpha, Beta - NOT FOUND")));
    EXPECT_TRUE(report.contains(QStringLiteral("<b>Gamma</b> - NOT FOUND")));
    EXPECT_TRUE(report.contains(QStringLiteral("Say 'Delta' - NOT FOUND")));
    // The live rename follows the hold rename at once: the server is without its request file only for
    // an instant (a loaded machine may stretch it over a few posts; a web cycle between the renames
    // refused about one post in nine).
    EXPECT_LT(refused, total / 20);
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QStringLiteral("Auto updating will be disabled"));
    EXPECT_TRUE(m->Unload());
}

// A case of the table below: the server's mode and how the programs stop.
struct StopCase {
    const char* name;
    const char* serverMode;
    Stop stop;
};

class RequestFlowStopTest : public RequestFlowTest, public ::testing::WithParamInterface<StopCase> {};

// Stops of either program at its recorded steps (restarted from its files
// with its memory dropped, a transfer's end unseen) and a server that drops
// downloads or stops between a rename's two commands: every post is still
// taken exactly once.
TEST_P(RequestFlowStopTest, StopsOfEitherProgramAndServerDropsTakeEveryPostOnce) {
    const StopCase& c = GetParam();
    TestFtpServer server;
    ASSERT_TRUE(server.start(QString::fromLatin1(c.serverMode)));
    frmStationMgr& w = newStationOn(server);
    ASSERT_FALSE(HasFatalFailure());
    Mailfrm* m = &Mailfrm::instance();
    std::map<QString, int> posted;
    int next = 0, resets = 0;
    for (int round = 0; round < 80; ++round) {
        if (round < 36) {
            for (int i = 0; i < 8; ++i) {
                const char* title = kSongs[next % 8];
                if (post(server, title)) {
                    ++posted[QString::fromLatin1(title)];
                    ++next;
                }
            }
        }
        // A complete web update (a server that cuts renames fails some of its files).
        if (round == 20) webUpdate(w);
        const int before = Val(m->Label12.Caption());
        stationPass(w, c.stop);
        m = &mainCheck(*m, c.stop);
        stationPass(w, c.stop);
        m = &mainCheck(*m, c.stop);
        if (Val(m->Label12.Caption()) < before) ++resets;
    }
    for (int extra = 0; extra < 60 && takenTotal() < total(posted); ++extra) {
        stationPass(w, c.stop);
        m = &mainCheck(*m, c.stop);
    }
    const std::string where = whereTheyStand(w, *m);
    for (const char* t : kSongs) EXPECT_EQ(requests(t), posted[QString::fromLatin1(t)]) << t << " " << where;
    EXPECT_GE(resets, 1) << where;
    if (c.stop == Stop::MainMidCheck) {
        EXPECT_GT(stopped, 0);
    }
    if (QByteArray(c.serverMode) != "normal") {
        EXPECT_TRUE(server.log().contains(QStringLiteral("DROPPED")));
    }
    endCase(*m);
}

INSTANTIATE_TEST_SUITE_P(Stops, RequestFlowStopTest,
                         ::testing::Values(StopCase{"StationRestarts", "normal", Stop::StationEachThirdPass},
                                           StopCase{"StationRestartsTransferEndUnseen", "normal",
                                                    Stop::StationEndUnseen},
                                           StopCase{"MainProgramStopsMidCheck", "normal", Stop::MainMidCheck},
                                           StopCase{"DownloadsDropped", "dropget", Stop::Never},
                                           StopCase{"RenamesCutBetweenTheirCommands", "droprename", Stop::Never}),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

// A case of the table below: where the station stops and what the listeners ask for.
struct DrainStop {
    const char* name;
    int phase;            // the step the stop comes in
    const char* command;  // the held file's command the stop comes in or after
    bool held;            // the server holds the command (else the stop comes after it, its end unseen)
    bool ownSongs;        // every post asks for a song no other post asks for
};

class RequestFlowDrainStopTest : public RequestFlowTest, public ::testing::WithParamInterface<DrainStop> {};

// The station manager stopped inside a reset round's drain or delete of the
// held file (the drain's fetch held by the server, the delete carried out
// and its end not yet seen), and reqstate.snf lost before it
// starts again: the start takes the live file and drains the held file
// beside it by adoption. Listeners asking for songs of their own each time
// have every request counted once; listeners asking for the same few songs
// over and over lose none (what newreq.snf holds cannot tell a repeated
// post taken from one not taken, so such a post may count twice).
TEST_P(RequestFlowDrainStopTest, AStopInTheDrainOrTheDeleteWithTheStateFileLostCountsEveryRequestOnce) {
    const DrainStop& c = GetParam();
    constexpr int kOwnSongs = 400;
    for (int i = 0; i < kOwnSongs; ++i) {
        selection::SongRow r;
        r[song::Title] = Value(QStringLiteral("Own %1").arg(i));
        ASSERT_GT(fx::addSong(db, r), 0);
    }
    patientTransfers();
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    frmStationMgr& w = newStationOn(server);
    ASSERT_FALSE(HasFatalFailure());
    Mailfrm* m = &Mailfrm::instance();
    std::map<QString, int> posted;
    int next = 0;
    const auto postSome = [&](int n) {
        for (int i = 0; i < n && next < kOwnSongs; ++i) {
            const QString title = c.ownSongs ? QStringLiteral("Own %1").arg(next)
                                             : QString::fromLatin1(kSongs[next % 8]);
            if (post(server, title.toLatin1())) {
                ++posted[title];
                ++next;
            }
        }
    };
    // Posts come after the last take, then the station stops and the
    // state file goes with it.
    const auto stop = [&] {
        postSome(5);
        stopLosingTheStateFile(w);
    };
    if (c.held) stopInside(server, c.command, c.phase, stop);
    else stopAfter(server, c.command, c.phase, stop);
    ASSERT_FALSE(HasFatalFailure());
    int resets = 0;
    for (int round = 0; round < 70; ++round) {
        if (round < 36) postSome(8);
        const int before = Val(m->Label12.Caption());
        stationPass(w);
        m = &mainCheck(*m);
        stationPass(w);
        m = &mainCheck(*m);
        if (Val(m->Label12.Caption()) < before) ++resets;
    }
    for (int extra = 0; extra < 60 && takenTotal() < total(posted); ++extra) {
        stationPass(w);
        m = &mainCheck(*m);
    }
    const std::string where = whereTheyStand(w, *m);
    EXPECT_EQ(inside.stops, 1) << "the station never stopped " << (c.held ? "inside " : "after ") << c.command
                               << " in phase " << c.phase << " (" << inside.looked << " held requests let go); "
                               << where;
    inside = {};
    EXPECT_GE(resets, 1) << where;
    for (const auto& [title, times] : posted) {
        if (c.ownSongs) EXPECT_EQ(requests(title.toLatin1().constData()), times) << title.toStdString() << " " << where;
        else EXPECT_GE(requests(title.toLatin1().constData()), times) << title.toStdString() << " " << where;
    }
    if (c.ownSongs) {
        EXPECT_EQ(takenTotal(), total(posted)) << where;
        EXPECT_EQ(Val(m->Label14.Caption()), total(posted)) << where;
    }
    EXPECT_FALSE(QFile::exists(server.folderB() + QStringLiteral("/FM53749/newreq.hld")));
    endCase(*m);
}

INSTANTIATE_TEST_SUITE_P(Stops, RequestFlowDrainStopTest,
                         ::testing::Values(DrainStop{"InTheDrainEachPostItsOwnSong", station::req_phase::Drain,
                                                     "RETR newreq.hld", true, true},
                                           DrainStop{"AfterTheDeleteEachPostItsOwnSong", station::req_phase::Drop,
                                                     "DELE newreq.hld", false, true},
                                           DrainStop{"InTheDrainEightSongsOverAndOver", station::req_phase::Drain,
                                                     "RETR newreq.hld", true, false}),
                         [](const ::testing::TestParamInfo<DrainStop>& i) { return std::string(i.param.name); });

// A quiet station: a listener asks for a song and the station manager takes
// it; a complete web update puts a fresh request file, another song is asked
// for and taken; the next complete update's drain is cut by a stop that loses
// reqstate.snf, and the first song is asked for again before the start. The
// start takes the swap up: the song asked again reaches newreq.snf, and
// nothing taken before is taken again.
TEST_F(RequestFlowTest, ASongAskedAgainAfterAStopInTheDrainWithTheStateFileLostIsTaken) {
    patientTransfers();
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    frmStationMgr& w = newStationOn(server);
    ASSERT_FALSE(HasFatalFailure());
    writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
    const auto local = [&] {
        return testing::itemsOf(fileBytes(QStringLiteral("newreq.snf"))).join('|').toStdString();
    };
    // Request passes until the exchange is idle with no held file left.
    const auto swapDone = [&] {
        for (int i = 0; i < 12; ++i) {
            if (i > 0 && w.requests().exchange().state().phase == station::req_phase::Idle &&
                !QFile::exists(server.folderB() + QStringLiteral("/FM53749/newreq.hld")))
                return true;
            stationPass(w);
        }
        return false;
    };
    ASSERT_TRUE(post(server, "Alpha"));
    stationPass(w);
    EXPECT_EQ(local(), "None|Alpha");
    ASSERT_TRUE(webUpdate(w));
    ASSERT_TRUE(swapDone());
    ASSERT_TRUE(post(server, "Beta"));
    stationPass(w);
    EXPECT_EQ(local(), "None|Alpha|None|Beta");
    // The next update's swap: the station stops while the server holds the drain's fetch.
    stopInside(server, "RETR newreq.hld", station::req_phase::Drain, [&] { stopLosingTheStateFile(w); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(webUpdate(w));
    for (int i = 0; i < 6 && inside.stops == 0; ++i) stationPass(w);
    ASSERT_EQ(inside.stops, 1) << "the drain's fetch was not held in 6 passes (held " << inside.looked
                               << " other requests); phase " << w.requests().exchange().state().phase;
    ASSERT_TRUE(post(server, "Alpha"));
    ASSERT_TRUE(swapDone());
    stationPass(w);
    EXPECT_EQ(local(), "None|Alpha|None|Beta|None|Alpha");
    inside = {};
}

// A host that refuses uploads (a full quota) had its request file made by an
// empty append: the file has no "None" first line. A listener asks first for
// the song newreq.snf ended with, then for another, and reqstate.snf is lost
// before the station manager starts. Nothing of the file shows where it
// begins, so none of it counts as taken: both posts reach newreq.snf.
TEST_F(RequestFlowTest, ARequestFileWithoutNoneAskingFirstForTheLastSongTakenLosesNoneWithTheStateFileLost) {
    TestFtpServer server;
    ASSERT_TRUE(server.start(QStringLiteral("quota")));
    frmStationMgr& w = newStationOn(server);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/FM53749/newreq.txt"), ""));
    writeFile(QStringLiteral("newreq.snf"), "None\r\nGamma\r\nAlpha\r\n");
    ASSERT_TRUE(post(server, "Alpha"));
    ASSERT_TRUE(post(server, "Beta"));
    QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
    w.requests().restartExchange();
    for (int i = 0; i < 3; ++i) stationPass(w);
    EXPECT_EQ(testing::itemsOf(fileBytes(QStringLiteral("newreq.snf"))).join('|').toStdString(),
              "None|Gamma|Alpha|Alpha|Beta");
}

}  // namespace
}  // namespace snv
