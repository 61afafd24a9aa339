// The main program's windows as the operator sees them: in the states that
// show the most controls and the longest texts, no control covers another,
// sticks out of its frame or cuts its caption, and every button takes its
// clicks.
#include <gtest/gtest.h>

#include <QApplication>
#include <functional>

#include "platform/form.h"
#include "player/library/ad_wiz.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/frm_loding.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/schedule/advschedule.h"
#include "player/schedule/form2.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/frm_about.h"
#include "player/startup/dj_main.h"
#include "tests/support/layout_check.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

// A date and time in its longest form, as the status panels show it.
const QString kWhen = QStringLiteral("12/28/2024 12:00:00 PM");

class PlayerWindowLayoutTest : public testing::LibraryEditorTest {};

QStringList problemsOf(Form& window) {
    window.Show();
    QApplication::processEvents();
    return LayoutProblems(window.widget());
}

TEST_F(PlayerWindowLayoutTest, NoControlCoversAnotherOrCutsItsCaption) {
    auto editorTab = [](int index) -> Form& {
        frmSonvareDb& w = frmSonvareDb::instance();
        w.SSTab1.setTab(index);
        return w;
    };
    const struct {
        const char* name;
        std::function<Form&()> show;
    } cases[] = {
        {"Main window with the queue's end and the schedule time",
         []() -> Form& {
             DJMain& m = DJMain::instance();
             m.StatusBar1.Panels(3).setText(kWhen);
             m.StatusBar1.Panels(4).setText(kWhen);
             return m;
         }},
        {"Library editor, Categories", [&]() -> Form& { return editorTab(0); }},
        {"Library editor, Base Schedule", [&]() -> Form& { return editorTab(1); }},
        {"Library editor, Charts", [&]() -> Form& { return editorTab(2); }},
        {"Library editor, Search", [&]() -> Form& { return editorTab(3); }},
        {"Library editor, Search at the folder step from the main window's menu",
         []() -> Form& {
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbOK, "Press \"Continue Wizard\" to continue.");
             DJMain::instance().Mnu_Aut_Add_Click();
             boxes.verifyDone();
             return frmSonvareDb::instance();
         }},
        {"Library editor, Search at the folder step",
         []() -> Form& {
             frmSonvareDb& w = frmSonvareDb::instance();
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbOK, "Select a DRIVE and Folder to autoload from");
             w.Command9_Click();
             boxes.verifyDone();
             return w;
         }},
        {"Library editor, Preview", [&]() -> Form& { return editorTab(4); }},
        {"Auto Load Wizard", []() -> Form& { return AdWiz::instance(); }},
        {"Category window", []() -> Form& { return frmTypeLookup::instance(); }},
        {"Loading window", []() -> Form& { return frmLoding::instance(); }},
        {"On air window", []() -> Form& { return FrmOnAir::instance(); }},
        {"Players window", []() -> Form& { return frmViewer::instance(); }},
        {"Advanced schedule", []() -> Form& { return Advschedule::instance(); }},
        {"Schedule list", []() -> Form& { return Form2::instance(); }},
        {"Schedule editor", []() -> Form& { return frmSchedule1::instance(); }},
        {"About", []() -> Form& { return frmAbout::instance(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(problemsOf(c.show()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

}  // namespace
}  // namespace snv
