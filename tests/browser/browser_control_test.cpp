/*
 * Drives a real Browser control on a host form and checks what it reports about title, address,
 * history, progress and busy state. Pages come from a temporary file or from the LoopbackServer
 * each test owns. The fixture records the control's two download events in one list, which load()
 * clears before it navigates and finished() then reads. A test that starts a navigation in another
 * way has to clear the list itself, or the "complete" of the load before it would count for the
 * new one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "platform/browser.h"
#include "platform/form.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {

namespace {
class BrowserHost : public FormOf<BrowserHost> {
public:
    // Members are constructed before the constructor body runs, so brw is ready to be moved
    // although it is declared below.
    BrowserHost() { brw.Move(0, 0, 6000, 4000); }
    Browser brw{this};
};

class BrowserControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        host = &BrowserHost::instance();
        host->Show();
        b().DownloadBegin = [this] { events.append("begin"); };
        b().DownloadComplete = [this] { events.append("complete"); };
    }
    // The handlers from SetUp capture the fixture, so the forms are reset while the events list
    // still exists.
    void TearDown() override { resetAllForms(); }
    Browser& b() { return host->brw; }
    // Navigates and waits until the engine reports the end of the load.
    bool load(const QString& address) {
        events.clear();
        b().Navigate(address);
        return finished();
    }
    // Needs both signs: "complete" shows that a load has ended since the list was cleared, and
    // Busy() that no other one is running.
    bool finished() {
        return waitUntil([this] { return events.contains("complete") && !b().Busy(); });
    }

    BrowserHost* host = nullptr;
    QStringList events;
    LoopbackServer server;
};
}  // namespace

TEST_F(BrowserControlTest, OpensALocalPageByItsPath) {
    QTemporaryDir dir;
    QFile f(dir.filePath("help.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><head><title>Quick Help</title></head><body>help</body></html>");
    // Closing flushes the buffered text to disk before the engine reads the file.
    f.close();

    ASSERT_TRUE(load(f.fileName()));
    EXPECT_EQ(b().LocationName(), "Quick Help");
    EXPECT_EQ(b().LocationURL(), QUrl::fromLocalFile(f.fileName()).toString());
    EXPECT_EQ(events.first(), "begin");
    EXPECT_EQ(b().Progress(), 100);
}

TEST_F(BrowserControlTest, OpensAPageOnTheLoopbackServer) {
    server.page("/power", "Network Home");
    ASSERT_TRUE(load(server.url("/power")));
    EXPECT_EQ(b().LocationName(), "Network Home");
    EXPECT_EQ(b().LocationURL(), server.url("/power"));
    // The whole list is compared, so fetching the page twice would fail here.
    EXPECT_EQ(server.requests(), QStringList{"/power"});
}

TEST_F(BrowserControlTest, AnAddressWithoutSchemeIsAWebAddress) {
    server.page("/a", "Page A");
    ASSERT_TRUE(load(server.hostAndPort() + "/a"));
    EXPECT_EQ(b().LocationName(), "Page A");
}

TEST_F(BrowserControlTest, BackAndForwardWalkTheHistory) {
    server.page("/a", "Page A");
    server.page("/b", "Page B");
    EXPECT_FALSE(b().CanGoBack());
    b().GoBack();  // nothing to go back to: nothing starts
    EXPECT_FALSE(b().Busy());

    ASSERT_TRUE(load(server.url("/a")));
    ASSERT_TRUE(load(server.url("/b")));
    ASSERT_TRUE(b().CanGoBack());

    events.clear();
    b().GoBack();
    // Checked before any wait: the control has to count as busy from the call itself, not from the
    // engine's first event.
    EXPECT_TRUE(b().Busy());
    ASSERT_TRUE(finished());
    EXPECT_EQ(b().LocationName(), "Page A");
    EXPECT_TRUE(b().CanGoForward());

    events.clear();
    b().GoForward();
    ASSERT_TRUE(finished());
    EXPECT_EQ(b().LocationName(), "Page B");
    EXPECT_FALSE(b().CanGoForward());
}

TEST_F(BrowserControlTest, RefreshLoadsThePageAgain) {
    server.page("/a", "Page A");
    ASSERT_TRUE(load(server.url("/a")));
    events.clear();
    b().Refresh();
    EXPECT_TRUE(b().Busy());
    ASSERT_TRUE(finished());
    // One request from load() and one from Refresh(), so the page must come from the server again
    // and not from a cache.
    EXPECT_EQ(server.count("/a"), 2);
}

TEST_F(BrowserControlTest, StopEndsALoadThatDoesNotFinish) {
    LoopbackServer::Response slow;
    slow.body = "<html><head><title>Slow</title></head><body>start";
    slow.hold = true;
    server.set("/slow", slow);

    events.clear();
    b().Navigate(server.url("/slow"));
    EXPECT_TRUE(b().Busy());
    // Waits until the server holds the request and the control has reported the start, so that
    // Stop() meets a load under way.
    ASSERT_TRUE(waitUntil([&] { return server.held() == 1 && events.contains("begin"); }));
    EXPECT_TRUE(b().Busy());
    EXPECT_FALSE(events.contains("complete"));

    b().Stop();
    // Busy() drops within the call, while the "complete" event may follow later from the event
    // loop.
    EXPECT_FALSE(b().Busy());
    ASSERT_TRUE(waitUntil([&] { return events.contains("complete"); }));
    EXPECT_FALSE(b().Busy());
}

TEST_F(BrowserControlTest, DownloadsAreRefusedAndTheOperatorIsTold) {
    struct Case {
        const char* path;
        QByteArray type;
        QByteArray headers;
    };
    // The first case is a type the engine does not display; the second is plain text that only its
    // header turns into a download.
    const Case cases[] = {
        {"/setup.exe", "application/octet-stream", ""},
        {"/report", "text/plain", "Content-Disposition: attachment; filename=\"report.txt\"\r\n"},
    };
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QStringList before = QDir(downloads).entryList(QDir::Files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        LoopbackServer::Response r;
        r.contentType = c.type;
        r.extraHeaders = c.headers;
        r.body = "MZ not a real program";
        server.set(c.path, r);

        ScriptedDialogs boxes;
        // The answer is queued before navigating, because the message comes up while the wait
        // below runs.
        boxes.answerMsgBox(vbOK, server.url(c.path));
        b().Navigate(server.url(c.path));
        ASSERT_TRUE(waitUntil([&] { return boxes.pending() == 0; }));
        EXPECT_TRUE(boxes.shown()[0].text.contains("does not download files"));
        ASSERT_TRUE(waitUntil([&] { return !b().Busy(); }));
    }
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), before);
}

TEST_F(BrowserControlTest, ANewWindowOpensInTheSameControl) {
    server.page("/a", "Page A");
    server.page("/popup", "Popup");
    ASSERT_TRUE(load(server.url("/a")));
    events.clear();
    b().view()->page()->runJavaScript("window.open('/popup', '_blank');");
    // Waits for the title as well, since Busy() can still be false before the script has started
    // the navigation.
    ASSERT_TRUE(waitUntil([&] { return b().LocationName() == "Popup" && !b().Busy(); }));
    EXPECT_EQ(b().LocationURL(), server.url("/popup"));
}

}  // namespace snv
