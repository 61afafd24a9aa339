#include <gtest/gtest.h>

#include "shared/network_pages.h"
#include "tests/support/env_guard.h"

namespace snv {

TEST(NetworkPagesTest, PageAddressesFromTheServerSetting) {
    struct Case {
        QByteArray server;
        QString url;
    };
    const Case cases[] = {
        {"www.example.net", "http://www.example.net/power"},
        {" www.example.net:8080/ ", "http://www.example.net:8080/power"},
        {"http://www.example.net", "http://www.example.net/power"},
        {"https://net.example.org/", "https://net.example.org/power"},
        {"", ""},
        {QByteArray(), ""},
    };
    for (const Case& c : cases) {
        EnvGuard server("SNV_NETWORK_URL", c.server);
        EXPECT_EQ(networkPageUrl(kHomePagePath), c.url) << c.server.constData();
    }
}

}  // namespace snv
