/*
 * Checks how typed addresses become URLs and when the browser engine may start, depending on the
 * user and two environment variables. The address cases are pure input and output under a
 * temporary SNV_HOME. The engine cases adapt to whoever runs them, and the last test needs the
 * superuser, since only then is the control left without a view.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

#include "platform/browser.h"
#include "platform/form.h"
#include "tests/support/env_guard.h"

namespace snv {

TEST(BrowserAddressTest, AddressesAsTheEngineOpensThem) {
    QTemporaryDir tmp;
    // The drive path in the first case is expected below this directory, so the result does not
    // depend on the machine's real home.
    EnvGuard home("SNV_HOME", tmp.path().toUtf8());
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"C:\\ktrvsnv\\manual\\snvops.htm", QUrl::fromLocalFile(tmp.path() + "/manual/snvops.htm").toString()},
        {"/usr/share/doc/x.htm", "file:///usr/share/doc/x.htm"},
        {"http://example.net/power", "http://example.net/power"},
        {"https://example.net/a?b=1", "https://example.net/a?b=1"},
        {"www.example.net/power/search.htm", "http://www.example.net/power/search.htm"},
        {"  about:blank ", "about:blank"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(browserAddress(c.in).toString(), c.out) << c.in.toStdString();
    }
    // Empty and blank input both give an invalid URL rather than some default page.
    EXPECT_FALSE(browserAddress("").isValid());
    EXPECT_FALSE(browserAddress("   ").isValid());
}

TEST(BrowserAddressTest, TheEngineStartsForTheSuperuserOnlyWithItsSandboxSwitchedOff) {
    // The first two cases expect !root, so the table holds for an ordinary user and for the
    // superuser alike.
    const bool root = geteuid() == 0;
    const struct {
        const char* name;
        QByteArray disable, flags;
        bool starts;
    } cases[] = {
        {"sandbox on", QByteArray(), QByteArray(), !root},
        {"other flags", QByteArray(), "--disable-gpu", !root},
        {"switched off", "1", QByteArray(), true},
        {"switched off by flag", QByteArray(), "--disable-gpu --no-sandbox", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The guards live for one pass of the loop, so no case sees the settings of the one
        // before.
        EnvGuard disable("QTWEBENGINE_DISABLE_SANDBOX", c.disable);
        EnvGuard flags("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
        EXPECT_EQ(BrowserEngineCanStart(), c.starts);
    }
}

namespace {
class BrowserHost : public FormOf<BrowserHost> {
public:
    Browser WebBrowser1{this};
};
}  // namespace

// Run as the superuser with the sandbox on, the engine would end the whole
// program: the control shows a notice in place of pages and does nothing.
TEST(BrowserAddressTest, WhereTheEngineCannotStartTheControlStaysEmptyAndTheProgramGoesOn) {
    if (geteuid() != 0) GTEST_SKIP() << "only the superuser meets the sandbox refusal";
    EnvGuard disable("QTWEBENGINE_DISABLE_SANDBOX", QByteArray());
    EnvGuard flags("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray());
    BrowserHost& host = BrowserHost::instance();
    Browser& b = host.WebBrowser1;
    EXPECT_EQ(b.view(), nullptr);
    b.Navigate("about:blank");
    b.Refresh();
    b.GoBack();
    b.Stop();
    EXPECT_FALSE(b.Busy());
    EXPECT_EQ(b.LocationURL(), "");
    EXPECT_FALSE(b.CanGoBack());
    // The form is unloaded while both guards are still in force.
    Forms::unload<BrowserHost>();
}

}  // namespace snv
