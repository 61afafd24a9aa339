// The request page's marquee as the program makes it: the platform browser
// control, showing the marquee pages installed in the install folder.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QUrl>

#include "platform/browser.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "player/requests/marquee.h"
#include "tests/browser/web_test_support.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {

namespace {
class MarqueeHost : public FormOf<MarqueeHost> {
public:
    MarqueeHost() { marquee.control->Move(0, 0, 6000, 900); }
    MarqueeControl marquee{makeMarquee(this)};
};

class MarqueeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        qputenv("SNV_HOME", home.path().toUtf8());
        MarqueeHost::instance().Show();
    }
    void TearDown() override {
        resetAllForms();
        qunsetenv("SNV_HOME");
    }
    static Browser& browser() { return dynamic_cast<Browser&>(*MarqueeHost::instance().marquee.control); }
    // Opens a marquee page and waits for the engine to finish.
    static bool open(int page) {
        MarqueeHost::instance().marquee.navigate(marqueePagePath(page));
        return waitUntil([] { return !browser().Busy() && !browser().LocationURL().isEmpty(); });
    }

    QTemporaryDir home;
    ScriptedDialogs boxes;  // no box expected
};
}  // namespace

TEST_F(MarqueeTest, ShowsTheInstalledPagesAndNothingForAMissingOne) {
    ASSERT_TRUE(ensureMarqueePages());
    ASSERT_TRUE(open(1));
    EXPECT_EQ(browser().LocationURL(), QUrl::fromLocalFile(MapPath(marqueePagePath(1))).toString());
    EXPECT_EQ(browser().LocationName(), "Welcome to the Sonvare Music System");
    ASSERT_TRUE(open(10));
    EXPECT_EQ(browser().LocationName(), "Stay tuned: more music is on its way");

    // A page that is not there: the engine's own empty page, no box.
    ASSERT_TRUE(open(11));
    EXPECT_TRUE(browser().LocationURL().endsWith(QLatin1String("snvhead11.htm")));
    boxes.verifyDone();
}

}  // namespace snv
