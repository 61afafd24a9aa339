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
#include "player/playout/form1.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/mp_fm.h"
#include "player/playout/playout_link.h"
#include "player/recorder/enc_rep.h"
#include "player/recorder/recorder_profiles.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/schedule/advschedule.h"
#include "player/schedule/form2.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/frm_about.h"
#include "player/startup/db_files.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_setup.h"
#include "player/startup/frm_system_info.h"
#include "player/startup/startup_db.h"
#include "platform/cd_sim.h"
#include "platform/encoder.h"
#include "platform/encoder_sim.h"
#include "tests/support/env_guard.h"
#include "tests/support/layout_check.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

// A date and time in its longest form, as the status panels show it.
const QString kWhen = QStringLiteral("12/28/2024 12:00:00 PM");

// Adds a simulated CD drive and a simulated encoder to the library editor's fixture, for the CD
// player and recorder windows. The environment guard, the drive and the encoder hooks are members,
// so they are in place before SetUp runs and last until TearDown has returned.
class PlayerWindowLayoutTest : public testing::LibraryEditorTest {
protected:
    void SetUp() override {
        LibraryEditorTest::SetUp();
        setSimCdDrive(&drive);
    }
    void TearDown() override {
        // The base fixture is torn down while the drive is still registered; only then is the
        // pointer to it taken back. The drive is a member of this object, so a pointer left behind
        // would dangle once the test object is gone.
        LibraryEditorTest::TearDown();
        setSimCdDrive(nullptr);
    }
    // Two pages of songs with their artists, requested and charted: every
    // slot of the jukebox page shows an artist line, a title and a count.
    void addSongs() {
        // The two picks stand three words apart in a ring of eight, so a title never repeats a
        // word: i = 0 gives "Blue Summer Parade Waltz 1", i = 7 gives "Midnight River Parade Waltz
        // 8". The number at the end keeps all 28 titles different.
        const char* const words[] = {"Blue", "Night", "River", "Summer", "Golden", "Silver", "Electric", "Midnight"};
        for (int i = 0; i < 28; ++i) {
            selection::SongRow r = selection::fixtures::playableSong(
                clock.now() - 100,
                QStringLiteral("%1 %2 Parade Waltz %3").arg(words[i % 8], words[(i + 3) % 8]).arg(i + 1),
                QStringLiteral("The Amplitude Sisters %1").arg(i + 1));
            r[song::Sel] = Value(i % 3);
            r[song::T40] = Value(i % 5);
            // A failed ASSERT leaves addSongs only, not the test that called it; the caller goes
            // on with the songs added so far.
            ASSERT_GT(selection::fixtures::addSong(db, r), 0) << db.lastError().toStdString();
        }
        // The row that stands for a playlist: the playlist's name is its title. The case that
        // edits a playlist later expects this name in Label15, so the two texts must change
        // together.
        selection::SongRow header = selection::fixtures::playableSong(
            clock.now() - 100, QStringLiteral("Saturday Night Dance Mix"), QStringLiteral("SNVMS PlayList"));
        header[song::LongTitle] = Value(QStringLiteral("DJPLRandom"));
        ASSERT_GT(selection::fixtures::addSong(db, header), 0) << db.lastError().toStdString();
    }
    EnvGuard simulatedCd{"SNV_SIMULATED_CD", "1"};
    SimCdDrive drive;
    // Each call of the hook makes a new SimEncoder owned by the caller, so no state is carried
    // from one encoder to the next.
    ScopedEncoderHooks encoder{{[]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(); }}};
};

// Shows the window and lets Qt handle the waiting events first, because sizes and positions can
// still change while a show is being processed. An empty list means that no problem was found.
QStringList problemsOf(Form& window) {
    window.Show();
    QApplication::processEvents();

    return LayoutProblems(window.widget());
}

TEST_F(PlayerWindowLayoutTest, NoControlCoversAnotherOrCutsItsCaption) {
    // Opens one tab of the library editor. The window is a single shared instance, so texts put
    // into its fields by one case are still there when a later case comes back to the same tab.
    auto editorTab = [](int index) -> Form& {
        frmSonvareDb& w = frmSonvareDb::instance();
        w.SSTab1.setTab(index);
        return w;
    };
    // The states are held as functions, not as windows, so that each is set up only when its turn
    // comes. Their order matters: the windows and the database are shared by the whole list, and
    // the later jukebox cases build on the songs and the playlist choice of the earlier ones.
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
        {"Library editor, Base Schedule with the longest reset dates",
         [&]() -> Form& {
             // The window comes back as a plain Form, which has no txtFields, so the fields are
             // reached through the instance; it is the same window.
             Form& w = editorTab(1);
             for (int box : {24, 25, 26}) frmSonvareDb::instance().txtFields(box).setText(kWhen);
             return w;
         }},
        {"Library editor, Charts", [&]() -> Form& { return editorTab(2); }},
        {"Library editor, Search", [&]() -> Form& { return editorTab(3); }},
        {"Library editor, Search at the folder step from the main window's menu",
         []() -> Form& {
             // The answer has to be lined up before the click, since the message box comes up
             // inside the handler. verifyDone afterwards makes the case fail if the expected box
             // did not come.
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
        {"Library editor, Preview with cue points of a long file",
         [&]() -> Form& {
             Form& w = editorTab(4);
             for (int box : {28, 29, 30, 31}) frmSonvareDb::instance().txtFields(box).setText("3599.999");
             frmSonvareDb::instance().txtFields(32).setText("-9000");
             return w;
         }},
        {"Auto Load Wizard", []() -> Form& { return AdWiz::instance(); }},
        {"Category window", []() -> Form& { return frmTypeLookup::instance(); }},
        {"Loading window", []() -> Form& { return frmLoding::instance(); }},
        {"On air window", []() -> Form& { return FrmOnAir::instance(); }},
        {"Players window", []() -> Form& { return frmViewer::instance(); }},
        {"Advanced schedule", []() -> Form& { return Advschedule::instance(); }},
        {"Schedule list", []() -> Form& { return Form2::instance(); }},
        {"Schedule editor", []() -> Form& { return frmSchedule1::instance(); }},
        {"About", []() -> Form& { return frmAbout::instance(); }},
        {"Jukebox page, every slot filled",
         [this]() -> Form& {
             addSongs();
             return Request::instance();
         }},
        {"Jukebox page, the search",
         []() -> Form& {
             Request& p = Request::instance();
             p.Command11_Click();
             return p;
         }},
        {"Jukebox page, choosing a playlist",
         []() -> Form& {
             Request& p = Request::instance();
             ScriptedDialogs boxes;
             // Two boxes follow each other within one click, so both answers are lined up in that
             // order. vbNo picks the EDIT branch of the first question, which leads to the second
             // box.
             boxes.answerMsgBox(vbNo, "YES = NEW Playlist -- NO = EDIT Existing Playlist.")
                 .answerMsgBox(vbOK, "Select your playlist name in the Jukebox by requesting it.");
             p.BtnSrt_Click(10);
             boxes.verifyDone();
             return p;
         }},
        {"Jukebox page, editing a playlist",
         []() -> Form& {
             Request& p = Request::instance();
             // Requests a slot on the page that the case before left waiting for a playlist to be
             // chosen. Run alone, without that case and without addSongs, it would have no
             // playlist to edit.
             p.RB_Click(1);
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbOK, "Now, Press The Request Button - IN ORDER -");
             p.BtnSrt_Click(11);
             boxes.verifyDone();
             // An EXPECT, as in the other functions of this list: the ASSERT macros return without
             // a value and do not compile in a function that returns a Form&.
             EXPECT_EQ(p.Label15.Caption(), "Playlist: Saturday Night Dance Mix");
             return p;
         }},
        {"Recorder", []() -> Form& { return EncRep::instance(); }},
        {"Recorder recording",
         []() -> Form& {
             EXPECT_TRUE(EnsureRecorderProfiles());
             // The players window may still be up from its own case. isLoaded is asked first, so
             // that instance() is called only for a window that exists already.
             if (frmViewer::isLoaded()) frmViewer::instance().Hide();
             EncRep& w = EncRep::instance();
             ScriptedDialogs boxes;
             boxes.answerMsgBox(vbNo, "Adjust the output volume");
             w.StartCDQ_Click();
             boxes.verifyDone();
             // Runs one tick of the recorder's timer by hand, so the texts it writes while
             // recording are on the window without waiting for real time to pass.
             w.Timer1.fire();
             return w;
         }},
        {"Setup with the note of a settings database made anew",
         []() -> Form& {
             EXPECT_TRUE(EnsureInstallDatabases());
             frmSetup& w = frmSetup::instance();
             w.ShowNotice(SettingsResetText());
             return w;
         }},
        {"Setup with the note of a restore that waits",
         []() -> Form& {
             EXPECT_TRUE(EnsureInstallDatabases());
             frmSetup& w = frmSetup::instance();
             // A made-up reason with a long process name and path, to give the notice a long text
             // to fit in.
             w.ShowNotice(RestorePendingText(QStringLiteral("process 123456 (sqlite3) has c:\\ktrvsnv\\dj1.mdb open")));
             return w;
         }},
        {"Intake", []() -> Form& { return Mailfrm::instance(); }},
        {"Intake, its error report",
         []() -> Form& {
             Mailfrm& m = Mailfrm::instance();
             m.Command2_Click();
             return m;
         }},
        {"CD player",
         []() -> Form& {
             EXPECT_TRUE(Form1::LoadAndShow());
             return Form1::instance();
         }},
        {"System information", []() -> Form& { return frmSystemInfo::instance(); }},
        {"Video window", []() -> Form& { return MpFm1::instance(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The problems are joined into one text and compared with the empty one, so a failure
        // prints the full list for the window. EXPECT lets the remaining windows be checked too.
        EXPECT_EQ(problemsOf(c.show()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// The panels the jukebox page shows over its slots (the sorts, the notice
// while it works on its own or while a video window stands beside it): on
// the page, their own controls apart and whole.
TEST_F(PlayerWindowLayoutTest, ThePanelsOverTheJukeboxPageShowTheirControlsWhole) {
    addSongs();
    // The page is shown once and stays up for all three cases. Nothing hides a panel again in
    // between, so Frame4 from the first case can still be visible when the third sets it.
    Request& p = Request::instance();
    p.Show();
    const struct {
        const char* name;
        std::function<Frame&()> show;
    } cases[] = {
        {"Video window beside the page",
         []() -> Frame& {
             // Goes through the hook that the playout side calls instead of setting Frame4 visible
             // directly, so the case also fails if the hook does not bring the panel up.
             playoutLinkHooks().showNotice();
             return Request::instance().Frame4;
         }},
        {"Sorts",
         [&p]() -> Frame& {
             p.BLtr_Click(26);
             return p.Frame3;
         }},
        {"Automatic loading",
         [&p]() -> Frame& {
             // As the automatic start and the nightly job show it.
             p.Frame4.setVisible(true);
             p.Label2.setVisible(true);
             return p.Frame4;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame& panel = c.show();
        QApplication::processEvents();
        ASSERT_TRUE(panel.Visible());
        // geometry() is given in the coordinates of the panel's parent and rect() starts at 0,0,
        // so this comparison holds only while the panel is a direct child of the page's container.
        EXPECT_TRUE(p.containerWidget()->rect().contains(panel.widget()->geometry()));
        // Only the panel's own controls are checked. The panel lies over the jukebox slots on
        // purpose, and a check of the whole page would report those as covered.
        EXPECT_EQ(LayoutProblems(panel.widget()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

}  // namespace
}  // namespace snv
