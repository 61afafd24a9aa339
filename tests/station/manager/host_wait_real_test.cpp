// The station manager against a web host that keeps it waiting, with the
// real transfer control and the test FTP server on loopback: a reset round's
// swap whose rename or delete the server holds, while the main tick goes on
// and orders a break that comes due meanwhile; a request that ends while a
// handler of the window runs on; and a whole swap on a host 20 s late on
// every rename and delete, the window's thread free throughout and each slow
// request said once. Listeners post all along; every post is taken exactly
// once.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <iostream>

#include "platform/datetime.h"
#include "platform/event_queue.h"
#include "platform/transfer_curl.h"
#include "station/manager/main_tick.h"
#include "station/manager/request_exchange.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time.h"
#include "tests/support/schedule_rows.h"

namespace snv {
namespace {

using station::frmStationMgr;
using testing::MainStandIn;
using testing::TestFtpServer;

// A listener's request page: one line a post, appended only while the request file is there.
struct Listeners {
    QString file;
    QStringList accepted;
    int next = 0;
    void post() {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) return;
        const QByteArray line = "Post " + QByteArray::number(next) + "\r\n";
        const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
        ::close(fd);
        if (!written) return;
        accepted << QStringLiteral("Post ") + QString::number(next);
        ++next;
    }
};

// The real control, keeping how each request ended: its reply code and its slowest reply.
class KeptControl : public TransferControl {
public:
    struct Ended {
        long code;
        TransferReply slowest;
    };
    explicit KeptControl(std::vector<Ended>& ended)
        : ended_(ended), inner_(std::make_unique<CurlTransfer>(transferSettings())) {
        inner_->StateChanged = [this](int s) {
            if (s >= inet_state::Error) ended_.push_back({inner_->ResponseCode(), inner_->SlowestReply()});
            if (StateChanged) StateChanged(s);
        };
    }
    bool StillExecuting() const override { return inner_->StillExecuting(); }
    void Execute(const TransferRequest& request) override { inner_->Execute(request); }
    void Cancel() override { inner_->Cancel(); }
    long ResponseCode() const override { return inner_->ResponseCode(); }
    QString ResponseInfo() const override { return inner_->ResponseInfo(); }
    TransferReply SlowestReply() const override { return inner_->SlowestReply(); }

private:
    std::vector<Ended>& ended_;
    std::unique_ptr<CurlTransfer> inner_;
};

class HostWaitTest : public testing::WebTest {
protected:
    void SetUp() override {
        WebTest::SetUp();
        TransferSettings s;
        s.connectTimeoutMs = 2000;
        s.stallTimeoutMs = 3000;
        setTransferSettings(s);
    }
    void TearDown() override {
        setTransferSettings({});
        WebTest::TearDown();
    }
    // The station, its folders on the server and the live request file; the window loaded and logged in.
    frmStationMgr& startOn(const TestFtpServer& server) {
        accounts(server.accountA(), server.accountB());
        settingsRow();
        updateFiles(false);
        writeFile(QStringLiteral("newreq.snf"), "None\r\n");
        frmStationMgr& w = load();
        loggedIn();
        EXPECT_TRUE(QDir().mkpath(folder(server)));
        EXPECT_TRUE(QDir().mkpath(server.folderA() + QStringLiteral("/FM53749")));
        EXPECT_TRUE(WriteBytes(folder(server) + QStringLiteral("/newreq.txt"), "None\r\n"));
        listeners.file = folder(server) + QStringLiteral("/newreq.txt");
        return w;
    }
    static QString folder(const TestFtpServer& server) { return server.folderB() + QStringLiteral("/FM53749"); }
    // The transfers of a pass (and those that follow at once) run to their
    // end; `meanwhile` runs at each look.
    void settle(frmStationMgr& w, const std::function<void()>& meanwhile) {
        const bool done = testing::waitReal(
            [&] {
                meanwhile();
                return !w.transfer().busy() && EventQueue::pending() == 0;
            },
            kSettleMs);
        if (!done) {
            ADD_FAILURE() << "the transfers did not end within " << kSettleMs / 1000
                          << " s: " << w.Label10.Caption().toStdString();
        }
    }
    // A request pass of the web cycle (after the status cycle between two).
    void pass(frmStationMgr& w, const std::function<void()>& meanwhile) {
        if (!w.webCycle().passTurn()) {
            w.Web_Check();
            settle(w, meanwhile);
        }
        station::SnvstState& st = station::state();
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        settle(w, meanwhile);
    }
    // Passes, the listeners having posted enough for the main program to ask
    // for a reset, until that round's swap has ended (`meanwhile` at each
    // look); false when it did not within 30 passes.
    bool throughASwap(frmStationMgr& w, const TestFtpServer& server, const std::function<void()>& meanwhile) {
        for (int i = 0; i < 270; ++i) listeners.post();
        for (int p = 0; p < 30; ++p) {
            if (main.resets > 0 && !w.requests().exchange().swapping() &&
                server.log().contains(QStringLiteral("DELE newreq.hld")))
                return true;
            pass(w, meanwhile);
            main.check(home.path());
        }
        return false;
    }
    // Passes until every post is taken and no swap is under way; each taken once, in order.
    void everyPostTakenOnce(frmStationMgr& w, const TestFtpServer& server) {
        for (int p = 0;
             p < 20 && (main.requests().size() < listeners.accepted.size() || w.requests().exchange().swapping());
             ++p) {
            pass(w, [] {});
            main.check(home.path());
        }
        EXPECT_EQ(main.requests().join(QLatin1Char('|')).toStdString(),
                  listeners.accepted.join(QLatin1Char('|')).toStdString());
        EXPECT_GE(main.resets, 1);
        EXPECT_FALSE(QFile::exists(folder(server) + QStringLiteral("/newreq.hld")));
        EXPECT_FALSE(QFile::exists(folder(server) + QStringLiteral("/newreq.swp")));
        EXPECT_TRUE(QFile::exists(listeners.file));
    }

    // The longest the transfers of a pass may take to end: only a transfer that hangs comes near it.
    static constexpr int kSettleMs = 300000;
    // The test runs the web cycle's passes itself; the tick's other work is its own.
    station::ScopedMainTickHooks tick{{[] {}, {}, {}, {}}};
    std::vector<KeptControl::Ended> ended;
    ScopedTransferHooks control{{[this] { return std::make_unique<KeptControl>(ended); }}};
    Listeners listeners;
    MainStandIn main;
};

class HostWaitRealTest : public HostWaitTest {};

// The server holds one command of a reset round's swap: the hold rename, the
// live rename or the held file's delete. While it holds it, the main tick
// goes on: a break whose order comes due then is ordered (its order file
// written, its record running) with the request still waiting for its
// reply. Released, the swap ends, no request timed out, and every post is
// taken once.
TEST_F(HostWaitRealTest, TheTickOrdersABreakWhileTheHostHoldsASwapsRenameOrDelete) {
    TransferSettings patient = transferSettings();
    patient.responseTimeoutMs = 60000;
    patient.floorMs = 120000;
    setTransferSettings(patient);
    const struct Case {
        const char* name;
        const char* held;
    } cases[] = {
        {"the hold rename", "RNTO newreq.hld"},
        {"the live rename", "RNTO newreq.txt"},
        {"the held file's delete", "DELE newreq.hld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFtpServer server;
        ASSERT_TRUE(server.start());
        Database db = stationDb();
        ASSERT_TRUE(db.executeNative("DELETE FROM \"Schedule\""));
        const QString order = home.filePath(QStringLiteral("djsm.ini"));
        QFile::remove(order);
        clock.set(45458.5);  // 12:00:00
        // Ordered once less than 40 minutes are left before it: from 12:05:00 on.
        ASSERT_TRUE(testing::ScheduleRow::daily(QStringLiteral("due meanwhile"), DatePart(clock.now()))
                        .times(TimeSerial(12, 45, 0), TimeSerial(13, 0, 0))
                        .insertInto(db));
        frmStationMgr& w = startOn(server);
        ASSERT_FALSE(HasFatalFailure());
        // The tick's scans so far find nothing due.
        for (int i = 0; i < 50; ++i) w.Timer1.fire();
        ASSERT_FALSE(QFile::exists(order));
        ASSERT_TRUE(server.hold(QLatin1String(c.held)));
        bool held = false;
        const auto meanwhile = [&] {
            if (w.requests().exchange().swapping()) listeners.post();
            if (held || server.records(QStringLiteral("HELD")) == 0) return;
            held = true;
            EXPECT_TRUE(w.transfer().busy());
            const size_t endedAtHold = ended.size();
            // Six minutes of ticks: the break comes due and is ordered.
            for (int tick = 0; tick < 400; ++tick) {
                clock.advanceMs(900);
                w.Timer1.fire();
            }
            EXPECT_TRUE(QFile::exists(order));
            EXPECT_TRUE(db.scalar("SELECT \"RunningNow\" FROM \"Schedule\"")->toBool());
            // All the while the request waited for its reply.
            EXPECT_TRUE(w.transfer().busy());
            EXPECT_EQ(ended.size(), endedAtHold);
            EXPECT_EQ(server.records(QStringLiteral("RELEASED")), 0);
            EXPECT_TRUE(server.stopHolding());
            EXPECT_TRUE(server.release());
        };
        EXPECT_TRUE(throughASwap(w, server, meanwhile)) << server.log().join('|').toStdString();
        EXPECT_TRUE(held) << "the server never held " << c.held << ": " << server.log().join('|').toStdString();
        everyPostTakenOnce(w, server);
        for (const KeptControl::Ended& e : ended) EXPECT_NE(e.code, 28) << "a request timed out";
        resetAllForms();
        station::resetState();
        station::state().Stn_Id = QStringLiteral("FM53749");
        ended.clear();
        listeners = {};
        main = {};
    }
}

// The control runs beside the window, so a request may end while one
// handler of the window runs on: a send started then, before that end has
// come through the state handler, would take the end for its own. The end
// still on its way counts as busy: the next send is "nothing this time", and
// each send's completion gets its own outcome.
TEST_F(HostWaitRealTest, ARequestsEndStillOnItsWayHoldsTheNextSendBack) {
    // The program's own control, whose events the engine sees waiting.
    ScopedTransferHooks plain{{[] { return std::make_unique<CurlTransfer>(transferSettings()); }}};
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    frmStationMgr& w = startOn(server);
    ASSERT_FALSE(HasFatalFailure());
    station::TransferEngine& t = w.transfer();
    station::SnvstState& st = station::state();
    writeFile(QStringLiteral("snvstat.txt"), statusList());
    st.Snd_File = QStringLiteral("snvstat.txt");
    st.Rmt_Name = QStringLiteral("snvstat.txt");
    std::vector<std::pair<char, station::TransferOutcome>> ends;
    const auto record = [&](char which) {
        return [&ends, which](const station::TransferOutcome& o) { ends.emplace_back(which, o); };
    };
    // The first send goes to a folder the host does not have (550). Its end
    // is held in the queue: the window's handler is still running.
    EventQueue::setManualDelivery(true);
    st.Rmt_Dir = QStringLiteral("nofolder/");
    ASSERT_EQ(t.Snd_Stat(record('A')), station::TransferEngine::Started::File);
    ASSERT_TRUE(testing::waitReal([&] { return !t.Inet1().StillExecuting(); }, kSettleMs));
    EXPECT_TRUE(t.busy());
    st.Rmt_Dir = QStringLiteral("FM53749/");
    EXPECT_EQ(t.Snd_Stat(record('B')), station::TransferEngine::Started::Nothing);
    EventQueue::setManualDelivery(false);
    settle(w, [] {});
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].first, 'A');
    EXPECT_FALSE(ends[0].second.ok);
    EXPECT_EQ(ends[0].second.code, 550);
    // Handled, the next send goes, with its own outcome.
    ASSERT_EQ(t.Snd_Stat(record('B')), station::TransferEngine::Started::File);
    settle(w, [] {});
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[1].first, 'B');
    EXPECT_TRUE(ends[1].second.ok) << ends[1].second.text.toStdString();
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/FM53749/snvstat.txt")), statusList());
}

class SlowHostRealTest : public HostWaitTest {};

// A host 20 s late on every rename and delete (as shared web hosts can be)
// through a whole reset round's swap, the reply limit in use (30 s): an event
// posted to the window's thread in each of the host's waits runs while that
// wait stands; every request whose reply was slow is said once, by its
// slowest reply; the swap ends right and every post is taken once.
TEST_F(SlowHostRealTest, AWholeSwapOnAHostTwentySecondsLateOnEveryRenameAndDelete) {
    TransferSettings inUse = transferSettings();
    inUse.responseTimeoutMs = TransferSettings{}.responseTimeoutMs;
    setTransferSettings(inUse);
    TestFtpServer server;
    ASSERT_TRUE(server.start(QStringLiteral("normal"), {QStringLiteral("--slow"), QStringLiteral("DELE,RNFR,RNTO"),
                                                        QStringLiteral("--slow-seconds"), QStringLiteral("20")}));
    frmStationMgr& w = startOn(server);
    ASSERT_FALSE(HasFatalFailure());
    testing::LogCapture log;
    // Each wait of the host: one event posted to the window's thread as it
    // begins, and whether it ran before the host answered.
    int waitsSeen = 0, ranInside = 0, marker = 0;
    const auto meanwhile = [&] {
        const int slow = server.records(QStringLiteral("SLOW"));
        if (slow > waitsSeen && slow > server.records(QStringLiteral("ANSWERING"))) {
            waitsSeen = slow;
            listeners.post();
            EventQueue::post(&marker, [&, slow] {
                if (server.records(QStringLiteral("ANSWERING")) < slow) ++ranInside;
            });
        }
    };
    EXPECT_TRUE(throughASwap(w, server, meanwhile)) << server.log().join('|').toStdString();
    EXPECT_FALSE(w.requests().exchange().swapping());
    const int waits = server.records(QStringLiteral("SLOW"));
    // The put (its rename), the hold rename, the live rename and the delete.
    EXPECT_GE(waits, 7) << server.log().join('|').toStdString();
    EXPECT_EQ(ranInside, waits);
    // Said once a request, by its slowest reply.
    int slowRequests = 0;
    for (const KeptControl::Ended& e : ended) {
        EXPECT_NE(e.code, 28) << "a request timed out";
        if (e.slowest.ms > station::kSlowReplyMs) ++slowRequests;
    }
    EXPECT_GE(slowRequests, 4);
    const QStringList said = log.containing(QStringLiteral("to answer"));
    EXPECT_EQ(said.size(), slowRequests) << log.lines().join('\n').toStdString();
    static const QRegularExpression words(QStringLiteral("The web host took (\\d+) s to answer a (rename|delete)"));
    for (const QString& line : said) {
        const QRegularExpressionMatch m = words.match(line);
        EXPECT_TRUE(m.hasMatch() && m.captured(1).toInt() >= 20) << line.toStdString();
    }
    everyPostTakenOnce(w, server);
    std::cout << "[ slow host ] waits " << waits << ", slow requests " << slowRequests << ", posts "
              << listeners.accepted.size() << "\n";
}

}  // namespace
}  // namespace snv
