/*
 * Checks the form controls from both sides: through their own properties and events, and through
 * the Qt widgets and actions beneath them. The tests share one form class holding the controls;
 * handlers are assigned as lambdas that count or record, and input is made by calling click(),
 * sending events or triggering actions. The form is not shown, so state has to read back correctly
 * while hidden. Many cases turn on which changes raise an event and which must stay silent.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <stdexcept>

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/screen.h"

namespace snv {
namespace {

// Controls are built in the order declared, each with its container as parent. Frame1 must
// therefore stand before its two option buttons, and mnu_File before its entries.
class Panel : public FormOf<Panel> {
public:
    Label Label1{this};
    CommandButton Command1{this};
    TextBox Text1{this};
    CheckBox Check1{this};
    Frame Frame1{this};
    OptionButton Option1{&Frame1};
    OptionButton Option2{&Frame1};
    ComboBox Combo1{this};
    ComboBox Combo2{this, vbComboDropdownList};
    ListBox List1{this};
    ProgressBar Progress1{this};
    StatusBar StatusBar1{this, 8};
    ControlArray<CommandButton> ClrCue{this, 1, 6};
    Menu mnu_File{this, "&File"};
    Menu mnu_File_Run{&mnu_File, "&Run Juke Box", "F12"};
    Menu mnu_File_Sep{&mnu_File, "-"};
};

class ControlsTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Forms are shared through instance(), so they are reset here to keep values and handlers
        // from reaching the next test.
        resetAllForms();
        setScreenDpiForTests(0);
    }
    // Fetched again for every test, as each test has its own fixture object.
    Panel& p = Panel::instance();
};

// Sends a key press that carries only its text. sendEvent delivers it before returning, so the
// result can be checked on the next line.
void typeInto(QWidget* w, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

TEST_F(ControlsTest, ColoursReadBackExactlyAndShowTheirColour) {
    const QPalette system = QApplication::palette();
    struct Case {
        Color set;
        QColor shown;
    };
    // The lowest byte of a colour is red and the third is blue, the reverse of the usual web
    // order: 0x40C0 has red C0, green 40 and blue 0. The system colours are compared with the
    // application's palette instead of fixed values.
    const Case cases[] = {
        {0xFF8080, QColor(0x80, 0x80, 0xFF)},  // light blue
        {0x80FF80, QColor(0x80, 0xFF, 0x80)},  // light green
        {0xC0C0C0, QColor(0xC0, 0xC0, 0xC0)},
        {RGB(0, 255, 0), QColor(0, 255, 0)},
        {0x40C0, QColor(0xC0, 0x40, 0)},
        {vbButtonFace, system.color(QPalette::Button)},
        {static_cast<Color>(-2147483633), system.color(QPalette::Button)},  // &H8000000F as a signed number
        {vbWindowBackground, system.color(QPalette::Base)},
        {vbHighlight, system.color(QPalette::Highlight)},
    };
    for (const Case& c : cases) {
        p.Command1.setBackColor(c.set);
        // The property returns the number that was set, even for a system colour, and not the
        // colour it resolves to.
        EXPECT_EQ(p.Command1.BackColor(), c.set);
        EXPECT_EQ(p.Command1.widget()->palette().color(QPalette::Button), c.shown) << std::hex << c.set;
        p.Label1.setBackColor(c.set);
        p.Label1.setForeColor(c.set);
        EXPECT_EQ(p.Label1.BackColor(), c.set);
        EXPECT_EQ(p.Label1.ForeColor(), c.set);
        EXPECT_EQ(p.Label1.widget()->palette().color(QPalette::Window), c.shown) << std::hex << c.set;
        EXPECT_EQ(p.Label1.widget()->palette().color(QPalette::WindowText), c.shown) << std::hex << c.set;
    }
    EXPECT_EQ(p.Text1.BackColor(), vbWindowBackground);  // designer defaults
    EXPECT_EQ(p.Check1.ForeColor(), vbButtonText);
}

TEST_F(ControlsTest, CaptionsKeepTheirAmpersands) {
    p.Command1.setCaption("&Save And Close");
    EXPECT_EQ(p.Command1.Caption(), "&Save And Close");
    EXPECT_EQ(static_cast<QPushButton*>(p.Command1.widget())->text(), "&Save And Close");
    p.Label1.setCaption("Rock & Roll <b>");
    EXPECT_EQ(p.Label1.Caption(), "Rock & Roll <b>");
    // Plain text format keeps "<b>" visible as typed instead of turning it into markup.
    EXPECT_EQ(static_cast<QLabel*>(p.Label1.widget())->textFormat(), Qt::PlainText);
    EXPECT_EQ(p.mnu_File_Run.Caption(), "&Run Juke Box");
    EXPECT_EQ(p.mnu_File_Run.action()->text(), "&Run Juke Box");
    EXPECT_EQ(p.mnu_File_Run.action()->shortcut(), QKeySequence(Qt::Key_F12));
    EXPECT_TRUE(p.mnu_File_Sep.action()->isSeparator());
}

TEST_F(ControlsTest, PositionsInTwipsAndStateIndependentOfTheWindow) {
    setScreenDpiForTests(96);
    p.Command1.Move(120, 3600, 1095, 375);
    EXPECT_DOUBLE_EQ(p.Command1.Left(), 120);
    EXPECT_DOUBLE_EQ(p.Command1.Top(), 3600);
    EXPECT_DOUBLE_EQ(p.Command1.Width(), 1095);
    EXPECT_DOUBLE_EQ(p.Command1.Height(), 375);
    // At 96 dots per inch a pixel is 1440 / 96 = 15 twips: 120 gives 8, 3600 gives 240, 1095 gives
    // 73 and 375 gives 25.
    EXPECT_EQ(p.Command1.widget()->geometry(), QRect(8, 240, 73, 25));

    // The window is hidden; the controls' own switches still read as set.
    EXPECT_TRUE(p.Command1.Visible());
    p.Command1.setVisible(false);
    EXPECT_FALSE(p.Command1.Visible());
    p.Frame1.setEnabled(false);
    // Disabling the frame leaves the button's own switch as it was, although Qt treats the child
    // widget as disabled too.
    EXPECT_TRUE(p.Option1.Enabled());
    EXPECT_EQ(p.Option1.widget()->parentWidget(), p.Frame1.widget());
}

TEST_F(ControlsTest, ButtonClickByOperatorAndByCode) {
    int clicks = 0;
    p.Command1.Click = [&] { ++clicks; };
    static_cast<QPushButton*>(p.Command1.widget())->click();
    // Setting the value presses the button: Click runs once more, and the value reads false again
    // afterwards.
    p.Command1.setValue(true);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(p.Command1.Value());

    // A failing handler reaches code that pressed the button, not the event loop.
    p.Command1.Click = [] { throw std::runtime_error("fails"); };
    EXPECT_THROW(p.Command1.setValue(true), std::runtime_error);
    EXPECT_NO_THROW(static_cast<QPushButton*>(p.Command1.widget())->click());
}

TEST_F(ControlsTest, CheckBoxClickRunsOnEveryChangeOfValue) {
    std::vector<int> seen;
    p.Check1.Click = [&] { seen.push_back(p.Check1.Value()); };
    p.Check1.setValue(1);
    p.Check1.setValue(1);  // no change, no click
    p.Check1.setValue(2);
    auto* box = static_cast<QCheckBox*>(p.Check1.widget());
    box->click();  // the operator: a greyed box becomes ticked
    box->click();
    p.Check1.setValue(7);  // refused
    // In order: set to 1, set to 2, the operator's click from 2 to 1, and the next from 1 to 0.
    // The repeated 1 and the refused 7 leave no entry.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(p.Check1.Value(), 0);
}

TEST_F(ControlsTest, MouseDownComesBeforeTheClickWithButtonShiftAndPlace) {
    std::vector<QString> seen;
    p.Check1.MouseDown = [&](int button, int shift, double x, double y) {
        seen.push_back(
            QStringLiteral("down %1 %2 %3 %4 %5").arg(button).arg(shift).arg(x).arg(y).arg(p.Check1.Value()));
    };
    p.Check1.Click = [&] { seen.push_back(QStringLiteral("click %1").arg(p.Check1.Value())); };
    // The box is already 0, so this records no click.
    p.Check1.setValue(0);
    QWidget* w = p.Check1.widget();
    const QPointF at(2, 3);
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                      Qt::ShiftModifier | Qt::ControlModifier);
    // The right button press brings only MouseDown; the click() below supplies the change of value
    // without a mouse press.
    QApplication::sendEvent(w, &press);
    static_cast<QCheckBox*>(w)->click();
    const QString x = QString::number(2 * Screen::TwipsPerPixelX()), y = QString::number(3 * Screen::TwipsPerPixelY());
    // Button 2 is the right one, and 3 is Shift (1) plus Ctrl (2). The place is in twips, and the
    // value is still 0 because MouseDown runs before the change.
    EXPECT_EQ(seen, (std::vector<QString>{QStringLiteral("down 2 3 %1 %2 0").arg(x, y), "click 1"}));
}

TEST_F(ControlsTest, OptionButtonsOfOneContainerExcludeEachOther) {
    int clicks1 = 0, clicks2 = 0;
    p.Option1.Click = [&] { ++clicks1; };
    p.Option2.Click = [&] { ++clicks2; };
    p.Option1.setValue(true);
    p.Option2.setValue(true);
    EXPECT_FALSE(p.Option1.Value());
    EXPECT_TRUE(p.Option2.Value());
    // Clearing the chosen button leaves neither chosen.
    p.Option2.setValue(false);
    EXPECT_FALSE(p.Option2.Value());
    // Each button counts only its own choosing: Option1 being pushed out and Option2 being cleared
    // raise no Click.
    EXPECT_EQ(clicks1, 1);
    EXPECT_EQ(clicks2, 1);
}

TEST_F(ControlsTest, TextBoxChangeWhenTypedOrSet) {
    int changes = 0;
    p.Text1.Change = [&] { ++changes; };
    p.Text1.setText("c:\\ktrvsnv\\dj1.mdb");
    p.Text1.setText("c:\\ktrvsnv\\dj1.mdb");
    typeInto(p.Text1.widget(), "x");
    EXPECT_EQ(p.Text1.Text(), "c:\\ktrvsnv\\dj1.mdbx");
    // One change for the first text and one for the typed letter; setting the same text again
    // raises none.
    EXPECT_EQ(changes, 2);
    p.Text1.setLocked(true);
    typeInto(p.Text1.widget(), "y");
    EXPECT_EQ(p.Text1.Text(), "c:\\ktrvsnv\\dj1.mdbx");
}

TEST_F(ControlsTest, ComboListChoiceTextAndItemData) {
    int clicks = 0, changes = 0;
    ComboBox& c = p.Combo1;
    c.Click = [&] { ++clicks; };
    c.Change = [&] { ++changes; };
    for (int i = 1; i <= 6; ++i) c.AddItem(QString::number(i));
    EXPECT_EQ(c.ListCount(), 6);
    EXPECT_EQ(c.ListIndex(), -1);  // adding chooses nothing
    EXPECT_EQ(c.Text(), "");
    // NewIndex is the place of the item added last, here the sixth, counted from 0.
    EXPECT_EQ(c.NewIndex(), 5);
    c.AddItem("0", 0);
    EXPECT_EQ(c.List(0), "0");

    c.setText(" 2");  // matches no item exactly
    // The text is kept with its leading blank and is not matched to the item "2". It counts as a
    // Change, not a Click.
    EXPECT_EQ(c.Text(), " 2");
    EXPECT_EQ(c.ListIndex(), -1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(changes, 1);

    // Index 2 holds "2" because "0" was put in front of the numbers.
    c.setListIndex(2);
    EXPECT_EQ(c.Text(), "2");
    EXPECT_EQ(clicks, 1);
    // The number is too large for 32 bits and must come back whole.
    c.setItemData(2, 4000000000LL);
    EXPECT_EQ(c.ItemData(2), 4000000000LL);

    c.RemoveItem(2);  // the chosen item
    EXPECT_EQ(c.ListIndex(), -1);
    // Six numbers and the "0" made seven items; one is gone, so index 6 below is just past the
    // end.
    EXPECT_EQ(c.ListCount(), 6);
    EXPECT_THROW(c.List(6), std::out_of_range);
    EXPECT_THROW(c.setListIndex(9), std::out_of_range);
    c.Clear();
    EXPECT_EQ(c.ListCount(), 0);
    EXPECT_EQ(c.Text(), "");
}

TEST_F(ControlsTest, DropdownListTextChoosesAnItem) {
    ComboBox& c = p.Combo2;
    c.AddItem("12:02:00 AM");
    c.AddItem("12:15:00 AM");
    EXPECT_EQ(c.ListIndex(), -1);
    c.setText("12:15:00 AM");
    EXPECT_EQ(c.ListIndex(), 1);
    // A text that is not in the list is ignored and the earlier choice stays.
    c.setText("not there");
    EXPECT_EQ(c.ListIndex(), 1);
    EXPECT_EQ(static_cast<QComboBox*>(c.widget())->isEditable(), false);
}

TEST_F(ControlsTest, ListBoxChoice) {
    std::vector<int> seen;
    ListBox& l = p.List1;
    l.Click = [&] { seen.push_back(l.ListIndex()); };
    l.AddItem("b");
    l.AddItem("a", 0);
    EXPECT_EQ(l.ListIndex(), -1);
    // "a" was inserted in front, so "b" has moved to index 1.
    l.setListIndex(1);
    EXPECT_EQ(l.Text(), "b");
    l.setListIndex(1);
    l.RemoveItem(1);
    EXPECT_EQ(l.ListIndex(), -1);
    EXPECT_EQ(l.Text(), "");
    // Neither choosing the same item again nor removing it raises a Click.
    EXPECT_EQ(seen, (std::vector<int>{1}));
}

TEST_F(ControlsTest, ControlArrayByIndexWithSetupForLaterElements) {
    std::vector<int> clicked;
    p.ClrCue.setup([&](int i, CommandButton& b) {
        b.setToolTipText("Remove This Selection From Cue");
        // The index is captured by value because the handler runs long after setup has passed on
        // to other elements.
        b.Click = [&clicked, i] { clicked.push_back(i); };
    });
    EXPECT_EQ(p.ClrCue.Count(), 6);
    EXPECT_EQ(p.ClrCue.LBound(), 1);
    EXPECT_EQ(p.ClrCue.UBound(), 6);
    p.ClrCue(3).setValue(true);
    EXPECT_EQ(p.ClrCue(6).ToolTipText(), "Remove This Selection From Cue");
    EXPECT_THROW(p.ClrCue(0), std::out_of_range);
    // Index 6 is taken already, which is a different error from an index that does not exist.
    EXPECT_THROW(p.ClrCue.add(6), std::logic_error);

    p.ClrCue.add(9).setValue(true);  // loaded later, wired by the setup
    // The upper bound is the highest index in use; gaps such as 8 are allowed below it.
    EXPECT_EQ(p.ClrCue.UBound(), 9);
    EXPECT_FALSE(p.ClrCue.exists(8));
    p.ClrCue.remove(9);
    EXPECT_FALSE(p.ClrCue.exists(9));
    EXPECT_EQ(clicked, (std::vector<int>{3, 9}));
}

TEST_F(ControlsTest, ProgressBarRefusesValuesOutsideItsRange) {
    p.Progress1.setMax(200);
    p.Progress1.setValue(150);
    p.Progress1.setValue(201);
    // A value above the maximum is dropped, not cut down to 200.
    EXPECT_EQ(p.Progress1.Value(), 150);
    EXPECT_EQ(static_cast<QProgressBar*>(p.Progress1.widget())->value(), 150);
}

TEST_F(ControlsTest, StatusBarPanelsAreOneBased) {
    p.StatusBar1.Panels(5).setText(" 3");
    p.StatusBar1.Panels(5).setToolTipText("Total Selections Played This Session");
    EXPECT_EQ(p.StatusBar1.Panels(5).Text(), " 3");
    EXPECT_EQ(p.StatusBar1.Panels(5).ToolTipText(), "Total Selections Played This Session");
    EXPECT_EQ(p.StatusBar1.Count(), 8);
    EXPECT_THROW(p.StatusBar1.Panels(0), std::out_of_range);
    EXPECT_THROW(p.StatusBar1.Panels(9), std::out_of_range);
}

TEST_F(ControlsTest, MenuClickAndCheckedState) {
    int runs = 0, opened = 0;
    p.mnu_File_Run.Click = [&] { ++runs; };
    p.mnu_File.Click = [&] { ++opened; };
    p.mnu_File_Run.setChecked(true);
    p.mnu_File_Run.action()->trigger();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(p.mnu_File_Run.Checked());  // choosing does not untick
    EXPECT_TRUE(p.mnu_File_Run.action()->isChecked());
    // Stands in for the operator opening the menu, without a popup appearing on screen.
    emit p.mnu_File.submenu()->aboutToShow();
    EXPECT_EQ(opened, 1);

    p.mnu_File_Run.setEnabled(false);
    EXPECT_FALSE(p.mnu_File_Run.Enabled());
    EXPECT_FALSE(p.mnu_File_Run.action()->isEnabled());
    // Only the File menu sits on the bar; its entry and separator belong to the submenu.
    EXPECT_EQ(p.menuBar()->actions().size(), 1);
}

TEST_F(ControlsTest, ClientAreaLiesBetweenMenuBarAndStatusBar) {
    setScreenDpiForTests(96);
    p.Move(0, 0, 9000, 6000);
    const int bars = p.menuBar()->sizeHint().height() + p.StatusBar1.widget()->sizeHint().height();
    EXPECT_DOUBLE_EQ(p.ScaleWidth(), 9000);
    // The bars are measured in pixels and turned into twips at 15 each. They take away height
    // only, so the width above stays whole.
    EXPECT_DOUBLE_EQ(p.ScaleHeight(), 6000 - bars * 15.0);
}

}  // namespace
}  // namespace snv
