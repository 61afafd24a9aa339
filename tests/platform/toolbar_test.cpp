/*
 * Checks that a toolbar button reports its key to the ButtonClick handler, that buttons are found
 * by position or key, and that a disabled one stays silent. The host form records the reported
 * keys in a list, which the test compares after each action.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>
#include <QToolButton>

#include "platform/form.h"
#include "platform/toolbar.h"

namespace snv {

namespace {
class ToolbarHost : public FormOf<ToolbarHost> {
public:
    ToolbarHost() {
        bar.Add("Back", "Back", "Back", QStyle::SP_ArrowBack);
        bar.Add("orbalink", "R&B", "Go To the Network");
        bar.ButtonClick = [this](const ToolbarButton& b) { clicked << b.Key(); };
    }
    Toolbar bar{this};
    QStringList clicked;
};
}  // namespace

TEST(ToolbarTest, AClickedButtonReportsItsKey) {
    ToolbarHost& w = ToolbarHost::instance();
    w.Show();
    ASSERT_EQ(w.bar.Count(), 2);
    // Positions count from 1, so the button added second is 2, and looking it up by key leads back
    // to that position.
    EXPECT_EQ(w.bar.Buttons(2).Key(), "orbalink");
    EXPECT_EQ(w.bar.Buttons("orbalink").Index(), 2);
    EXPECT_EQ(w.bar.Buttons(2).ToolTipText(), "Go To the Network");

    // The operator clicks the second button on screen.
    auto* qbar = qobject_cast<QToolBar*>(w.bar.widget());
    auto* button = qobject_cast<QToolButton*>(qbar->widgetForAction(w.bar.Buttons(2).action()));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "R&&B");  // shown as "R&B", no access key
    button->click();
    EXPECT_EQ(w.clicked, QStringList{"orbalink"});

    // A disabled button does nothing.
    w.bar.Buttons(1).setEnabled(false);
    // Pressing by key must respect the disabled state too: the list still holds just the entry
    // from the earlier click.
    w.bar.press("Back");
    EXPECT_EQ(w.clicked, QStringList{"orbalink"});
    // With two buttons, 3 is the first position past the end; an unknown key throws the same
    // exception.
    EXPECT_THROW(w.bar.Buttons(3), std::out_of_range);
    EXPECT_THROW(w.bar.Buttons("Stop"), std::out_of_range);
    // There is no fixture here, so the test resets the shared form itself.
    resetAllForms();
}

}  // namespace snv
