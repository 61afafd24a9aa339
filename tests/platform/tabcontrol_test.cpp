/*
 * Checks a tab control on a form: tab changes made by code and through the Qt widget reach the
 * same Click handler, and an index outside the pages throws. The form is a shared instance, so the
 * fixture resets all forms after each test.
 */
#include <gtest/gtest.h>

#include <QTabWidget>
#include <stdexcept>
#include <vector>

#include "platform/form.h"
#include "platform/tabcontrol.h"

namespace snv {
namespace {

class TabWindow : public FormOf<TabWindow> {
public:
    // Must stay declared before OnTwo: members are initialized in declaration order, and OnTwo's
    // initializer calls Tabs.page(1).
    SSTab Tabs{this, {"One", "Two", "Three"}};
    Label OnTwo{Tabs.page(1)};
};

class TabControlTest : public ::testing::Test {
protected:
    void TearDown() override { resetAllForms(); }
};

TEST_F(TabControlTest, ChangingTheTabRunsClickWithThePreviousTab) {
    TabWindow& w = TabWindow::instance();
    std::vector<int> previous;
    w.Tabs.Click = [&](int p) { previous.push_back(p); };
    w.Tabs.setTab(2);
    w.Tabs.setTab(2);  // no change, no event
    // The operator picks a tab.
    static_cast<QTabWidget*>(w.Tabs.widget())->setCurrentIndex(1);
    // Click receives the tab being left: moving from 0 to 2 gives 0, and moving from 2 to 1 gives
    // 2.
    EXPECT_EQ(previous, (std::vector<int>{0, 2}));
    EXPECT_EQ(w.Tabs.Tab(), 1);
    EXPECT_EQ(w.OnTwo.widget()->parentWidget(), static_cast<QTabWidget*>(w.Tabs.widget())->widget(1));
}

TEST_F(TabControlTest, TabsOutsideTheRangeAreRefused) {
    TabWindow& w = TabWindow::instance();
    EXPECT_EQ(w.Tabs.Tabs(), 3);
    EXPECT_EQ(w.Tabs.TabCaption(2), "Three");
    EXPECT_THROW(w.Tabs.setTab(3), std::out_of_range);
    EXPECT_THROW(w.Tabs.page(-1), std::out_of_range);
    // A refused index leaves the current tab as it was.
    EXPECT_EQ(w.Tabs.Tab(), 0);
}

}  // namespace
}  // namespace snv
