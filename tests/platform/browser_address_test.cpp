#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>
#include <unistd.h>

#include "platform/browser.h"
#include "tests/support/env_guard.h"

namespace snv {

TEST(BrowserAddressTest, AddressesAsTheEngineOpensThem) {
    QTemporaryDir tmp;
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
    EXPECT_FALSE(browserAddress("").isValid());
    EXPECT_FALSE(browserAddress("   ").isValid());
}

TEST(BrowserAddressTest, TheEngineStartsForTheSuperuserOnlyWithItsSandboxSwitchedOff) {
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
        EnvGuard disable("QTWEBENGINE_DISABLE_SANDBOX", c.disable);
        EnvGuard flags("QTWEBENGINE_CHROMIUM_FLAGS", c.flags);
        EXPECT_EQ(BrowserEngineCanStart(), c.starts);
    }
}

}  // namespace snv
