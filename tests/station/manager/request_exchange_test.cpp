// The station manager's side of the listener request exchange: the request
// pass's decisions, takes and the swap on the simulated transfer control with
// a stand-in server, and restarts at every recorded step.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <iostream>
#include <map>
#include <optional>

#include "platform/itemfile.h"
#include "station/manager/request_exchange.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/log_capture.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::ReqExchangeState;
using station::state;
using testing::MainStandIn;
using testing::SimWebTest;
using testing::StandInServer;
namespace req_phase = station::req_phase;

using testing::itemsOf;

// A listener posting on the request page: the page appends a line to the
// server's request file, and only while that file exists.
struct Listener {
    StandInServer& server;
    QStringList posted;  // the lines the page accepted
    int refused = 0;     // posts that found no request file
    int next = 0;
    int titles = 0;  // the posts go round this many titles ("Song 0" ...); 0: each post is a line of its own
    void post(int n) {
        for (int i = 0; i < n; ++i) {
            if (!server.has("newreq.txt")) {
                ++refused;
                continue;
            }
            const int k = next++;
            const QString t = titles ? QStringLiteral("Song ") + QString::number(k % titles)
                                     : QStringLiteral("Req ") + QString::number(k);
            server.live() += t.toUtf8() + "\r\n";
            posted << t;
        }
    }
};

class ExchangeTest : public SimWebTest {
protected:
    void SetUp() override {
        SimWebTest::SetUp();
        settingsRow();
        pages();
    }
    frmStationMgr& window() {
        frmStationMgr& w = load();
        sim->serve = [this](const TransferRequest& r) { return server(r); };
        loggedIn();
        return w;
    }
    // "None" and 249 requests: what both programs took before a reset round
    // (a few more start it).
    static QByteArray takenRequests() {
        QByteArray taken = "None\r\n";
        for (int i = 1; i < 250; ++i) taken += "Old " + QByteArray::number(i) + "\r\n";
        return taken;
    }
    // The station stopped between the swap's two renames: the held and the
    // new file on the server, the state saying the live rename is due.
    void stopBetweenRenames(const QString& folder = {}) {
        server.files.clear();
        server.files["FM53749/newreq.hld"] = "None\r\nA\r\n";
        server.files["FM53749/newreq.swp"] = "None\r\n";
        writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
        writeFile(QStringLiteral("blankreq.snf"), "None\r\n");
        ReqExchangeState s;
        s.phase = req_phase::Live;
        s.taken = 9;
        s.takenHash = QCryptographicHash::hash("None\r\nA\r\n", QCryptographicHash::Sha1).toHex();
        s.folder = folder;
        writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
    }
    // Both programs have taken what the server holds, `taken`: the exchange
    // starts again from that count (in `folder`, "" for none yet).
    void takenByBoth(frmStationMgr& w, const QByteArray& taken, const QString& folder = {}) {
        server.live() = taken;
        writeFile(QStringLiteral("newreq.snf"), taken);
        ReqExchangeState s;
        s.taken = taken.size();
        s.takenHash = QCryptographicHash::hash(taken, QCryptographicHash::Sha1).toHex();
        s.folder = folder;
        writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
        w.requests().restartExchange();
    }
    // One request pass of the web cycle, and its transfer run to its end
    // (after the status cycle that comes between two passes).
    void pass(frmStationMgr& w) {
        station::SnvstState& st = state();
        if (!w.webCycle().passTurn()) {
            w.Web_Check();
            scheduler.runFor(1000);
        }
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        scheduler.runFor(1000);
    }
    // One web cycle as the main tick runs it (the first one after a start
    // logs in), its transfers run for a second; a stop that came due in it
    // (`stopDue`) stops the station and starts it again, counted in `stops`.
    void cycleWithStop(frmStationMgr& w, bool& stopDue, int& stops) {
        station::SnvstState& st = state();
        if (st.Login_State == 0) {
            ScriptedDialogs boxes;  // a start asks nothing: the stored answer holds
            w.Web_Check();
        } else {
            if (st.Req_Mode == 0) st.Req_Mode = 1;
            w.Web_Check();
        }
        scheduler.runFor(1000);
        if (stopDue) {
            stopDue = false;
            ++stops;
            startedAgain(w);
        }
    }
    void phase(int p) {
        ReqExchangeState s;
        s.phase = p;
        writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
    }
    QString word() const {
        if (!exists(QStringLiteral("reqclear.snf"))) return {};
        const QStringList items = itemsOf(fileBytes(QStringLiteral("reqclear.snf")));
        return items.isEmpty() ? QString() : items.first();
    }
    QStringList local() const { return itemsOf(fileBytes(QStringLiteral("newreq.snf"))); }
    int recorded() const {
        return station::ParseReqState(fileBytes(QStringLiteral("reqstate.snf"))).value_or(ReqExchangeState{}).phase;
    }
    // A case of its own: an empty server that refuses nothing, and no local
    // exchange file left by the case before but newreq.snf and reqstate.snf.
    void caseOfItsOwn() {
        server.files.clear();
        server.refusals.clear();
        for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf", "requpd.snf", "blankreq.snf"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
    }
    // The swap under way has ended, its files gone from the server, and every post found a request file.
    void expectSwapEndedAndNoPostRefused(const Listener& listener) {
        EXPECT_EQ(recorded(), req_phase::Idle);
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_EQ(listener.refused, 0);
    }
    // A complete update's swap stopped between its renames (the held file
    // has two posts after the last take) on a host that refuses renames,
    // appends and uploads (a full quota), and `more` refusals besides: the
    // exchange runs until the host is said unable (said once).
    void stopBetweenTheRenamesOnAFullHost(frmStationMgr& w, testing::LogCapture& log, const QString& unable,
                                          std::vector<StandInServer::Refusal> more = {}) {
        server.files["FM53749/newreq.hld"] = "None\r\nA\r\nB\r\nC\r\n";
        server.files["FM53749/newreq.swp"] = "None\r\n";
        server.noRename = true;
        server.refusals = {{TransferVerb::Append, "newreq.txt", 552, "Insufficient storage space.", 1000},
                           {TransferVerb::Send, "newreq.txt", 552, "Insufficient storage space.", 1000},
                           {TransferVerb::Send, "newreq.swp", 552, "Insufficient storage space.", 1000}};
        for (StandInServer::Refusal& r : more) server.refusals.push_back(std::move(r));
        writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
        writeFile(QStringLiteral("requpd.snf"), "None\r\n");
        ReqExchangeState s;
        s.phase = req_phase::Live;
        s.updating = true;
        s.taken = 9;
        s.takenHash = QCryptographicHash::hash("None\r\nA\r\n", QCryptographicHash::Sha1).toHex();
        s.folder = QStringLiteral("FM53749/");
        writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
        w.requests().restartExchange();
        state().Req_Mode = 1;
        for (int i = 0; i < 8 && log.containing(unable).isEmpty(); ++i) pass(w);
        ASSERT_EQ(log.containing(unable).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    }
    StandInServer server;
};

// ---- The pass's decisions ----

TEST_F(ExchangeTest, WordCountModeAndRoundPhaseDecideTheStep) {
    struct Case {
        const char* word;  // "" no reqclear.snf
        int items;
        int16_t seen;
        double mode;
        int phase;
        const char* wordAfter;
        double modeAfter;
        int16_t seenAfter;
        int phaseAfter;
    };
    const Case cases[] = {
        {"", 10, 0, 1, req_phase::Idle, "", 1, 0, req_phase::Idle},
        {"need", 10, 0, 1, req_phase::Idle, "wait", 1, 10, req_phase::Idle},   // growth: wait
        {"need", 10, 10, 1, req_phase::Idle, "need", 2, 10, req_phase::Put},   // reset round
        {"need", 10, 10, 3, req_phase::Idle, "need", 3, 10, req_phase::Idle},  // just reset
        {"clear", 10, 0, 1, req_phase::Idle, "clear", 1, 0, req_phase::Idle},
        {"wait", 10, 10, 1, req_phase::Idle, "wait", 1, 10, req_phase::Idle},
        {"need", 10, 10, 1, req_phase::Drained, "clear", 1, 0, req_phase::Cleared},  // drained: clear
        {"need", 12, 10, 1, req_phase::Drained, "wait", 1, 12, req_phase::Drained},  // grew: wait first
        {"wait", 10, 10, 1, req_phase::Drained, "wait", 1, 10, req_phase::Drained},
        // "need" written over "clear" (the main program never saw it): "clear" again, never a second swap.
        {"need", 10, 10, 1, req_phase::Cleared, "clear", 1, 0, req_phase::Cleared},
        // Any other word is not "clear" either; "wait" is written only once the round is back to drained.
        {"wait", 12, 10, 1, req_phase::Cleared, "wait", 1, 12, req_phase::Drained},
        {"", 12, 10, 1, req_phase::Cleared, "", 1, 10, req_phase::Idle},            // acted on "clear": takes resume
        {"need", 10, 10, 3, req_phase::Hold, "need", 2, 10, req_phase::Hold},       // a swap goes on
        {"need", 6000, 5000, 1, req_phase::Idle, "need", 2, 5000, req_phase::Put},  // the cap
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : cases) {
        QByteArray lines;
        for (int i = 0; i < c.items; ++i) lines += "Song " + QByteArray::number(i) + "\r\n";
        writeFile(QStringLiteral("newreq.snf"), lines);
        QFile::remove(home.filePath(QStringLiteral("reqclear.snf")));
        QFile::remove(home.filePath(QStringLiteral("blankreq.snf")));
        if (*c.word) writeFile(QStringLiteral("reqclear.snf"), QByteArray(c.word) + "\r\n");
        phase(c.phase);
        w.requests().restartExchange();
        st.Req_Seen = c.seen;
        st.Req_Mode = c.mode;
        w.requests().req_line_cnt();
        w.requests().Req_Clear();
        const std::string at = std::string(c.word) + " " + std::to_string(c.items) + " " + std::to_string(c.seen) +
                               " mode " + std::to_string(c.mode) + " phase " + std::to_string(c.phase);
        EXPECT_EQ(st.Req_Lines, std::min(c.items, 5000)) << at;
        EXPECT_EQ(word(), QLatin1String(c.wordAfter)) << at;
        EXPECT_EQ(st.Req_Mode, c.modeAfter) << at;
        EXPECT_EQ(st.Req_Seen, c.seenAfter) << at;
        EXPECT_EQ(recorded(), c.phaseAfter) << at;
        EXPECT_EQ(exists(QStringLiteral("blankreq.snf")), c.phaseAfter == req_phase::Put && c.phase == 0) << at;
    }
}

TEST_F(ExchangeTest, ACommaInALineCountsAsTwoItems) {
    frmStationMgr& w = window();
    writeFile(QStringLiteral("newreq.snf"), "None\r\nA,B\r\n");
    w.requests().req_line_cnt();
    EXPECT_EQ(state().Req_Lines, 3);
}

// ---- Takes ----

TEST_F(ExchangeTest, TakesAddOnlyNewCompleteLinesAndARewrittenFileIsAddedWhole) {
    frmStationMgr& w = window();
    server.live() = "None\r\nFirst\r\nA, B\r\nhalf";
    pass(w);
    EXPECT_EQ(local(), QStringList({"None", "First", "A, B"}));
    EXPECT_EQ(state().Req_Mode, 0);
    server.live() += " done\r\nNext\r\n";
    pass(w);
    pass(w);  // nothing new: nothing added
    EXPECT_EQ(local(), QStringList({"None", "First", "A, B", "half done", "Next"}));
    // A server file that no longer continues what was taken: added whole after it.
    server.live() = "Other\r\n";
    pass(w);
    EXPECT_EQ(local(), QStringList({"None", "First", "A, B", "half done", "Next", "Other"}));
    EXPECT_FALSE(w.requests().exchange().lastNotice().isEmpty());
    // A failed download changes nothing and the next one takes what came meanwhile.
    server.live() += "Later\r\n";
    server.fail = {421};
    pass(w);
    EXPECT_EQ(local().size(), 6);
    pass(w);
    EXPECT_EQ(local().last(), QStringLiteral("Later"));
    EXPECT_FALSE(exists(QStringLiteral("reqget.snf")));
}

// A fetch cap of 100 bytes for one test's scope.
struct SmallFetchCap {
    SmallFetchCap() {
        TransferSettings small;
        small.getCap = 100;
        setTransferSettings(small);
    }
    ~SmallFetchCap() { setTransferSettings({}); }
};

// A take fetches from a little before what was taken, at most the fetch cap
// (100 bytes here): lines that straddle a part's end are taken once they are
// whole, a file rewritten meanwhile is noticed from the part's first bytes,
// and a line longer than the cap (one huge post) is skipped across several
// parts and logged once with its size, also when the station manager stops
// in the middle of it; the lines after it are taken, each once.
TEST_F(ExchangeTest, TakesGoPartByPartAndAPostLongerThanTheCapIsSkippedAndLoggedOnce) {
    SmallFetchCap cap;
    frmStationMgr& w = window();
    server.live() = "None\r\n";
    MainStandIn main;
    Listener listener{server};
    testing::LogCapture log;
    for (int round = 0; round < 30; ++round) {
        // A listener's huge post, half of it in one pass and the rest in the next.
        if (round == 7) server.live() += QByteArray(180, 'z') + "\r\n";
        listener.post(round % 4 + 1);
        if (round == 6) server.live() += QByteArray(170, 'y');
        // A stop in the middle of the skip: its start is in the state file.
        if (round == 8) w.requests().restartExchange();
        pass(w);
        main.check(home.path());
    }
    EXPECT_EQ(main.requests().join(QLatin1Char('|')).toStdString(),
              listener.posted.join(QLatin1Char('|')).toStdString());
    const QStringList said = log.containing(QStringLiteral("was not taken"));
    ASSERT_EQ(said.size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(said.first().contains(QStringLiteral("a post of ") + QString::number(170 + 180 + 2)))
        << said.first().toStdString();
    // The takes went by parts: none fetched more than the cap, most began past the start.
    int parts = 0;
    for (const TransferRequest& r : sim->requests)
        if (r.verb == TransferVerb::Get && r.offset > 0) ++parts;
    EXPECT_GT(parts, 20);
    // A file rewritten meanwhile (a part from the old offset no longer follows what was
    // taken): fetched again from its start and added whole.
    server.live() =
        "None\r\nFresh 1\r\nFresh 2\r\nFresh 3\r\nFresh 4\r\nFresh 5\r\nFresh 6\r\n"
        "Fresh 7\r\nFresh 8\r\nFresh 9\r\nFresh 10\r\nFresh 11\r\nFresh 12\r\n";
    for (int i = 0; i < 4; ++i) {
        pass(w);
        main.check(home.path());
    }
    EXPECT_EQ(main.requests().mid(listener.posted.size()).join(QLatin1Char('|')).toStdString(),
              "Fresh 1|Fresh 2|Fresh 3|Fresh 4|Fresh 5|Fresh 6|Fresh 7|Fresh 8|Fresh 9|Fresh 10|Fresh 11|Fresh 12");
}

// Without the state file newreq.snf counts as taken when its items are the
// items of the server file's first lines, or when they end it (a swap or a
// replacement put the server file there after other files' items); a post
// with a comma or a double quote is one quoted item there, never taken
// again. Where nothing proves what was taken the log says so.
TEST_F(ExchangeTest, WithoutItsStateFileNewreqIsAdoptedByItsItems) {
    struct Case {
        const char* name;
        QByteArray local;
        QByteArray live;
        const char* after;
    };
    frmStationMgr& w = window();
    for (const Case& c : {Case{"plain", "None\r\nOld\r\n", "None\r\nOld\r\nNew\r\n", "None|Old|New"},
                          Case{"comma and quote", station::ReqItemsOf("None\r\nA, B\r\nSay \"hi\"\r\n"),
                               "None\r\nA, B\r\nSay \"hi\"\r\nNew\r\n", "None|A, B|Say 'hi'|New"},
                          Case{"after a swap", "None\r\nOld\r\nHeld\r\nNone\r\nNew 1\r\n", "None\r\nNew 1\r\nNew 2\r\n",
                               "None|Old|Held|None|New 1|New 2"},
                          Case{"after a replacement", station::ReqItemsOf("None\r\nOld\r\nNone\r\nA, B\r\n"),
                               "None\r\nA, B\r\nC\r\n", "None|Old|None|A, B|C"},
                          Case{"another file", "None\r\nX\r\n", "None\r\nY\r\n", "None|X|None|Y"}}) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        writeFile(QStringLiteral("newreq.snf"), c.local);
        QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
        w.requests().restartExchange();
        server.live() = c.live;
        pass(w);
        EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), c.after);
        EXPECT_EQ(log.containing(QStringLiteral("nothing proves what was taken")).size(),
                  QByteArray(c.name) == "another file" ? 1 : 0);
    }
}

// A damaged state file is read as missing (newreq.snf adopted by its items)
// and said once in the log; a missing one is not a fault and says nothing.
TEST_F(ExchangeTest, ADamagedStateFileIsSaidOnceAndReadAsMissing) {
    frmStationMgr& w = window();
    const struct Case {
        const char* name;
        const char* state;  // nullptr: none
        int said;
    } cases[] = {{"missing", nullptr, 0}, {"cut short", "0\r\n12\r\n", 1}, {"not numbers", "x\r\n", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        writeFile(QStringLiteral("newreq.snf"), "None\r\nOld\r\n");
        if (c.state) writeFile(QStringLiteral("reqstate.snf"), c.state);
        else QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
        w.requests().restartExchange();
        server.live() = "None\r\nOld\r\nNew\r\n";
        pass(w);
        // Started again: the state file written since reads.
        w.requests().restartExchange();
        pass(w);
        EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), "None|Old|New");
        EXPECT_EQ(log.containing(QStringLiteral("reqstate.snf is damaged")).size(), c.said);
    }
}

// A new station's empty folder lists no file: that list proves nothing about
// the request files, but it is no fault of the host's lists, which the next
// check uses again (one list, not a size request a name).
TEST_F(ExchangeTest, AnEmptyFoldersListIsNoFaultOfTheHostsLists) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    testing::LogCapture log;
    server.files.clear();
    for (const char* f : {"reqstate.snf", "reqclear.snf", "newreq.snf"})
        QFile::remove(home.filePath(QString::fromLatin1(f)));
    w.requests().restartExchange();
    st.Req_Mode = 1;
    pass(w);
    // The request file comes, then a complete update swaps it.
    server.live() = "None\r\nA\r\n";
    pass(w);
    const qsizetype before = sim->requests.size();
    writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
    ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
    for (int i = 0; i < 4; ++i) pass(w);
    EXPECT_EQ(recorded(), req_phase::Idle);
    EXPECT_EQ(log.containing(QStringLiteral("proves nothing")).join('\n').toStdString(), "");
    int probes = 0;
    for (auto i = static_cast<std::size_t>(before); i < sim->requests.size(); ++i)
        if (sim->requests[i].verb == TransferVerb::Probe) ++probes;
    EXPECT_EQ(probes, 0);
}

// A post of up to the fetch cap (100 bytes here) is taken whole wherever it
// begins (the check bytes fetched again before it do not count against the
// cap); only a longer one is skipped, logged with the cap.
TEST_F(ExchangeTest, APostIsSkippedOnlyWhenLongerThanTheFetchCap) {
    SmallFetchCap cap;
    frmStationMgr& w = window();
    for (const int size : {90, 98, 100, 101}) {
        SCOPED_TRACE(size);
        const QByteArray before = "None\r\nFirst post\r\nSecond post\r\n";
        takenByBoth(w, before);
        const QByteArray post(size, 'p');
        server.live() += post + "\r\nAfter\r\n";
        testing::LogCapture log;
        for (int i = 0; i < 4; ++i) pass(w);
        const QStringList said = log.containing(QStringLiteral("was not taken"));
        if (size <= 100) {
            EXPECT_EQ(local().mid(3), QStringList({QString::fromLatin1(post), QStringLiteral("After")}));
            EXPECT_TRUE(said.isEmpty()) << said.join('\n').toStdString();
        } else {
            EXPECT_EQ(local().mid(3), QStringList({QStringLiteral("After")}));
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.first().contains(QStringLiteral("longer than the fetch cap (100 bytes")))
                << said.first().toStdString();
        }
    }
}

// ---- A complete web update's request file ----

// The run's request file goes through the swap: the old file's lines are
// drained first, the new file is taken from its start, a server without the
// file gets it, and a reset round under way holds the swap back until the
// main program has started afresh.
TEST_F(ExchangeTest, ACompleteWebUpdateSwapsItsRequestFileInAndDrainsTheOld) {
    struct Case {
        const char* name;
        const char* live;  // nullptr: the server has no request file
        int phase;         // the round phase when the run starts
        const char* local;
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : {Case{"steady", "None\r\nA\r\nB\r\n", req_phase::Idle, "None|A|B|None|C"},
                          Case{"no file", nullptr, req_phase::Idle, "None|A|None|C"},
                          Case{"round", "None\r\nB\r\n", req_phase::Cleared, "None|B|None|C"}}) {
        SCOPED_TRACE(c.name);
        testing::LogCapture log;
        server.files.clear();
        if (c.live) server.live() = c.live;
        writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
        if (c.phase == req_phase::Idle) {
            QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
            QFile::remove(home.filePath(QStringLiteral("reqclear.snf")));
        } else {
            ReqExchangeState round;
            round.phase = c.phase;
            round.fresh = true;
            writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(round));
            writeFile(QStringLiteral("reqclear.snf"), "clear\r\n");
        }
        updateFiles(false);
        w.requests().restartExchange();
        st.Req_Mode = 0;
        st.Full_Upd = true;
        w.webUpdate().Start_WebUpdate(29, false);
        ASSERT_TRUE(runSequence(w));
        EXPECT_EQ(w.Label12.Caption(), "Web update Complete!");
        EXPECT_EQ(st.Req_Mode, 1);
        requestPasses(w);
        if (c.phase != req_phase::Idle) {
            // Held back while "clear" stands; the main program's fresh start lets it go.
            EXPECT_FALSE(server.has("newreq.swp"));
            EXPECT_EQ(server.live(), QByteArray(c.live));
            writeFile(QStringLiteral("newreq.snf"), "None\r\n");
            QFile::remove(home.filePath(QStringLiteral("reqclear.snf")));
            st.Req_Mode = 1;
            requestPasses(w);
        }
        EXPECT_EQ(server.live(), QByteArray("None\r\n"));
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_EQ(recorded(), req_phase::Idle);
        server.live() += "C\r\n";
        st.Req_Mode = 1;
        requestPasses(w);
        EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), c.local);
        // Nothing held (a server without the file): no drain or delete of a file that never was.
        EXPECT_EQ(log.containing(QStringLiteral("refused")).join('\n').toStdString(), "");
    }
}

// ---- A reset round ----

TEST_F(ExchangeTest, AResetRoundSwapsOnceAndEveryPostIsTakenOnce) {
    frmStationMgr& w = window();
    MainStandIn main;
    QStringList posted;
    int next = 0;
    const auto post = [&](int n) {
        // Between the swap's renames there is no live file: the page refuses the post.
        if (!server.has("newreq.txt")) return;
        for (int i = 0; i < n; ++i) {
            const QString t = QStringLiteral("Req ") + QString::number(next++);
            server.live() += t.toUtf8() + "\r\n";
            posted << t;
        }
    };
    server.live() = "None\r\n";
    for (int round = 0; round < 40; ++round) {
        post(round < 30 ? 12 : 1);
        pass(w);
        pass(w);  // posts between the passes
        post(1);
        main.check(home.path());
    }
    for (int i = 0; i < 6; ++i) {
        pass(w);
        main.check(home.path());
    }
    int swaps = 0;
    for (const TransferRequest& r : sim->requests)
        if (r.verb == TransferVerb::Rename && r.renameTo == QLatin1String("newreq.hld")) ++swaps;
    QStringList requests;
    for (const QString& t : main.taken)
        if (t != QLatin1String("None")) requests << t;
    EXPECT_EQ(requests.join(QLatin1Char('|')).toStdString(), posted.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(swaps, 1);
    EXPECT_FALSE(server.has("newreq.hld"));
    EXPECT_FALSE(server.has("newreq.swp"));
    EXPECT_EQ(recorded(), req_phase::Idle);
}

// A stop after each recorded step of a swap (the step's transfer may have
// done its work on the server without its end being seen) changes nothing.
TEST_F(ExchangeTest, ARestartAtEachStepOfTheSwapResumesIt) {
    for (int stopAt : {req_phase::Put, req_phase::Hold, req_phase::Live, req_phase::Drain, req_phase::Drop}) {
        for (bool workDone : {false, true}) {
            frmStationMgr& w = window();
            station::SnvstState& st = state();
            server.files.clear();
            server.live() = "None\r\nA\r\n";
            writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
            QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
            writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
            w.requests().restartExchange();
            st.Req_Seen = 2;
            st.Req_Mode = 1;
            server.live() += "B\r\n";  // posted, not yet taken
            // Run the swap until the step to stop at: its transfer never
            // ends (its work done on the server or not). The steps follow
            // one another within a pass.
            const struct {
                int phase;
                TransferVerb verb;
                const char* file;
            } steps[] = {{req_phase::Put, TransferVerb::Send, "newreq.swp"},
                         {req_phase::Hold, TransferVerb::Rename, "newreq.txt"},
                         {req_phase::Live, TransferVerb::Rename, "newreq.swp"},
                         {req_phase::Drain, TransferVerb::Get, "newreq.hld"},
                         {req_phase::Drop, TransferVerb::Delete, "newreq.hld"}};
            for (const auto& step : steps)
                if (step.phase == stopAt) server.refusals = {{step.verb, step.file, 0, "", 1, workDone}};
            for (int i = 0; i < 10 && recorded() != stopAt; ++i) pass(w);
            ASSERT_EQ(recorded(), stopAt);
            ASSERT_TRUE(w.transfer().busy());
            w.transfer().cancel();
            w.requests().restartExchange();
            st.Req_Mode = 0;
            st.Req_Seen = 0;
            for (int i = 0; i < 8 && recorded() != req_phase::Drained; ++i) pass(w);
            const std::string at = std::to_string(stopAt) + (workDone ? " done" : " not done");
            EXPECT_EQ(recorded(), req_phase::Drained) << at;
            EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), "None|A|B") << at;
            EXPECT_EQ(server.live(), QByteArray("None\r\n")) << at;
            EXPECT_FALSE(server.has("newreq.hld")) << at;
        }
    }
}

// ---- Refused steps ----

// Every step of a reset round refused the way real hosts refuse (a 550 that
// means "in use" or "denied", a refusal whose work was done all the same, a
// full quota, a list that fails too): the step stays due until the server
// accepts it or a list of the folder proves its work done, the live file is
// there after every pass (no post is refused), takes go on while the new
// file does not arrive, and every post is taken exactly once.
TEST_F(ExchangeTest, ARefusedStepStaysDueAndEveryPostIsTakenOnceWithTheLiveFileAlwaysThere) {
    using V = TransferVerb;
    using R = StandInServer::Refusal;
    const char* const inUse = "The process cannot access the file because it is being used by another process.";
    struct Case {
        const char* name;
        std::vector<R> refusals;
        bool takesWhilePutRefused = false;
        bool staleHeldFile = false;  // an earlier round's held file, taken then, and renames over a file refused
        bool newFileFirst = false;   // the new file's takes during a refused drain come before the held file's lines
    };
    const Case cases[] = {
        {"none", {}},
        {"hold rename in use", {R{V::Rename, "newreq.txt", 550, inUse, 2}}},
        {"hold rename denied", {R{V::Rename, "newreq.txt", 550, "Access is denied.", 3}}},
        {"hold rename done, answered 550", {R{V::Rename, "newreq.txt", 550, inUse, 1, true}}},
        {"hold rename and its list refused",
         {R{V::Rename, "newreq.txt", 550, inUse, 1}, R{V::List, "", 421, "Too many connections", 1}}},
        // With no live file there, the new file is stored under the live name after the first refusal.
        {"live rename denied", {R{V::Rename, "newreq.swp", 550, "Access is denied.", 1}}},
        {"live rename done, reply lost", {R{V::Rename, "newreq.swp", 421, "Connection closed", 1, true}}},
        {"held file in use", {R{V::Get, "newreq.hld", 550, inUse, 2}}, false, false, true},
        {"delete denied", {R{V::Delete, "newreq.hld", 550, "Permission denied.", 3}}},
        {"delete done, answered 550", {R{V::Delete, "newreq.hld", 550, "Permission denied.", 1, true}}},
        {"live file in use", {R{V::Get, "newreq.txt", 550, inUse, 3}}},
        {"put over quota", {R{V::Send, "newreq.swp", 552, "Quota exceeded.", 4}}, true},
        {"an earlier held file in the way", {}, false, true},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.files.clear();
        server.refusals = c.refusals;
        server.noRenameOver = c.staleHeldFile;
        if (c.staleHeldFile) server.files["FM53749/newreq.hld"] = "Taken before\r\n";
        for (const char* f : {"reqclear.snf", "reqget.snf"}) QFile::remove(home.filePath(QString::fromLatin1(f)));
        takenByBoth(w, takenRequests());
        if (c.staleHeldFile) {
            // The state records the held file that round drained.
            ReqExchangeState s = *station::ParseReqState(fileBytes(QStringLiteral("reqstate.snf")));
            s.doneHeld = 14;
            s.doneHash = QCryptographicHash::hash("Taken before\r\n", QCryptographicHash::Sha1).toHex();
            writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
            w.requests().restartExchange();
        }
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        MainStandIn main;
        main.line = 250;
        Listener listener{server};
        QStringList& posted = listener.posted;
        const int& refusedPosts = listener.refused;
        int missingAfterPass = 0;
        bool takenWhilePutRefused = false;
        const auto post = [&](int n) { listener.post(n); };
        const auto checkedPass = [&] {
            const int before = recorded();
            const qsizetype items = local().size();
            pass(w);
            if (before == req_phase::Put && recorded() == req_phase::Put && local().size() > items)
                takenWhilePutRefused = true;
            if (!server.has("newreq.txt")) ++missingAfterPass;
        };
        for (int round = 0; round < 20; ++round) {
            post(round < 4 ? 3 : 1);
            checkedPass();
            checkedPass();
            post(1);
            main.check(home.path());
        }
        for (int i = 0; i < 8; ++i) {
            checkedPass();
            main.check(home.path());
        }
        QStringList got = main.requests();
        if (c.newFileFirst) {
            std::sort(got.begin(), got.end());
            std::sort(posted.begin(), posted.end());
        }
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), posted.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(main.resets, 1);
        EXPECT_EQ(refusedPosts, 0);
        EXPECT_EQ(missingAfterPass, 0);
        EXPECT_EQ(takenWhilePutRefused, c.takesWhilePutRefused);
        for (const R& r : server.refusals) EXPECT_EQ(r.times, 0) << r.name;  // each refusal was met
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_EQ(recorded(), req_phase::Idle);
    }
}

// A hold rename the host carried out whose reply never came (a time-out, a
// dropped connection, a stop in that window), on hosts where nothing proves a
// name absent: the file under the held name is found to be the live file by
// its bytes and the swap goes on. No empty live file is held over it, no held
// file is deleted as an earlier one: every post is taken once, the log says
// what happened, and the round ends.
TEST_F(ExchangeTest, AHoldWhoseReplyWasLostIsProvenByContentAndLosesNoPost) {
    using V = TransferVerb;
    using R = StandInServer::Refusal;
    struct Host {
        const char* name;
        long sizeCode;
        bool noRenameOver;
    };
    struct Loss {
        const char* name;
        long code;  // 0: the station manager stopped while the reply was on its way
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Host& h : {Host{"no lists, no SIZE", 502, false}, Host{"no list right", 550, false},
                          Host{"no lists, no SIZE, no rename over a file", 502, true}}) {
        for (const Loss& loss : {Loss{"timed out", 28}, Loss{"connection dropped", 421}, Loss{"stopped", 0}}) {
            SCOPED_TRACE(std::string(h.name) + ", " + loss.name);
            server.files.clear();
            server.listCode = 550;
            server.sizeCode = h.sizeCode;
            server.noRenameOver = h.noRenameOver;
            for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf"})
                QFile::remove(home.filePath(QString::fromLatin1(f)));
            takenByBoth(w, takenRequests(), QStringLiteral("FM53749/"));
            loggedIn();
            st.Req_Mode = 0;
            st.Req_Seen = 0;
            // The hold rename done on the server, its reply lost (or never
            // seen: the station manager stopped meanwhile).
            server.refusals = {R{V::Rename, "newreq.txt", loss.code, "", 1, true}};
            bool stopDue = false;
            int stops = 0;
            server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
                if (loss.code != 0 || stops > 0 || stopDue || r.verb != V::Rename ||
                    r.renameTo != QLatin1String("newreq.hld"))
                    return std::nullopt;
                stopDue = true;
                server.refusals.front().times = 0;
                server.serve(r);
                SimTransferStep hung;
                hung.holdMs = -1;
                return hung;
            };
            MainStandIn main;
            main.line = 250;
            Listener listener{server};
            testing::LogCapture log;
            const auto cycle = [&] { cycleWithStop(w, stopDue, stops); };
            for (int round = 0; round < 24; ++round) {
                // Quiet between "need" and the round's start, then posts around each step.
                if (round < 3 || round > 6) listener.post(2);
                cycle();
                cycle();
                main.check(home.path());
            }
            for (int i = 0; i < 6; ++i) {
                cycle();
                main.check(home.path());
            }
            QStringList got = main.requests(), want = listener.posted;
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
            EXPECT_EQ(server.refusals.front().times, 0);
            EXPECT_EQ(stops, loss.code == 0 ? 1 : 0);
            EXPECT_EQ(main.resets, 1);
            EXPECT_EQ(recorded(), req_phase::Idle);
            EXPECT_FALSE(server.has("newreq.hld"));
            EXPECT_FALSE(server.has("newreq.swp"));
            EXPECT_EQ(log.containing(QStringLiteral("the hold rename's reply was lost")).size(), 1)
                << log.lines().join(QLatin1Char('\n')).toStdString();
            server.intercept = nullptr;
        }
    }
}

// A file already under the held name when a reset round's swap starts (left
// there by someone, or by a round that never ended), on a host that replaces
// a file on rename: it is found out before the first hold rename, its 50
// posts taken once and then it is deleted; a stop after its take and before
// its delete takes nothing twice; on hosts that answer neither lists nor
// sizes too. Its first lines that both programs took are taken again where
// other lines follow them in newreq.snf (nothing proves them taken).
TEST_F(ExchangeTest, AFileUnderTheHeldNameWhenASwapStartsIsTakenOnceBeforeTheHold) {
    const struct Case {
        const char* name;
        bool stopBeforeDelete;
        long listCode;
        long sizeCode;
        bool takenBefore = false;  // it begins with 50 lines both programs took, followed by others in newreq.snf
    } cases[] = {
        {"a host that replaces on rename", false, 0, 0},
        {"a stop after its take, before its delete", true, 0, 0},
        {"no lists, no SIZE", false, 550, 502},
        {"no lists, no SIZE, a stop before its delete", true, 550, 502},
        {"its first lines taken before", false, 0, 0, true},
        {"its first lines taken before, a stop before its delete", true, 0, 0, true},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.files.clear();
        server.refusals.clear();
        server.listCode = c.listCode;
        server.sizeCode = c.sizeCode;
        for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
        takenByBoth(w, takenRequests(), QStringLiteral("FM53749/"));
        loggedIn();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        QByteArray left;
        QStringList leftPosts;
        if (c.takenBefore)
            for (int i = 200; i < 250; ++i) left += "Old " + QByteArray::number(i) + "\r\n";
        for (int i = 1; i <= 50; ++i) {
            left += "Left " + QByteArray::number(i) + "\r\n";
            leftPosts << QStringLiteral("Left ") + QString::number(i);
        }
        server.files["FM53749/newreq.hld"] = left;
        // The stop: the first delete of the held name never ends (nor is it carried out).
        bool stopDue = false;
        int stops = 0;
        server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
            if (!c.stopBeforeDelete || stops > 0 || stopDue || r.verb != TransferVerb::Delete ||
                !r.remotePath.endsWith(QLatin1String("newreq.hld")))
                return std::nullopt;
            stopDue = true;
            SimTransferStep hung;
            hung.holdMs = -1;
            return hung;
        };
        MainStandIn main;
        main.line = 250;
        Listener listener{server};
        const auto cycle = [&] { cycleWithStop(w, stopDue, stops); };
        for (int round = 0; round < 24; ++round) {
            // Posts that start the round, quiet until it starts, then posts around its steps.
            if (round < 3 || round > 6) listener.post(2);
            cycle();
            cycle();
            main.check(home.path());
        }
        for (int i = 0; i < 6; ++i) {
            cycle();
            main.check(home.path());
        }
        QStringList got = main.requests(), want = listener.posted + leftPosts;
        // Its first lines taken before stand in newreq.snf before the live file's: they do not end it, so
        // nothing proves them taken, and they are taken again.
        if (c.takenBefore)
            for (int i = 200; i < 250; ++i) want << QStringLiteral("Old ") + QString::number(i);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(stops, c.stopBeforeDelete ? 1 : 0);
        EXPECT_EQ(main.resets, 1);
        EXPECT_EQ(recorded(), req_phase::Idle);
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        server.intercept = nullptr;
    }
}

// A stop in a swap's drain or delete, and reqstate.snf lost after it (a
// clean-up, a damaged disk): the start takes the live file, finds the held
// file beside it and drains it by adoption, so its lines taken before the
// hold are not taken again and those held after the last take are taken in
// the first passes, not at the next swap. The main program takes every post
// once, in a reset round too.
TEST_F(ExchangeTest, AStopInTheDrainOrTheDeleteWithTheStateFileLostTakesEachPostOnceAndSoon) {
    const struct Case {
        const char* name;
        TransferVerb stopAt;  // the held file's fetch or its delete never ends
        bool reset;           // a reset round's swap, else a complete web update's
    } cases[] = {
        {"a web update stopped in the drain", TransferVerb::Get, false},
        {"a web update stopped in the delete", TransferVerb::Delete, false},
        {"a reset round stopped in the drain", TransferVerb::Get, true},
        {"a reset round stopped in the delete", TransferVerb::Delete, true},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caseOfItsOwn();
        // A reset round begins past 255 items; an update's swap well before.
        const QByteArray before = c.reset ? takenRequests() : QByteArray("None\r\nOld 1\r\nOld 2\r\n");
        takenByBoth(w, before, QStringLiteral("FM53749/"));
        writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");  // no complete update at the start
        loggedIn();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        bool stopDue = false;
        int stops = 0;
        MainStandIn main;
        main.line = itemsOf(before).size();
        Listener listener{server};
        server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
            // Posts that come after the last take, held with the live file.
            if (r.verb == TransferVerb::Rename && r.renameTo == QLatin1String("newreq.hld")) listener.post(4);
            if (stops > 0 || stopDue || r.verb != c.stopAt || !r.remotePath.endsWith(QLatin1String("newreq.hld")))
                return std::nullopt;
            stopDue = true;
            SimTransferStep hung;
            hung.holdMs = -1;
            return hung;
        };
        std::ptrdiff_t restartAt = -1;  // the requests sent before the start without the state file
        int cyclesToGone = -1;          // cycles from that start until the held file was deleted
        int cyclesSince = 0;
        int putsBeforeGone = 0;  // new files sent from that start until then
        const auto cycle = [&] {
            const int stopsBefore = stops;
            cycleWithStop(w, stopDue, stops);
            if (stops != stopsBefore) {
                QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
                restartAt = static_cast<std::ptrdiff_t>(sim->requests.size());
                return;
            }
            if (restartAt < 0 || cyclesToGone >= 0) return;
            ++cyclesSince;
            if (server.has("newreq.hld")) return;
            cyclesToGone = cyclesSince;
            for (auto i = static_cast<std::size_t>(restartAt); i < sim->requests.size(); ++i)
                if (sim->requests[i].verb == TransferVerb::Send &&
                    sim->requests[i].remotePath.endsWith(QLatin1String("newreq.swp")))
                    ++putsBeforeGone;
        };
        for (int round = 0; round < 24; ++round) {
            if (!c.reset && round == 3) {
                writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
                ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
            }
            // Posts taken before the hold and posts held after the last take.
            if (!c.reset || round < 3 || round > 6) listener.post(3);
            cycle();
            cycle();
            main.check(home.path());
        }
        for (int i = 0; i < 6; ++i) {
            cycle();
            main.check(home.path());
        }
        QStringList got = main.requests(), want = listener.posted;
        for (const QString& t : itemsOf(before))
            if (t != QLatin1String("None")) want.removeOne(t);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(stops, 1);
        EXPECT_GE(cyclesToGone, 1);
        EXPECT_LE(cyclesToGone, 3);
        EXPECT_EQ(putsBeforeGone, 0);
        if (c.reset) {
            EXPECT_GE(main.resets, 1);
        }
        expectSwapEndedAndNoPostRefused(listener);
        server.intercept = nullptr;
    }
}

// A file under the held name taken with nothing recorded of what was taken
// of it, where listeners post the same titles over and over, so that its
// first lines stand earlier in newreq.snf too: at the drain of a swap the
// start takes up (a stop in the drain, or between the renames, the state
// file lost; the drain's first fetch refused "in use", so the new live file
// is taken before it) and at the hold of a complete update (a file found
// there). Only a run of its lines that ends newreq.snf counts as taken: no
// post is lost, and none is taken more than twice.
TEST_F(ExchangeTest, AHeldFileTakenWithoutARecordLosesNoPostWhereTitlesRepeat) {
    const auto lines = [](const char* line, int n) {
        QByteArray out;
        for (int i = 0; i < n; ++i) out += line;
        return out;
    };
    const struct Pattern {
        const char* name;
        QByteArray earlier;  // newreq.snf before the held file's lines: an earlier file's
        QByteArray held;
        int taken;  // of the held file's first lines, those taken before the stop
    } patterns[] = {
        {"one title over and over", "None\r\n" + lines("Song A\r\n", 60), "None\r\n" + lines("Song A\r\n", 50), 11},
        {"a fan's three repeats, the same start earlier", "None\r\nAlpha\r\nBeta\r\nFan\r\nFan\r\nFan\r\nGamma\r\n",
         "None\r\nAlpha\r\nBeta\r\nFan\r\nFan\r\nFan\r\n", 3},
        {"None Q X Y X Y standing earlier", "None\r\nQ\r\nX\r\nY\r\nX\r\nY\r\nZ\r\n",
         "None\r\nQ\r\nX\r\nY\r\nX\r\nY\r\n", 4},
    };
    enum class Path { RestartDrain, TakeUp, SwapLook };
    const struct {
        const char* name;
        Path path;
    } paths[] = {
        {"a stop in the drain", Path::RestartDrain},
        {"a stop between the renames", Path::TakeUp},
        {"a file under the held name at a complete update's hold", Path::SwapLook},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    const QByteArray newLive = "None\r\nNew 1\r\nNew 2\r\n";
    for (const auto& path : paths) {
        for (const Pattern& p : patterns) {
            SCOPED_TRACE(std::string(path.name) + ", " + p.name);
            caseOfItsOwn();
            QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
            QByteArray takenOfHeld;
            for (const QByteArray& line : p.held.split('\n').mid(0, p.taken)) takenOfHeld += line + "\n";
            QByteArray snf = p.earlier + takenOfHeld;
            // The live file: none between the renames (the new file beside the held one), else posts after its "None".
            const QByteArray live = path.path == Path::TakeUp ? QByteArray() : newLive;
            server.files["FM53749/newreq.hld"] = p.held;
            if (path.path == Path::TakeUp) server.files["FM53749/newreq.swp"] = "None\r\n";
            else server.live() = live;
            if (path.path == Path::SwapLook) {
                // The live file taken whole since.
                snf += live;
                ReqExchangeState s;
                s.taken = live.size();
                s.takenHash = QCryptographicHash::hash(live, QCryptographicHash::Sha1).toHex();
                s.folder = QStringLiteral("FM53749/");
                writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
            } else {
                // The new file of the web update's swap the stop cut short.
                writeFile(QStringLiteral("requpd.snf"), "None\r\n");
                server.refusals = {{TransferVerb::Get, "newreq.hld", 550,
                                    "The process cannot access the file because it is being used by another process."}};
            }
            writeFile(QStringLiteral("newreq.snf"), snf);
            w.requests().restartExchange();
            st.Req_Mode = 0;
            if (path.path == Path::SwapLook) {
                writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
                ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
            }
            for (int i = 0; i < 12 && (server.has("newreq.hld") || recorded() != req_phase::Idle); ++i) pass(w);
            EXPECT_FALSE(server.has("newreq.hld"));
            EXPECT_EQ(recorded(), req_phase::Idle);
            // Every post of the files stands in newreq.snf, those taken before the stop at most twice.
            std::map<QString, int> posts, twice, got;
            for (const QString& t : itemsOf(p.earlier + p.held + live)) ++posts[t];
            for (const QString& t : itemsOf(takenOfHeld)) ++twice[t];
            for (const QString& t : local()) ++got[t];
            for (const auto& [t, n] : posts) {
                if (t == QLatin1String("None")) continue;
                EXPECT_GE(got[t], n) << t.toStdString() << " lost";
                EXPECT_LE(got[t], n + twice[t]) << t.toStdString();
            }
        }
    }
}

// A stop with reqstate.snf lost where what was taken of the held file is
// not one run that ends newreq.snf: lines of the new live file were taken
// while the drain or the delete was still due (a try refused "in use"), or a
// held file drained by parts has its adoption cut by a second stop (the
// state file kept, or lost again). Started again, the exchange goes on
// through a complete web update and a reset round: every post is taken
// once (where listeners repeat a few titles: none lost), and the held file
// is gone within a few cycles of the last start. Where the delete was
// carried out before the stop, nothing on the server shows where the new
// file's lines stand in newreq.snf: those taken before the stop may be taken
// again, and no post is lost.
TEST_F(ExchangeTest, AStopWithTheStateFileLostAfterTheNewFileWasTakenOrInAnAdoptionByPartsTakesEachPostOnce) {
    using V = TransferVerb;
    // What the server does at the nth request (counted from the case's start) of a verb on a name.
    struct Event {
        V verb;
        const char* name;
        int nth;
        bool stop;              // a stop (the transfer never ends), else a refusal "in use"
        bool stateLost = true;  // the stop loses reqstate.snf
        bool workDone = false;  // the server carried the stopped transfer out
    };
    struct Case {
        const char* name;
        bool reset;  // a reset round's swap, else a complete web update's
        std::vector<Event> events;
        bool byParts = false;        // a fetch cap that drains the held file by parts
        bool newLinesTwice = false;  // the new file's lines taken before the stop may be taken again
        int titles = 0;              // the listeners request this many titles over and over (0: all differ)
    };
    const Event drainRefused{V::Get, "newreq.hld", 1, false};
    const Event stopInDelete{V::Delete, "newreq.hld", 1, true};
    const Case cases[] = {
        {"a reset round: the new file taken before the drain, a stop in the delete",
         true,
         {drainRefused, stopInDelete}},
        {"a web update: the new file taken before the drain, a stop in the delete",
         false,
         {drainRefused, stopInDelete}},
        {"a reset round: the new file taken before the drain, a stop in the drain's next try",
         true,
         {drainRefused, {V::Get, "newreq.hld", 2, true}}},
        {"a web update: the live file taken after the drain, a stop in the delete",
         false,
         {{V::Delete, "newreq.hld", 1, false}, {V::Delete, "newreq.hld", 2, true}}},
        // Posts of a few titles over and over: the held file's lines and the new file's look alike.
        {"a reset round, eight titles: the new file taken before the drain, a stop in the delete",
         true,
         {drainRefused, stopInDelete},
         false,
         false,
         8},
        {"a web update, three titles: the new file taken before the drain, a stop in the delete",
         false,
         {drainRefused, stopInDelete},
         false,
         false,
         3},
        {"a web update, three titles: the live file taken after the drain, a stop in the delete",
         false,
         {{V::Delete, "newreq.hld", 1, false}, {V::Delete, "newreq.hld", 2, true}},
         false,
         false,
         3},
        // The new live file taken before the drain's adoption (by its own, which counts none of its lines).
        {"a reset round: a stop in the drain, the held file's fetch refused twice after the start",
         true,
         {{V::Get, "newreq.hld", 1, true}, {V::Get, "newreq.hld", 2, false}, {V::Get, "newreq.hld", 3, false}},
         false,
         true},
        {"a web update: the new file taken before the drain, a stop in the delete that deleted",
         false,
         {drainRefused, {V::Delete, "newreq.hld", 1, true, true, true}},
         false,
         true},
        {"a reset round: by parts, stops in the drain and in its adoption, the state file lost both times",
         true,
         {{V::Get, "newreq.hld", 1, true}, {V::Get, "newreq.hld", 5, true}},
         true},
        {"a reset round: by parts, stops in the drain and in its adoption, the state file kept at the second",
         true,
         {{V::Get, "newreq.hld", 1, true}, {V::Get, "newreq.hld", 5, true, false}},
         true},
        {"a web update: by parts, stops in the drain and in its adoption, the state file kept at the second",
         false,
         {{V::Get, "newreq.hld", 1, true}, {V::Get, "newreq.hld", 12, true, false}},
         true},
        {"a web update: by parts, the new file taken before the drain, a stop in the delete",
         false,
         {drainRefused, stopInDelete},
         true},
        {"a reset round, eight titles: by parts, the new file taken before the drain, stops in the delete and in "
         "the adoption",
         true,
         {drainRefused, stopInDelete, {V::Get, "newreq.hld", 12, true, false}},
         true,
         false,
         8},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<SmallFetchCap> cap;
        if (c.byParts) cap.emplace();
        caseOfItsOwn();
        // A reset round begins past 255 items; an update's swap well before (a held file of many parts: after).
        const QByteArray before = c.reset || c.byParts ? takenRequests() : QByteArray("None\r\nOld 1\r\nOld 2\r\n");
        takenByBoth(w, before, QStringLiteral("FM53749/"));
        if (c.byParts) {
            // What was taken is known by its last bytes, as a take records it (a part reaches past them).
            ReqExchangeState s = *station::ParseReqState(fileBytes(QStringLiteral("reqstate.snf")));
            s.checkLen = 20;
            s.takenHash = QCryptographicHash::hash(before.right(20), QCryptographicHash::Sha1).toHex();
            writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
            w.requests().restartExchange();
        }
        writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
        loggedIn();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        bool stopDue = false, stateLost = false;
        int stops = 0;
        QStringList newAtStop;  // the new live file's lines when the first stop came
        int refusedSinceStart = 0;
        MainStandIn main;
        main.line = itemsOf(before).size();
        Listener listener{server};
        listener.titles = c.titles;
        std::map<std::pair<int, QString>, int> seen;  // requests of a verb on a name so far
        server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
            const QString name = r.remotePath.mid(r.remotePath.lastIndexOf(QLatin1Char('/')) + 1);
            const int nth = ++seen[{static_cast<int>(r.verb), name}];
            if (stops == 0 && !stopDue) {
                // Posts held with the live file, and posts to the new live file before the drain.
                if (r.verb == V::Rename && r.renameTo == QLatin1String("newreq.hld")) listener.post(4);
                if (r.verb == V::Get && name == QLatin1String("newreq.hld") && nth == 1) listener.post(3);
            }
            for (const Event& e : c.events) {
                if (e.verb != r.verb || name != QLatin1String(e.name) || e.nth != nth) continue;
                SimTransferStep step;
                if (e.stop) {
                    if (stops == 0) newAtStop = itemsOf(server.live());
                    if (e.workDone) server.serve(r);
                    stopDue = true;
                    stateLost = e.stateLost;
                    step.holdMs = -1;
                } else {
                    ++refusedSinceStart;
                    step.code = 550;
                    step.info = QStringLiteral(
                        "The process cannot access the file because it is being used by another process.");
                }
                return step;
            }
            return std::nullopt;
        };
        int sinceStart = -1, toGone = -1;  // cycles since the last start; to the held file's delete
        const auto cycle = [&] {
            const int stopsBefore = stops;
            cycleWithStop(w, stopDue, stops);
            if (stops != stopsBefore) {
                if (stateLost) QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
                sinceStart = 0;
                refusedSinceStart = 0;
                toGone = -1;
            } else if (sinceStart >= 0) {
                ++sinceStart;
                if (toGone < 0 && !server.has("newreq.hld")) toGone = sinceStart;
            }
        };
        const auto round = [&](int posts) {
            listener.post(posts);
            cycle();
            cycle();
            main.check(home.path());
        };
        // The swap under test and its stops.
        for (int i = 0; i < 14; ++i) {
            if (!c.reset && i == 3) {
                writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
                ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
            }
            round(c.reset && i >= 3 && i <= 6 ? 0 : 3);
        }
        EXPECT_EQ(stops, std::count_if(c.events.begin(), c.events.end(), [](const Event& e) { return e.stop; }));
        EXPECT_GE(toGone, 1);
        // Parts of 100 bytes go 16 a pass; a refused fetch waits for the next pass, and a take goes before it.
        // By parts, a next part whose titles stand before it in newreq.snf (titles asked again) undoes the
        // adoption: the held file is taken again from its start, one pass more.
        EXPECT_LE(toGone, (c.byParts ? 6 : 3) + 4 * refusedSinceStart);
        // Then a complete web update, and a reset round: past 255 items, a pause for it, posts again.
        writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
        ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
        const int resetsBefore = main.resets;
        for (int i = 0; i < 25; ++i) round(12);
        for (int i = 0; i < 6; ++i) round(0);
        for (int i = 0; i < 4; ++i) round(2);
        for (int i = 0; i < 4; ++i) round(0);
        QStringList twice = main.requests(), lost = listener.posted;
        for (const QString& t : listener.posted) twice.removeOne(t);
        for (const QString& t : main.requests()) lost.removeOne(t);
        if (c.newLinesTwice)
            for (const QString& t : newAtStop) twice.removeAll(t);
        // Titles over and over: the lines after the last post standing once
        // in newreq.snf could as well be an earlier file's, so they may be
        // taken twice (never lost).
        if (c.titles == 0) {
            EXPECT_EQ(twice.join(QLatin1Char('|')).toStdString(), "") << twice.size() << " taken twice";
        }
        EXPECT_EQ(lost.join(QLatin1Char('|')).toStdString(), "") << lost.size() << " lost";
        EXPECT_GE(main.resets, resetsBefore + 1);
        expectSwapEndedAndNoPostRefused(listener);
        server.intercept = nullptr;
    }
}

// The held file a round drained, back under the held name at the next swap
// (a restored backup, a delete the host did not carry out), is known by the
// digest of its whole content and deleted without a take; another file of
// the same size that ends in the same bytes holds other posts and is taken.
TEST_F(ExchangeTest, TheDrainedFileIsKnownByItsWholeContentNotByItsSizeAndTail) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    const QByteArray drainedFile = takenRequests();
    QByteArray other = drainedFile;
    for (int i = 1; i <= 20; ++i)
        other.replace("\nOld " + QByteArray::number(i) + "\r\n", "\nNew " + QByteArray::number(i) + "\r\n");
    ASSERT_EQ(other.size(), drainedFile.size());
    ASSERT_EQ(other.right(1000), drainedFile.right(1000));
    ASSERT_NE(other, drainedFile);
    const struct Case {
        const char* name;
        QByteArray file;
        int taken;  // its lines taken at the swap
    } cases[] = {{"the drained file", drainedFile, 0}, {"another file of its size and last bytes", other, 250}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.files.clear();
        for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf", "requpd.snf"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
        takenByBoth(w, drainedFile, QStringLiteral("FM53749/"));
        // A reset round drains it...
        writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
        st.Req_Seen = 250;
        st.Req_Mode = 1;
        for (int i = 0; i < 8 && recorded() != req_phase::Cleared; ++i) pass(w);
        ASSERT_EQ(recorded(), req_phase::Cleared);
        ASSERT_FALSE(server.has("newreq.hld"));
        // ... and the main program starts afresh.
        writeFile(QStringLiteral("newreq.snf"), "None\r\n");
        QFile::remove(home.filePath(QStringLiteral("reqclear.snf")));
        pass(w);
        ASSERT_EQ(recorded(), req_phase::Idle);
        // The file under the held name when a complete web update's swap starts.
        server.files["FM53749/newreq.hld"] = c.file;
        writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
        ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
        for (int i = 0; i < 6; ++i) pass(w);
        EXPECT_EQ(recorded(), req_phase::Idle);
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        // The fresh start's "None", the file's lines when they are others, the update's "None".
        const QStringList items = local();
        EXPECT_EQ(items.size(), 2 + c.taken) << items.join('|').toStdString();
        EXPECT_EQ(items.filter(QStringLiteral("New ")).size(), c.taken ? 20 : 0);
    }
}

// A complete web update's swap right after a reset round, with nothing taken
// yet of the live file, on a host where nothing proves a name absent (no
// lists, no SIZE): the hold rename's reply is lost, or the station manager
// stops while it is on its way. The file under the held name is known as the
// live one by the bytes the last swap put there, so the live rename follows
// at once: the request file is back in the same pass (after a stop, the first
// after the start's login), and the live file's posts are taken once.
TEST_F(ExchangeTest, AHoldWhoseReplyWasLostWithNothingTakenKnowsTheLiveFileByWhatTheLastSwapPut) {
    using V = TransferVerb;
    using R = StandInServer::Refusal;
    struct Loss {
        const char* name;
        long code;  // 0: the station manager stopped while the reply was on its way
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Loss& loss : {Loss{"timed out", 28}, Loss{"connection dropped", 421}, Loss{"stopped", 0}}) {
        SCOPED_TRACE(loss.name);
        server.files.clear();
        server.listCode = 550;
        server.sizeCode = 502;
        for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf", "requpd.snf"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
        // After a reset round: the main program's fresh start, the round's blank file live with two posts.
        server.live() = "None\r\nP 1\r\nP 2\r\n";
        writeFile(QStringLiteral("newreq.snf"), "None\r\n");
        ReqExchangeState s;
        s.fresh = true;
        s.folder = QStringLiteral("FM53749/");
        s.putLen = 6;
        s.putHash = QCryptographicHash::hash("None\r\n", QCryptographicHash::Sha1).toHex();
        writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
        w.requests().restartExchange();
        loggedIn();
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
        ASSERT_TRUE(w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
        server.refusals = {R{V::Rename, "newreq.txt", loss.code, "", 1, true}};
        bool stopped = false;
        server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
            if (loss.code != 0 || stopped || r.verb != V::Rename || r.renameTo != QLatin1String("newreq.hld"))
                return std::nullopt;
            stopped = true;
            server.refusals.front().times = 0;
            server.serve(r);
            SimTransferStep hung;
            hung.holdMs = -1;
            return hung;
        };
        testing::LogCapture log;
        // The pass's transfers that follow one another, run to their end.
        const auto passToItsEnd = [&] {
            pass(w);
            scheduler.runUntil([&] { return !w.transfer().busy(); }, 10000);
        };
        passToItsEnd();  // the put, the look under the held name, the hold: its reply lost
        ASSERT_EQ(server.refusals.front().times, 0);
        if (stopped) {
            startedAgain(w);
            ScriptedDialogs boxes;  // a start asks nothing: the stored answer holds
            w.Web_Check();          // the login
            scheduler.runFor(1000);
            passToItsEnd();
        }
        EXPECT_TRUE(server.has("newreq.txt"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_EQ(log.containing(QStringLiteral("the hold rename's reply was lost")).size(), 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        MainStandIn main;
        Listener listener{server};
        for (int i = 0; i < 4; ++i) {
            listener.post(1);
            pass(w);
            main.check(home.path());
        }
        QStringList want = {QStringLiteral("P 1"), QStringLiteral("P 2")};
        want += listener.posted;
        EXPECT_EQ(main.requests().join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(recorded(), req_phase::Idle);
        EXPECT_FALSE(server.has("newreq.hld"));
        server.intercept = nullptr;
    }
}

// A held file shorter than what was taken from it (one replaced meanwhile):
// the drain's part from the taken offset is refused, the take of the new live
// file between the tries keeps its own place, and the held file is taken
// from its start: the swap ends.
TEST_F(ExchangeTest, AHeldFileShorterThanWhatWasTakenIsTakenFromItsStartAndTheSwapEnds) {
    // A cap below the taken count: the drain fetches from the taken offset, not the whole held file.
    SmallFetchCap cap;
    frmStationMgr& w = window();
    const QByteArray taken = takenRequests();
    server.files.clear();
    server.files["FM53749/newreq.hld"] = "None\r\nReplaced\r\n";
    server.live() = "None\r\nNew 1\r\n";
    writeFile(QStringLiteral("newreq.snf"), taken);
    ReqExchangeState s;
    s.phase = req_phase::Drain;
    s.taken = taken.size();
    s.takenHash = QCryptographicHash::hash(taken.right(100), QCryptographicHash::Sha1).toHex();
    s.checkLen = 100;
    s.folder = QStringLiteral("FM53749/");
    writeFile(QStringLiteral("reqstate.snf"), station::FormatReqState(s));
    w.requests().restartExchange();
    loggedIn();
    for (int i = 0; i < 8 && recorded() != req_phase::Drained; ++i) {
        server.live() += "New " + QByteArray::number(i + 2) + "\r\n";
        pass(w);
    }
    EXPECT_EQ(recorded(), req_phase::Drained);
    EXPECT_FALSE(server.has("newreq.hld"));
    const QStringList after = local().mid(250);
    EXPECT_TRUE(after.contains(QStringLiteral("Replaced"))) << after.join('|').toStdString();
    // The new live file's lines, each once.
    QStringList news = after.filter(QStringLiteral("New "));
    const qsizetype n = news.size();
    news.removeDuplicates();
    EXPECT_EQ(news.size(), n);
    EXPECT_TRUE(news.contains(QStringLiteral("New 1")));
}

// A take still running when the round's swap starts ends without moving the
// swap: its put is still due, and the live file is never renamed away
// before the new file is there.
TEST_F(ExchangeTest, ATakeEndingAfterTheSwapStartedDoesNotStandForItsPut) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    server.live() = "None\r\nA\r\n";
    writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
    writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
    st.Req_Seen = 2;
    w.requests().Get_Request();  // a take, still running
    ASSERT_TRUE(w.transfer().busy());
    w.requests().req_line_cnt();  // the round's swap starts meanwhile
    ASSERT_EQ(recorded(), req_phase::Put);
    st.Req_Mode = 3;  // as the pass that started it leaves it
    scheduler.runFor(1000);
    EXPECT_EQ(recorded(), req_phase::Put);
    for (int i = 0; i < 8 && recorded() != req_phase::Drained; ++i) pass(w);
    EXPECT_EQ(recorded(), req_phase::Drained);
    EXPECT_EQ(server.live(), QByteArray("None\r\n"));
    EXPECT_FALSE(server.has("newreq.hld"));
    EXPECT_FALSE(server.has("newreq.swp"));
}

// A stop between the swap's two renames leaves the server without its
// request file: the next start finishes the swap at its first web cycle,
// before any status page, and while the live rename is refused the window
// closes only once it went through.
TEST_F(ExchangeTest, AStartBetweenTheTwoRenamesFinishesTheSwapFirstAndTheCloseWaitsForIt) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    const auto stoppedBetweenRenames = [&] {
        stopBetweenRenames();
        w.requests().restartExchange();
        st.Req_Mode = 0;
    };
    // The start's first web cycle.
    stoppedBetweenRenames();
    w.Web_Check();
    scheduler.runFor(1000);
    EXPECT_EQ(server.live(), QByteArray("None\r\n"));
    EXPECT_FALSE(server.has("newreq.swp"));

    // The live rename refused, and the store under the live name too: the close waits for it.
    stoppedBetweenRenames();
    server.refusals = {{TransferVerb::Rename, "newreq.swp", 550, "Access is denied.", 1000},
                       {TransferVerb::Append, "newreq.txt", 553, "Could not create file.", 1000}};
    w.Web_Check();
    scheduler.runFor(1000);
    ASSERT_FALSE(server.has("newreq.txt"));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "PLEASE WAIT - Update in progress");
        w.cmdClose_Click();
    }
    EXPECT_TRUE(st.Close_Req);
    w.Timer1.fire();
    EXPECT_EQ(end.calls, 0);
    server.refusals.clear();
    pass(w);
    EXPECT_TRUE(server.has("newreq.txt"));
    w.Timer1.fire();
    EXPECT_EQ(end.calls, 1);
}

// A stop between the swap's two renames, and a start with the player files
// due: on a host where each transfer takes a few seconds, the chain's sends
// hold the transfer control whenever a web cycle has just started one. With
// the main tick running the web cycle, the live rename still reaches the
// server within a minute of the start (the first request pass after the
// login, a web cycle every 27 s), and the player files still all go.
TEST_F(ExchangeTest, AStartBetweenTheRenamesPutsTheRequestFileBackWithinAMinuteWhileThePlayerFilesGo) {
    constexpr long long kTransferMs = 4000;  // a login, the command and its reply
    const struct Case {
        const char* name;
        bool published;         // station\fload274.txt: a complete update went before
        const char* autoStart;  // the automatic broadcast choice ("4": 3rd Party)
        bool playerFilesAsked;  // the broadcaster asked for the player files before the first cycle
    } cases[] = {
        {"the broadcaster's player files", true, "0", true},
        {"the first complete update due as well", false, "0", true},
        {"the automatic start's web update and its player files", true, "4", false},
    };
    // The tick runs its own web cycle here.
    station::ScopedMainTickHooks ownCycle{{{}, [] {}, [] {}, [] {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        station::resetState();
        state().Stn_Id = QStringLiteral("FM53749");
        accounts({QStringLiteral("a.example"), QStringLiteral("ua"), QStringLiteral("pa")},
                 {QStringLiteral("b.example"), QStringLiteral("ub"), QStringLiteral("pb")});
        ASSERT_TRUE(stationDb().executeNative(
            QStringLiteral("UPDATE \"Transfer\" SET \"WebConnect\" = 1, \"StartProgName\" = '%1'").arg(c.autoStart)));
        for (const char* f : {"reqget.snf", "reqlive.snf", "requpd.snf", "reqclear.snf", "station/fload274.txt"})
            QFile::remove(home.filePath(QLatin1String(f)));
        updateFiles();
        if (c.published) writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
        writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                       "http://home.example/", "No", "http://outside.example/"}));
        stopBetweenRenames(QStringLiteral("FM53749/"));

        ScriptedDialogs none;
        frmStationMgr& w = load();
        sim->serve = [this](const TransferRequest& r) {
            SimTransferStep step = server(r);
            if (step.holdMs >= 0) step.holdMs = kTransferMs;
            return step;
        };
        if (c.playerFilesAsked) state().Pl_Step = station::SnvstState::kPlDue;
        const long long start = scheduler.nowMs();
        const bool back = scheduler.runUntil([&] { return server.has("newreq.txt"); }, 60 * 1000);
        EXPECT_TRUE(back) << "no request file " << (scheduler.nowMs() - start) / 1000 << " s after the start\n"
                          << requests().join('\n').toStdString();
        // The player files were in play: they all go.
        const auto sent = [&] {
            for (const char* f :
                 {"FM53749/snvmain.asx", "../sgraph/FM53749.snv", "FM53749/snvmain.m3u", "FM53749/snvmain.ram"})
                if (!server.files.count(QLatin1String(f))) return false;
            return true;
        };
        EXPECT_TRUE(scheduler.runUntil(sent, 10 * 60 * 1000)) << requests().join('\n').toStdString();
        EXPECT_EQ(server.live(), QByteArray("None\r\n"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_TRUE(w.Timer1.Enabled());
        none.verifyDone();
    }
}

// A stop between the swap's two renames, and the exchange's state file lost
// with it (a damaged disk, a clean-up): the start's first take finds no
// request file, looks for the swap and takes it up where it stands, a reset
// round's or a web update's, also where the folder's list is refused or the
// new file is gone. With the main tick running the web cycle the request
// file is back within a minute of the start; the held file's posts that
// newreq.snf already holds are not taken again (adopted), the others are
// taken once, and the round or the update ends.
TEST_F(ExchangeTest, AStartWithoutItsStateFileTakesUpASwapLeftBetweenTheRenames) {
    constexpr long long kTransferMs = 2000;
    const struct Case {
        const char* name;
        bool swpThere;     // newreq.swp still on the server
        const char* word;  // reqclear.snf ("" none): a reset round's swap when the main program asked for one
        long listCode;
        long sizeCode = 0;
    } cases[] = {
        {"a reset round between the renames", true, "need", 0},
        {"a web update between the renames", true, "", 0},
        {"the new file gone", false, "need", 0},
        {"lists refused", true, "need", 550},
        // Nothing proves newreq.txt absent: an empty append makes it.
        {"no lists, no sizes, a reset round", true, "need", 550, 502},
        {"no lists, no sizes, a web update", true, "", 550, 502},
    };
    station::ScopedMainTickHooks ownCycle{{{}, [] {}, [] {}, [] {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        station::resetState();
        state().Stn_Id = QStringLiteral("FM53749");
        accounts({QStringLiteral("a.example"), QStringLiteral("ua"), QStringLiteral("pa")},
                 {QStringLiteral("b.example"), QStringLiteral("ub"), QStringLiteral("pb")});
        ASSERT_TRUE(stationDb().executeNative(
            QStringLiteral("UPDATE \"Transfer\" SET \"WebConnect\" = 1, \"StartProgName\" = '0'")));
        for (const char* f :
             {"reqget.snf", "reqlive.snf", "requpd.snf", "reqclear.snf", "blankreq.snf", "reqstate.snf"})
            QFile::remove(home.filePath(QLatin1String(f)));
        updateFiles();
        writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
        // Both programs took 253 items of the held file; three more were posted before it was held.
        QByteArray held = takenRequests();
        for (int i = 250; i < 253; ++i) held += "Old " + QByteArray::number(i) + "\r\n";
        writeFile(QStringLiteral("newreq.snf"), held);
        held += "Held 1\r\nHeld 2\r\nHeld 3\r\n";
        server.files.clear();
        server.refusals.clear();
        server.listCode = c.listCode;
        server.sizeCode = c.sizeCode;
        server.files["FM53749/newreq.hld"] = held;
        if (c.swpThere) server.files["FM53749/newreq.swp"] = "None\r\n";
        if (*c.word) writeFile(QStringLiteral("reqclear.snf"), QByteArray(c.word) + "\r\n");
        // The new file the swap was putting.
        writeFile(*c.word ? QStringLiteral("blankreq.snf") : QStringLiteral("requpd.snf"), "None\r\n");

        frmStationMgr& w = load();
        sim->serve = [this](const TransferRequest& r) {
            SimTransferStep step = server(r);
            if (step.holdMs >= 0) step.holdMs = kTransferMs;
            return step;
        };
        const long long start = scheduler.nowMs();
        const bool back = scheduler.runUntil([&] { return server.has("newreq.txt"); }, 60 * 1000);
        EXPECT_TRUE(back) << "no request file " << (scheduler.nowMs() - start) / 1000 << " s after the start\n"
                          << requests().join('\n').toStdString();
        // The station at its pace: a song a minute, the main program's intake every 70 s, a listener posting.
        MainStandIn main;
        main.line = 253;
        Listener listener{server};
        for (int second = 1; second <= 20 * 60; ++second) {
            scheduler.runFor(1000);
            if (second % 60 == 0) writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
            if (second % 20 == 0 && second <= 8 * 60) listener.post(1);
            if (second % 70 == 0) main.check(home.path());
        }
        QStringList got = main.requests(), want = listener.posted;
        want << "Held 1"
             << "Held 2"
             << "Held 3";
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        if (*c.word) {
            EXPECT_GE(main.resets, 1);
        }
        EXPECT_FALSE(w.requests().exchange().swapping());
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        EXPECT_EQ(listener.refused, 0);
    }
}

// A swap left between its renames, found without the state file on a host
// that proves nothing absent and refuses the empty append that would make
// sure of the missing request file: the append is tried again at the next
// pass, and refused again the request file counts as missing: the swap is
// taken up by its own live rename, the held file adopted (nothing twice),
// with no complete web update; the log never names one as the remedy.
TEST_F(ExchangeTest, ASwapLeftOnAHostThatRefusesAppendsIsTakenUpByItsOwnRenameAndTheHeldFileAdopted) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    testing::LogCapture log;
    QByteArray held = takenRequests();
    writeFile(QStringLiteral("newreq.snf"), held);
    held += "Held 1\r\nHeld 2\r\n";
    server.files.clear();
    server.files["FM53749/newreq.hld"] = held;
    server.files["FM53749/newreq.swp"] = "None\r\n";
    server.listCode = 550;
    server.sizeCode = 502;
    server.refusals = {{TransferVerb::Append, "newreq.txt", 550, "Permission denied.", 100},
                       {TransferVerb::Append, "newreq.hld", 550, "Permission denied.", 100}};
    for (const char* f : {"reqstate.snf", "reqclear.snf", "reqget.snf", "reqlive.snf"})
        QFile::remove(home.filePath(QString::fromLatin1(f)));
    writeFile(QStringLiteral("requpd.snf"), "None\r\n");
    w.requests().restartExchange();
    st.Req_Mode = 1;
    int passes = 0;
    for (; passes < 6 && !server.has("newreq.txt"); ++passes) pass(w);
    EXPECT_TRUE(server.has("newreq.txt"));
    EXPECT_LE(passes, 3);
    for (int i = 0; i < 3; ++i) pass(w);
    EXPECT_FALSE(server.has("newreq.hld"));
    EXPECT_FALSE(server.has("newreq.swp"));
    EXPECT_EQ(recorded(), req_phase::Idle);
    QStringList want = itemsOf(held);
    want << "None";
    EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(log.containing(QStringLiteral("tried again at the next pass")).size(), 2);
    EXPECT_EQ(log.containing(QStringLiteral("the host refuses this account's appends (550)")).size(), 1);
    EXPECT_EQ(log.containing(QStringLiteral("until a complete web update")).size(), 0);
}

// A request pass outside a swap that finds the transfer control busy (the
// player files asked for at its cycle, or a slow send of the cycle before
// still running) keeps its turn: the posts are taken one cycle later at the
// latest, not after the next song's status page.
TEST_F(ExchangeTest, ARequestPassThatFindsTheTransferBusyKeepsItsTurn) {
    const struct Case {
        const char* name;
        bool playerFiles;
        long long pageMs;  // how long the status page's send takes
    } cases[] = {
        {"the player files asked for at the pass's cycle", true, 100},
        {"the status page's send still running", false, 40000},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                   "http://home.example/", "No", "http://outside.example/"}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        takenByBoth(w, "None\r\nA\r\n", QStringLiteral("FM53749/"));
        server.live() += "B\r\n";
        sim->serve = [this, &c](const TransferRequest& r) {
            SimTransferStep step = server(r);
            if (r.remotePath.endsWith(QLatin1String("cstats.htm"))) step.holdMs = c.pageMs;
            return step;
        };
        // A status cycle: a new song, its page sent, the request pass due at the next cycle.
        if (!w.webCycle().passTurn()) {
            st.Req_Mode = 0;
            w.Web_Check();
            scheduler.runFor(27000);
        }
        st.Req_Mode = 0;
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        w.Web_Check();
        ASSERT_EQ(st.Req_Mode, 1);
        scheduler.runFor(27000);
        if (c.playerFiles) st.Pl_Step = station::SnvstState::kPlDue;
        w.Web_Check();
        scheduler.runFor(27000);
        w.Web_Check();
        scheduler.runFor(27000);
        EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), "None|A|B");
        st.Pl_Step = station::SnvstState::kPlIdle;
    }
}

// ---- Takes while a step is refused, and a host without rename rights ----

// A swap step refused pass after pass (a hold, a live rename with its store,
// a drain, a delete), with the folder's list answered or refused: the passes
// take the live file between the tries, so the listeners' posts reach the
// main program all the same, each once.
TEST_F(ExchangeTest, WhileAnyStepIsRefusedThePassesStillTakeTheLiveFile) {
    using V = TransferVerb;
    using R = StandInServer::Refusal;
    struct Case {
        const char* name;
        int phase;  // the step refused
        std::vector<R> refusals;
    };
    const Case cases[] = {
        {"hold", req_phase::Hold, {R{V::Rename, "newreq.txt", 550, "Access is denied.", 1000}}},
        // (A plain upload refused too: nothing can put the request file there.)
        {"live",
         req_phase::Live,
         {R{V::Rename, "newreq.swp", 550, "Access is denied.", 1000},
          R{V::Append, "newreq.txt", 553, "Could not create file.", 1000},
          R{V::Send, "newreq.txt", 552, "Insufficient storage space.", 1000}}},
        {"drain", req_phase::Drain, {R{V::Get, "newreq.hld", 550, "Access is denied.", 1000}}},
        {"drop", req_phase::Drop, {R{V::Delete, "newreq.hld", 550, "Access is denied.", 1000}}},
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (long listCode : {0L, 550L}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (listCode ? ", lists refused" : ""));
            server.files.clear();
            server.refusals.clear();
            server.listCode = 0;
            server.live() = "None\r\nA\r\n";
            writeFile(QStringLiteral("newreq.snf"), "None\r\nA\r\n");
            writeFile(QStringLiteral("reqclear.snf"), "need\r\n");
            QFile::remove(home.filePath(QStringLiteral("reqstate.snf")));
            w.requests().restartExchange();
            st.Req_Seen = 2;
            st.Req_Mode = 1;
            // The swap runs up to the step, which is refused from the start.
            server.refusals = c.refusals;
            for (int i = 0; i < 10 && recorded() < c.phase && recorded() != req_phase::Drained; ++i) pass(w);
            server.listCode = listCode;
            ASSERT_EQ(recorded(), c.phase);
            // Listeners post to whichever file is live; the main program takes what comes.
            MainStandIn main;
            main.line = 2;
            QStringList posted;
            for (int i = 0; i < 6; ++i) {
                const QString t = QStringLiteral("Req ") + QString::number(i);
                if (server.has("newreq.txt")) {
                    server.live() += t.toUtf8() + "\r\n";
                    posted << t;
                }
                pass(w);
                pass(w);
                main.check(home.path());
            }
            EXPECT_EQ(recorded(), c.phase);
            QStringList got = main.requests();
            if (c.phase == req_phase::Live) {
                // No live file between the renames: nothing to post to or take.
                EXPECT_TRUE(posted.isEmpty());
            } else {
                EXPECT_EQ(posted.size(), 6);
            }
            EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), posted.join(QLatin1Char('|')).toStdString());
        }
    }
}

// Hosts whose lists prove nothing and whose SIZE and MDTM are not served
// (502) or refused for every name (550), with and without rename rights,
// hold the request file open while the hold rename and the check's
// downloads come ("in use"): a refused download never counts as absence, so
// the new file is never renamed over, nor appended to, a live file that was
// not held; the swap waits while the takes go on, every post is taken once
// and the live file is always there.
TEST_F(ExchangeTest, ARefusedDownloadNeverProvesTheLiveFileAbsent) {
    using V = TransferVerb;
    using R = StandInServer::Refusal;
    const char* const inUse = "The process cannot access the file because it is being used by another process.";
    struct Host {
        const char* name;
        long sizeCode;
        bool noRename;
    };
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    for (const Host& h :
         {Host{"SIZE not served", 502, false}, Host{"SIZE refused", 550, false},
          Host{"SIZE not served, no rename rights", 502, true}, Host{"SIZE refused, no rename rights", 550, true}}) {
        SCOPED_TRACE(h.name);
        server.files.clear();
        server.listCode = 550;
        server.sizeCode = h.sizeCode;
        server.noRename = h.noRename;
        server.refusals = {R{V::Rename, "newreq.txt", 550, inUse, 2}, R{V::Peek, "newreq.txt", 550, inUse, 3},
                           R{V::Get, "newreq.txt", 550, inUse, 2}};
        for (const char* f : {"reqclear.snf", "reqget.snf"}) QFile::remove(home.filePath(QString::fromLatin1(f)));
        takenByBoth(w, takenRequests());
        st.Req_Mode = 0;
        st.Req_Seen = 0;
        // The fault: the new file renamed over, or appended to, a live file that holds posts.
        int overLive = 0;
        server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
            const bool liveThere = server.has("newreq.txt") && server.live() != "None\r\n";
            if (r.verb == V::Rename && r.renameTo == QLatin1String("newreq.txt") && liveThere) ++overLive;
            if (r.verb == V::Append && r.remotePath.endsWith(QLatin1String("newreq.txt")) &&
                QFileInfo(r.localPath).size() > 0 && liveThere)
                ++overLive;
            return std::nullopt;
        };
        MainStandIn main;
        main.line = 250;
        Listener listener{server};
        int missingAfterPass = 0;
        for (int round = 0; round < 24; ++round) {
            // Quiet between "need" and the round's start, then posts around each step.
            if (round < 3 || round > 6) listener.post(2);
            pass(w);
            if (!server.has("newreq.txt")) ++missingAfterPass;
            pass(w);
            if (!server.has("newreq.txt")) ++missingAfterPass;
            main.check(home.path());
        }
        for (int i = 0; i < 6; ++i) {
            pass(w);
            main.check(home.path());
        }
        QStringList got = main.requests(), want = listener.posted;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        EXPECT_EQ(overLive, 0);
        EXPECT_EQ(missingAfterPass, 0);
        EXPECT_EQ(listener.refused, 0);
        EXPECT_GE(server.refused, 4);  // the host's "in use" was met
        if (h.noRename) {
            EXPECT_EQ(main.resets, 0);
            EXPECT_EQ(recorded(), req_phase::Hold);
        } else {
            EXPECT_EQ(main.resets, 1);
            EXPECT_EQ(recorded(), req_phase::Idle);
            EXPECT_FALSE(server.has("newreq.swp"));
        }
        EXPECT_FALSE(server.has("newreq.hld"));
        server.intercept = nullptr;
    }
}

// A host without rename rights: a new install gets its request file from
// the complete web update's swap (appended under the live name, the leftover
// new file deleted), and the takes go on while its reset rounds cannot swap.
TEST_F(ExchangeTest, AHostWithoutRenameRightsGetsItsRequestFileAndItsTakesGoOn) {
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    server.noRename = true;
    updateFiles(false);
    st.Full_Upd = true;
    w.webUpdate().Start_WebUpdate(29, false);
    ASSERT_TRUE(runSequence(w));
    requestPasses(w);
    EXPECT_EQ(server.live(), QByteArray("None\r\n"));
    EXPECT_FALSE(server.has("newreq.swp"));
    EXPECT_FALSE(server.has("newreq.hld"));
    EXPECT_EQ(recorded(), req_phase::Idle);
    // Posts past the main program's reset point: the round's swap stays at its hold, the takes go on.
    MainStandIn main;
    QStringList posted;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(server.has("newreq.txt"));
            const QString t = QStringLiteral("Req ") + QString::number(posted.size());
            server.live() += t.toUtf8() + "\r\n";
            posted << t;
        }
        pass(w);
        pass(w);
        main.check(home.path());
    }
    for (int i = 0; i < 4; ++i) {
        pass(w);
        main.check(home.path());
    }
    EXPECT_EQ(main.requests().join(QLatin1Char('|')).toStdString(), posted.join(QLatin1Char('|')).toStdString());
    EXPECT_EQ(main.resets, 0);
    EXPECT_EQ(recorded(), req_phase::Hold);
}

// A swap between its renames on a host that refuses renames, appends and
// uploads (a full quota): said unable, its held file's posts are taken all
// the same, nothing else goes to the host and the window says that listeners
// cannot post. Once the host takes files again, the refused upload goes at
// the next complete update, at the operator's update, or by itself ten
// minutes after its refusal (not before): the request file is back without a
// restart, the swap ends, the log says so, the window's words go and every
// post is taken once.
TEST_F(ExchangeTest, AHostSaidUnableIsTriedAgainAndGetsItsRequestFileBack) {
    enum class Trigger { CompleteUpdate, OperatorsUpdate, TenMinutes };
    const struct Case {
        const char* name;
        Trigger trigger;
    } cases[] = {{"the next complete update", Trigger::CompleteUpdate},
                 {"the operator's update", Trigger::OperatorsUpdate},
                 {"ten minutes later", Trigger::TenMinutes}};
    frmStationMgr& w = window();
    updateFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        caseOfItsOwn();
        testing::LogCapture log;
        const QString unable = QStringLiteral("this host cannot run the listener request exchange");
        stopBetweenTheRenamesOnAFullHost(w, log, unable);
        if (HasFatalFailure()) return;
        // The held file's posts are taken while the host refuses the new file.
        for (int i = 0; i < 2; ++i) pass(w);
        EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), "None|A|B|C");
        EXPECT_TRUE(w.lblRequests.Visible());
        // Nothing more goes to the host for nine minutes.
        const qsizetype sent = sim->requests.size();
        for (int minute = 0; minute < 9; ++minute) {
            scheduler.runFor(60 * 1000);
            pass(w);
        }
        EXPECT_EQ(sim->requests.size(), sent) << requests().mid(sent).join('\n').toStdString();
        EXPECT_FALSE(server.has("newreq.txt"));

        // The quota freed (renames still refused).
        server.refusals.clear();
        switch (c.trigger) {
        case Trigger::CompleteUpdate:
            w.webUpdate().Start_WebUpdate(29, false);
            EXPECT_TRUE(runSequence(w));
            break;
        case Trigger::OperatorsUpdate:
            w.Command16_Click();
            EXPECT_TRUE(runSequence(w));
            break;
        case Trigger::TenMinutes: scheduler.runFor(60 * 1000); break;
        }
        int passes = 0;
        for (; passes < 8 && !server.has("newreq.txt"); ++passes) pass(w);
        EXPECT_TRUE(server.has("newreq.txt")) << requests().mid(sent).join('\n').toStdString();
        EXPECT_LE(passes, 2);
        EXPECT_EQ(log.containing(QStringLiteral("listeners can post")).size(), 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        Listener listener{server};
        listener.post(3);
        for (int i = 0; i < 8 && (server.has("newreq.hld") || server.has("newreq.swp") || local().size() < 7); ++i)
            pass(w);
        EXPECT_FALSE(server.has("newreq.hld"));
        EXPECT_FALSE(server.has("newreq.swp"));
        // Every post once (a complete update's own swap adds its file's "None").
        QStringList posts = local().filter(QRegularExpression(QStringLiteral("^(?!None$)")));
        EXPECT_EQ(posts.join(QLatin1Char('|')).toStdString(), "A|B|C|Req 0|Req 1|Req 2");
        EXPECT_FALSE(w.lblRequests.Visible());
        EXPECT_EQ(log.containing(unable).size(), 1);
        server.noRename = false;
    }
}

// A host said unable that refuses to give the held file as well: its take
// goes again with the refused step, ten minutes after the refusal, not at
// every pass; once the host gives it, its posts are taken.
TEST_F(ExchangeTest, AHeldFileAHostSaidUnableRefusesIsFetchedAgainOnlyWithTheRefusedStep) {
    frmStationMgr& w = window();
    updateFiles();
    testing::LogCapture log;
    const QString unable = QStringLiteral("this host cannot run the listener request exchange");
    stopBetweenTheRenamesOnAFullHost(
        w, log, unable, {{TransferVerb::Get, "newreq.hld", 550, "The process cannot access the file.", 1000}});
    if (HasFatalFailure()) return;
    const auto heldFetches = [&] { return requests().filter(QStringLiteral("get FM53749/newreq.hld")).size(); };
    pass(w);
    const qsizetype fetched = heldFetches();
    EXPECT_GE(fetched, 1);
    for (int minute = 0; minute < 9; ++minute) {
        scheduler.runFor(60 * 1000);
        pass(w);
    }
    EXPECT_EQ(heldFetches(), fetched) << requests().join('\n').toStdString();
    // Ten minutes after the refusal: the refused step, refused again, and the held file's take once more.
    scheduler.runFor(60 * 1000);
    for (int i = 0; i < 3; ++i) pass(w);
    EXPECT_EQ(heldFetches(), fetched + 1) << requests().join('\n').toStdString();
    // The host gives it at the next try: its posts are taken.
    server.refusals.pop_back();
    scheduler.runFor(10 * 60 * 1000);
    for (int i = 0; i < 3; ++i) pass(w);
    EXPECT_EQ(local().join(QLatin1Char('|')).toStdString(), "None|A|B|C");
    server.noRename = false;
}

// ---- The round's length ----

// A station at its real pace on virtual time: a web cycle every 27 s (a
// request pass every second one), a song every minute, the main program's
// intake checking every 70 s, a listener posting every second until the
// main program asks for a reset and again once it has started afresh. Each
// reset round, from the first "need" to the main program's fresh start,
// takes no longer than when every cycle was a pass (about 7 minutes): the
// swap's steps follow one another within one pass.
TEST_F(ExchangeTest, AResetRoundTakesAsLongAsWhenEveryCycleWasAPass) {
    frmStationMgr& w = window();
    server.live() = "None\r\n";
    writeFile(QStringLiteral("newreq.snf"), "None\r\n");
    MainStandIn main;
    Listener listener{server};
    long long needAt = -1, longest = 0;
    int rounds = 0;
    for (long long second = 1; second <= 90 * 60 && rounds < 3; ++second) {
        scheduler.runFor(1000);
        if (main.line <= 255) listener.post(1);
        if (second % 60 == 0) writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        if (second % 27 == 0) w.Web_Check();
        if (second % 70 == 0) {
            const int resets = main.resets;
            main.check(home.path());
            if (needAt < 0 && word() == QLatin1String("need")) needAt = second;
            if (main.resets > resets) {
                longest = std::max(longest, second - needAt);
                std::printf("reset round %d: %lld s from the first \"need\" to the fresh start\n", ++rounds,
                            second - needAt);
                needAt = -1;
            }
        }
    }
    EXPECT_EQ(rounds, 3);
    EXPECT_LE(longest, 7 * 60);
    // Every post was taken once.
    for (int i = 0; i < 8; ++i) {
        scheduler.runFor(27000);
        writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
        w.Web_Check();
        main.check(home.path());
    }
    EXPECT_EQ(main.requests().join(QLatin1Char('|')).toStdString(),
              listener.posted.join(QLatin1Char('|')).toStdString());
}

// ---- Every step, every answer, a restart ----

// Each step of the exchange (put, hold rename, live rename, drain, drop,
// take) met by each answer a host gives, after the station manager was
// stopped just before the step or just after the step did its work (its end
// never seen), in a reset round and in a complete web update's swap. The
// start after the stop is a real one: the counters at zero, the server path
// box's "/" as the shared remote folder, the login still to do. Every
// accepted post is taken once, nothing goes outside the station folder, and
// the live request file is missing only between the swap's renames, for
// one web cycle at most.
// One step in one kind of swap: a reset round's or a complete web update's.
struct TableCase {
    int step;
    bool update;
};

class ExchangeTableTest : public ExchangeTest, public ::testing::WithParamInterface<TableCase> {
protected:
    void table(bool update, int stepIndex);
};

void ExchangeTableTest::table(bool update, int stepIndex) {
    using V = TransferVerb;
    enum Step { Put, Hold, Live, Drain, Drop, Take };
    struct StepOf {
        const char* name;
        V verb;
        const char* file;
    };
    const StepOf steps[] = {{"put", V::Send, "newreq.swp"},    {"hold", V::Rename, "newreq.txt"},
                            {"live", V::Rename, "newreq.swp"}, {"drain", V::Get, "newreq.hld"},
                            {"drop", V::Delete, "newreq.hld"}, {"take", V::Get, "newreq.txt"}};
    struct Answer {
        const char* name;
        long code;  // 0: accepted
        const char* text;
        int times;
        bool workDone;
        long listCode = 0;
        bool listPrefixed = false;
        bool unlisted = false;
    };
    const char* const inUse = "The process cannot access the file because it is being used by another process.";
    const Answer answers[] = {
        {"accepted", 0, "", 0, false},
        {"550 missing", 550, "No such file or directory.", 2, true},
        {"550 in use", 550, inUse, 2, false},
        {"550 denied", 550, "Access is denied.", 3, false},
        {"450", 450, "Requested file action not taken.", 2, false},
        {"421", 421, "Connection closed", 1, true},
        {"listing refused", 550, inUse, 1, true, 550},
        {"listing answered 450", 550, inUse, 1, true, 450},
        {"listing with path-prefixed names", 550, inUse, 1, true, 0, true},
        {"listing without the name", 550, inUse, 1, true, 0, false, true},
    };
    writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
    frmStationMgr& w = window();
    station::SnvstState& st = state();
    int rows = 0, longestMissing = 0;
    {
        {
            for (const Answer& answer : answers) {
                for (bool after : {false, true}) {
                    const StepOf& step = steps[stepIndex];
                    const std::string row = std::string(update ? "update " : "reset ") + step.name + ", " +
                                            answer.name + (after ? ", stop after" : ", stop before");
                    SCOPED_TRACE(row);
                    ++rows;
                    server.files.clear();
                    server.refusals.clear();
                    server.listCode = 0;
                    server.listPrefixed = false;
                    server.unlisted.clear();
                    for (const char* f : {"reqclear.snf", "reqget.snf", "reqlive.snf", "requpd.snf", "blankreq.snf"})
                        QFile::remove(home.filePath(QString::fromLatin1(f)));
                    // Both programs have taken what the server holds: 250 requests
                    // for a reset round (a few more start it), "None" for an update.
                    takenByBoth(w, update ? QByteArray("None\r\n") : takenRequests(), QStringLiteral("FM53749/"));
                    loggedIn();
                    st.Req_Mode = 0;
                    st.Req_Seen = 0;
                    MainStandIn main;
                    main.line = update ? 1 : 250;
                    // The stop: the step's first try never ends (its work done or not).
                    bool swapStarted = false, stopDue = false, stopped = false;
                    server.intercept = [&](const TransferRequest& r) -> std::optional<SimTransferStep> {
                        if (r.verb == V::Send && r.remotePath.endsWith(QLatin1String("newreq.swp"))) swapStarted = true;
                        const bool isStep = r.verb == step.verb && r.remotePath.endsWith(QLatin1String(step.file)) &&
                                            (stepIndex != Take || swapStarted);
                        if (!isStep || stopped || stopDue) return std::nullopt;
                        stopDue = true;
                        if (after) server.serve(r);
                        SimTransferStep hung;
                        hung.holdMs = -1;
                        return hung;
                    };
                    Listener listener{server};
                    const QStringList& posted = listener.posted;
                    const int& refusedPosts = listener.refused;
                    int missingRun = 0;
                    const auto post = [&](int n) { listener.post(n); };
                    const auto cycle = [&] {
                        const bool login = st.Login_State == 0;
                        if (login) {
                            // The start's first web cycle: the login makes the station folder.
                            ScriptedDialogs boxes;  // a start asks nothing: the stored answer holds
                            w.Web_Check();
                        } else {
                            if (st.Req_Mode == 0) st.Req_Mode = 1;
                            w.Web_Check();
                        }
                        scheduler.runFor(1000);
                        if (stopDue && !stopped) {
                            // Stopped and started again.
                            stopped = true;
                            startedAgain(w);
                            if (answer.code)
                                server.refusals = {
                                    {step.verb, step.file, answer.code, answer.text, answer.times, answer.workDone}};
                            server.listCode = answer.listCode;
                            server.listPrefixed = answer.listPrefixed;
                            if (answer.unlisted) server.unlisted = {"newreq.txt", "newreq.swp", "newreq.hld"};
                        }
                        // Counted in request passes: the start's login cycle is none.
                        if (login) return;
                        if (!server.has("newreq.txt")) {
                            ++missingRun;
                            longestMissing = std::max(longestMissing, missingRun);
                            EXPECT_TRUE(recorded() == req_phase::Hold || recorded() == req_phase::Live)
                                << "no request file in phase " << recorded();
                        } else {
                            missingRun = 0;
                        }
                    };
                    if (update) {
                        // What a complete web update leaves: its request file waiting for the swap.
                        writeFile(QStringLiteral("web/newreq.txt"), "None\r\n");
                        ASSERT_TRUE(
                            w.requests().exchange().queueUpdate(st.Host_Path + QStringLiteral("web\\newreq.txt")));
                        st.Req_Mode = 1;
                    }
                    for (int round = 0; round < 40; ++round) {
                        // Posts that start the round, then posts around each of its steps.
                        if (round < 2 || swapStarted) post(round < 2 ? 3 : 1);
                        cycle();
                        cycle();
                        if (swapStarted) post(1);
                        main.check(home.path());
                        const bool done = swapStarted && recorded() == req_phase::Idle && !w.transfer().busy() &&
                                          (update || main.resets == 1) && stopped &&
                                          main.requests().size() >= posted.size();
                        if (done) break;
                    }
                    for (int i = 0; i < 2; ++i) {
                        cycle();
                        main.check(home.path());
                    }
                    QStringList got = main.requests(), want = posted;
                    std::sort(got.begin(), got.end());
                    std::sort(want.begin(), want.end());
                    EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
                    EXPECT_TRUE(stopped);
                    EXPECT_EQ(main.resets, update ? 0 : 1);
                    EXPECT_EQ(recorded(), req_phase::Idle);
                    EXPECT_LE(missingRun, 0);
                    EXPECT_LE(refusedPosts, 4);
                    for (const auto& [path, bytes] : server.files)
                        EXPECT_TRUE(path.startsWith(QLatin1String("FM53749/"))) << path.toStdString();
                    EXPECT_FALSE(server.has("newreq.hld"));
                    EXPECT_FALSE(server.has("newreq.swp"));
                    server.intercept = nullptr;
                    if (HasFailure()) {
                        std::cout << requests().join(QLatin1Char('\n')).toStdString() << "\n";
                        return;
                    }
                }
            }
        }
    }
    EXPECT_LE(longestMissing, 1);
    std::cout << "[ table ] rows " << rows << ", longest run of request passes without a request file "
              << longestMissing << "\n";
}

TEST_P(ExchangeTableTest, EveryAnswerAroundARestartTakesEachPostOnce) { table(GetParam().update, GetParam().step); }

std::vector<TableCase> tableCases() {
    std::vector<TableCase> cases;
    for (bool update : {false, true})
        for (int step = 0; step < 6; ++step) cases.push_back({step, update});
    return cases;
}

std::string tableCaseName(const ::testing::TestParamInfo<TableCase>& info) {
    static const char* const names[] = {"Put", "Hold", "Live", "Drain", "Drop", "Take"};
    return std::string(info.param.update ? "WebUpdate" : "ResetRound") + names[info.param.step];
}

INSTANTIATE_TEST_SUITE_P(Steps, ExchangeTableTest, ::testing::ValuesIn(tableCases()), tableCaseName);

}  // namespace
}  // namespace snv
