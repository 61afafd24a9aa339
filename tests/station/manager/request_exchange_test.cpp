// The station manager's side of the listener request exchange: the request
// pass's decisions, takes and the swap on the simulated transfer control with
// a stand-in server, and restarts at every recorded step.

#include <gtest/gtest.h>

#include <QFile>
#include <map>

#include "platform/itemfile.h"
#include "station/manager/request_exchange.h"
#include "tests/station/manager/web_fixture.h"

namespace snv {
namespace {

using station::frmStationMgr;
using station::ReqExchangeState;
using station::state;
using testing::SimWebTest;
using testing::StandInServer;
namespace req_phase = station::req_phase;

using testing::itemsOf;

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
    // One request pass of the web cycle, and its transfer run to its end.
    void pass(frmStationMgr& w) {
        station::SnvstState& st = state();
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        scheduler.runFor(1000);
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
    StandInServer server;
};

// ---- Pure pieces ----

TEST(RequestExchangeFiles, ItemsAreOneALineAndTheStateFileRefusesAShortCopy) {
    EXPECT_EQ(station::CompleteLines("a\r\nb\r\nhalf"), QByteArray("a\r\nb\r\n"));
    EXPECT_EQ(station::ReqItemsOf("Plain\r\nA, B\r\n\"\r\nSay \"hi\", now\r\n\r\n"),
              QByteArray("Plain\r\n\"A, B\"\r\n'\r\n\"Say 'hi', now\"\r\n\r\n"));
    EXPECT_EQ(itemsOf(station::ReqItemsOf("A, B\r\n\"\r\nNone, x\r\n")), QStringList({"A, B", "'", "None, x"}));
    ReqExchangeState s;
    s.phase = req_phase::Drain;
    s.taken = 42;
    s.takenHash = "abc";
    s.fresh = true;
    s.applyBase = 7;
    const QByteArray bytes = station::FormatReqState(s);
    const auto back = station::ParseReqState(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->phase, s.phase);
    EXPECT_EQ(back->taken, 42);
    EXPECT_EQ(back->takenHash, "abc");
    EXPECT_TRUE(back->fresh);
    EXPECT_EQ(back->applyBase, 7);
    EXPECT_FALSE(station::ParseReqState(bytes.left(bytes.size() - 2)));
    EXPECT_FALSE(station::ParseReqState("9\r\n0\r\n-\r\nFalse\r\n-1\r\n"));
}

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
        {"need", 10, 10, 1, req_phase::Cleared, "need", 1, 10, req_phase::Cleared},  // never a second swap
        {"need", 10, 10, 3, req_phase::Hold, "need", 2, 10, req_phase::Hold},        // a swap goes on
        {"need", 6000, 5000, 1, req_phase::Idle, "need", 2, 5000, req_phase::Put},   // the cap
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

TEST_F(ExchangeTest, WithoutItsStateFileNewreqIsAdoptedWhenTheServerFileBeginsWithIt) {
    writeFile(QStringLiteral("newreq.snf"), "None\r\nOld\r\n");
    frmStationMgr& w = window();
    server.live() = "None\r\nOld\r\nNew\r\n";
    pass(w);
    EXPECT_EQ(local(), QStringList({"None", "Old", "New"}));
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
    }
}

// ---- A reset round ----

// The main program's part in a round, as the handshake words ask it.
struct MainStandIn {
    int line = 0;
    QStringList taken;
    void check(const QString& home) {
        const QString snf = home + QStringLiteral("/newreq.snf"), clr = home + QStringLiteral("/reqclear.snf");
        const auto processAll = [&] {
            ItemReader r(snf);
            QString item;
            int n = 0;
            while (r.read(item))
                if (++n > line) {
                    taken << item;
                    line = n;
                }
        };
        ItemReader w(clr);
        QString word;
        w.read(word);
        if (line > 255 && word == QLatin1String("clear")) {
            processAll();
            WriteLines(snf, {QStringLiteral("None")}, ItemWriter::Mode::Replace, true);
            line = 0;
            QFile::remove(clr);
        }
        processAll();
        if (line > 255) WriteLines(clr, {QStringLiteral("need")}, ItemWriter::Mode::Replace, true);
    }
};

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
    int swaps = 0;
    for (int round = 0; round < 40; ++round) {
        post(round < 30 ? 12 : 1);
        pass(w);
        const std::size_t before = sim->requests.size();
        pass(w);  // posts between the swap's steps
        post(1);
        for (std::size_t i = before; i < sim->requests.size(); ++i)
            if (sim->requests[i].verb == TransferVerb::Rename &&
                sim->requests[i].renameTo == QLatin1String("newreq.hld"))
                ++swaps;
        main.check(home.path());
    }
    for (int i = 0; i < 6; ++i) {
        pass(w);
        main.check(home.path());
    }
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
            // Run the swap until the step to stop at is recorded.
            if (stopAt == req_phase::Put) w.requests().req_line_cnt();  // recorded; its send goes in the same pass
            for (int i = 0; i < 10 && recorded() != stopAt; ++i) pass(w);
            ASSERT_EQ(recorded(), stopAt);
            // The step's transfer: its work done or not, its end never seen.
            if (workDone) server(*w.requests().exchange().nextRequest({QStringLiteral("b.example")}, st.Rmt_Dir));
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

}  // namespace
}  // namespace snv
