// The real transfer control while the test FTP server holds a command a
// session sends after its transfer (a rename, a delete, a send's rename over
// its live name): the user-interface thread goes on meanwhile (an event
// posted to it runs while the hold stands, the request still executing), the
// request ends right once the server answers, with that wait timed; a cancel
// inside the wait, or the control's end, lets the session go at once and
// nothing of it arrives; the next request runs.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/event_queue.h"
#include "platform/transfer_curl.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/text_lines.h"

namespace snv {
namespace {

using testing::TestFtpServer;

class CurlHeldReplyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(QDir().mkpath(folder()));
        make();
    }
    void make() {
        // The replies are waited for as long as the server holds them: the
        // limits are only backstops, far beyond any wait here.
        TransferSettings settings;
        settings.connectTimeoutMs = 60000;
        settings.responseTimeoutMs = 60000;
        settings.floorMs = 120000;
        control = std::make_unique<CurlTransfer>(settings);
        control->StateChanged = [this](int s) { states.push_back(s); };
    }
    QString folder() const { return server.folderB() + QStringLiteral("/FM9"); }
    QString serverLog() const { return server.log().join(QLatin1Char('|')); }
    // Waits for the server's record of a held command.
    bool heldNow(int before) {
        return testing::waitReal([&] { return server.records(QStringLiteral("HELD")) > before; }, kEndMs);
    }
    bool ended() {
        return testing::waitReal([&] { return !states.empty() && states.back() >= inet_state::Error; }, kEndMs);
    }
    // The longest a state here may take to come: only a control that does not work comes near it.
    static constexpr int kEndMs = 180000;

    TestFtpServer server;
    QTemporaryDir local;
    std::unique_ptr<CurlTransfer> control;
    std::vector<int> states;
};

const std::vector<int> kSuccess{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

TEST_F(CurlHeldReplyTest, TheWindowThreadRunsWhileTheHostHoldsARenameOrADelete) {
    const QString sent = local.filePath(QStringLiteral("cstats.htm"));
    ASSERT_TRUE(WriteBytes(sent, "new page"));
    struct Case {
        const char* name;
        TransferRequest request;
        const char* held;
        std::function<void()> done;  // what the server shows once the request ended
    };
    const Case cases[] = {
        {"a rename",
         {server.accountB(),
          TransferVerb::Rename,
          {},
          QStringLiteral("FM9/newreq.txt"),
          {},
          QStringLiteral("newreq.hld")},
         "RNTO newreq.hld",
         [&] {
             EXPECT_EQ(FileBytes(folder() + QStringLiteral("/newreq.hld")), "None\r\nA\r\n");
             EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/newreq.txt")));
         }},
        {"a delete",
         {server.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.hld"), {}},
         "DELE newreq.hld",
         [&] { EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/newreq.hld"))); }},
        {"a send's rename over its live name",
         {server.accountB(), TransferVerb::Send, sent, QStringLiteral("FM9/cstats.htm"), {}},
         "RNTO cstats.htm",
         [&] {
             EXPECT_EQ(FileBytes(folder() + QStringLiteral("/cstats.htm")), "new page");
             EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"cstats.htm"});
         }},
    };
    ASSERT_TRUE(WriteBytes(folder() + QStringLiteral("/newreq.txt"), "None\r\nA\r\n"));
    ASSERT_TRUE(WriteBytes(folder() + QStringLiteral("/cstats.htm"), "old page"));
    int marker = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server.hold(QLatin1String(c.held)));
        const int held = server.records(QStringLiteral("HELD"));
        states.clear();
        control->Execute(c.request);
        ASSERT_TRUE(heldNow(held)) << serverLog().toStdString();
        QElapsedTimer heldFor;
        heldFor.start();
        // Posted while the server holds the command: a window thread that
        // waited for the reply could run it only after the release.
        bool ran = false, executing = false;
        EventQueue::post(&marker, [&] {
            ran = true;
            executing = control->StillExecuting();
        });
        ASSERT_TRUE(testing::waitReal([&] { return ran; }, kEndMs));
        EXPECT_TRUE(executing);
        EXPECT_EQ(server.records(QStringLiteral("RELEASED")), held);
        ASSERT_TRUE(server.stopHolding());
        const qint64 heldAtLeast = heldFor.elapsed();
        ASSERT_TRUE(server.release());
        ASSERT_TRUE(ended()) << serverLog().toStdString();
        EXPECT_EQ(states, kSuccess) << control->ResponseCode() << " " << control->ResponseInfo().toStdString();
        c.done();
        // The wait was timed: the slowest reply took at least as long as the
        // hold the test saw, and names its command's verb alone.
        const TransferReply slowest = control->SlowestReply();
        EXPECT_GE(slowest.ms, heldAtLeast);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{3,4}$")).match(slowest.command).hasMatch())
            << slowest.command.toStdString();
    }
}

// A cancel inside a held reply returns with the control idle; the session
// goes (the server sees the client leave and never carries the command
// out), no state of it arrives, and the next request runs. The control's
// end inside a held reply lets the session go the same way, without
// waiting for the reply limit.
TEST_F(CurlHeldReplyTest, ACancelOrTheControlsEndInsideAHeldReplyLetsTheSessionGo) {
    for (const bool end : {false, true}) {
        SCOPED_TRACE(end ? "the control's end" : "a cancel");
        ASSERT_TRUE(WriteBytes(folder() + QStringLiteral("/newreq.hld"), "held"));
        ASSERT_TRUE(WriteBytes(folder() + QStringLiteral("/newreq.txt"), "live"));
        ASSERT_TRUE(server.hold(QStringLiteral("DELE newreq.hld")));
        const int held = server.records(QStringLiteral("HELD"));
        const int abandoned = server.records(QStringLiteral("ABANDONED"));
        states.clear();
        control->Execute({server.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.hld"), {}});
        ASSERT_TRUE(heldNow(held)) << serverLog().toStdString();
        ASSERT_TRUE(server.stopHolding());
        const size_t seen = states.size();
        if (end) {
            QElapsedTimer ending;
            ending.start();
            control.reset();
            // Far below the reply limit (60 s) on any machine.
            EXPECT_LT(ending.elapsed(), 30000);
        } else {
            control->Cancel();
            EXPECT_FALSE(control->StillExecuting());
        }
        ASSERT_TRUE(testing::waitReal([&] { return server.records(QStringLiteral("ABANDONED")) > abandoned; }, kEndMs))
            << serverLog().toStdString();
        EXPECT_EQ(FileBytes(folder() + QStringLiteral("/newreq.hld")), "held");
        if (end) make();
        // The next request: only its own states come.
        EXPECT_EQ(states.size(), seen);
        states.clear();
        control->Execute({server.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.txt"), {}});
        ASSERT_TRUE(ended()) << serverLog().toStdString();
        EXPECT_EQ(states, kSuccess) << control->ResponseCode() << " " << control->ResponseInfo().toStdString();
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/newreq.txt")));
    }
}

}  // namespace
}  // namespace snv
