#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <vector>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/prev_instance.h"
#include "platform/value.h"
#include "player/library/schema.h"
#include "player/startup/dj_main.h"
#include "player/schedule/form2.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {
namespace {

using DJMainTest = testing::StartupTest;
using testing::crlf;

// "caption|key" per item, "-" for a separator.
std::vector<QString> menuItems(QMenu* menu) {
    // An item without a key still ends in the bar, as in "&Find And Edit|", so a shortcut added by
    // mistake shows up in the comparison. A separator that carries text becomes "-" plus that text
    // and no longer equals a plain "-".
    std::vector<QString> items;
    for (QAction* a : menu->actions())
        items.push_back(a->isSeparator()
                            ? QStringLiteral("-") + a->text()  // a separator shows no text
                            : a->text() + QLatin1Char('|') + a->shortcut().toString(QKeySequence::PortableText));
    return items;
}

// Qt emits aboutToShow just before a menu pops up. Emitting it by hand runs the handlers that
// refresh the menu without putting a popup on the screen.
void openMenu(Menu& menu) { emit menu.submenu()->aboutToShow(); }

TEST_F(DJMainTest, MenuBarHasTheFiveMenusWithTheirItemsCaptionsAndKeys) {
    DJMain& main = DJMain::instance();
    const std::vector<std::pair<QString, std::vector<QString>>> expected = {
        {"&File",
         {"&Run Juke Box|F12", "&Pause|F2", "&Auto Add Wizard|Ctrl+W", "&Find And Edit|", "Log Viewer|", "-",
          "&Live Recorder|F8", "&Station Manager Plug In|", "&Web Request Page Wizard|", "-", "E&xit|"}},
        {"&View",
         {"&Request List|Ctrl+L", "&Schedule|F3", "Progra&m Director|F4", "Category &Override|F5",
          "View/Hide CD Player|F6", "&Auto Requests|F11", "Advanced Sched|"}},
        {"&Options", {"M&usic Category Setup|Ctrl+T", "S&etup|Ctrl+E"}},
        {"&Window", {"&Fit Window 800x600|"}},
        {"&Help", {"About SNV|", "Quick Help|F1", "System Info|", "Legal Info|"}},
    };
    const QList<QAction*> menus = main.menuBar()->actions();
    // An ASSERT, because the loop below indexes menus by the expected count and would read past
    // the end of a shorter menu bar. The cast is there because QList sizes are signed and vector
    // sizes are not.
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first.toStdString());
        EXPECT_EQ(menus[i]->text(), expected[i].first);
        ASSERT_NE(menus[i]->menu(), nullptr);
        // Whole lists are compared, so the order of the items and the places of the separators
        // count too.
        EXPECT_EQ(menuItems(menus[i]->menu()), expected[i].second);
    }
}

TEST_F(DJMainTest, OpeningTheFileMenuInRemoteUseGreysRunAndAnnouncesRemoteAccess) {
    DJMain& main = DJMain::instance();
    // Set after the window exists: the mode takes effect when the File menu opens, not when the
    // window is created.
    state().Run_Mode = 1;
    openMenu(main.mnu_File);
    EXPECT_FALSE(main.mnu_File_Run.action()->isEnabled());
    EXPECT_EQ(main.Caption(), " Sonvare Music System REMOTE Access Mode (JukeBox Is Disabled)");

    // Normal use enables the item again; the caption is not set back.
    state().Run_Mode = 0;
    openMenu(main.mnu_File);
    EXPECT_TRUE(main.mnu_File_Run.action()->isEnabled());
    EXPECT_EQ(main.Caption(), " Sonvare Music System REMOTE Access Mode (JukeBox Is Disabled)");
}

TEST_F(DJMainTest, FileMenuInNormalUseKeepsTheDesignCaption) {
    DJMain& main = DJMain::instance();
    // Run_Mode 2 leaves the Run item enabled just as 0 does; of the modes tried here, 1 alone
    // greys it.
    state().Run_Mode = 2;
    openMenu(main.mnu_File);
    EXPECT_TRUE(main.mnu_File_Run.action()->isEnabled());
    EXPECT_EQ(main.Caption(), "Sonvare");
}

// The bounds to restore and the window state are recorded separately: a resize while maximized
// updates Win_State but must not overwrite the four bounds, or the normal placement would be lost
// at the next start.
TEST_F(DJMainTest, MaximizedWindowKeepsTheLastNormalBoundsAndTheExitSavesThem) {
    TestProgramEnd end;
    DJMain& main = DJMain::instance();
    main.Show();
    main.Move(300, 600, 9000, 6000);
    QCoreApplication::processEvents();
    // Records 300, 600, 9000, 6000 as the normal bounds while the window is still in the normal
    // state. Without this call there would be nothing for the maximized resize to preserve.
    main.MDIForm_Resize();
    main.setWindowState(vbMaximized);
    QCoreApplication::processEvents();  // the window manager's resize arrives
    // Makes sure that maximizing really changed the width. If it were still 9000, the checks below
    // would pass even for a handler that stored the maximized size.
    ASSERT_NE(main.Width(), 9000);
    main.MDIForm_Resize();

    const Snv1State& st = state();
    EXPECT_EQ(st.Win_Left, 300);
    EXPECT_EQ(st.Win_Top, 600);
    EXPECT_EQ(st.Win_Width, 9000);
    EXPECT_EQ(st.Win_Height, 6000);
    EXPECT_EQ(st.Win_State, vbMaximized);

    // The close box raises both unload events; the program ends once.
    main.Unload(vbFormControlMenu);
    EXPECT_EQ(end.calls, 1);
    const QList<QByteArray> lines = fileBytes("djbp.ini").split('\n');
    // Stops here when the file is too short, before the indexes up to 15 are used.
    ASSERT_GE(lines.size(), 18);
    // Lines 12 to 16: left, height, width, top, state.
    EXPECT_EQ(lines[11], " 300\r");
    EXPECT_EQ(lines[12], " 6000\r");
    EXPECT_EQ(lines[13], " 9000\r");
    EXPECT_EQ(lines[14], " 600\r");
    EXPECT_EQ(lines[15], " 2\r");
}

// The window is never shown, so the resize handler records nothing: Win_Left stays at its starting
// 210 instead of becoming 300, and Win_State stays at 2, the maximized state.
TEST_F(DJMainTest, HiddenWindowLeavesThePlacementAlone) {
    DJMain& main = DJMain::instance();
    main.Move(300, 600, 9000, 6000);
    main.MDIForm_Resize();
    EXPECT_EQ(state().Win_Left, 210);
    EXPECT_EQ(state().Win_State, 2);
}

TEST_F(DJMainTest, ExitSavesTheIntakeSettingsOnlyWhileTheIntakeWindowIsShown) {
    for (bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        // The first pass writes this file. Left in place, it would make the second pass, which
        // expects none, fail.
        QFile::remove(home.filePath("snviis.ini"));
        TestProgramEnd end;
        DJMain& main = DJMain::instance();
        Mailfrm::instance().setVisible(shown);
        main.mnu_File_Exit_Click();
        EXPECT_EQ(end.calls, 1);
        EXPECT_TRUE(QFile::exists(home.filePath("djbp.ini")));
        EXPECT_EQ(QFile::exists(home.filePath("snviis.ini")), shown);
        // Discards the windows this pass has closed or shown, so that the next pass begins with
        // newly created ones and its own end counter.
        resetAllForms();
    }
}

TEST_F(DJMainTest, FitWindowPutsTheWindowInTheNormalStateAtTheDefaultBounds) {
    DJMain& main = DJMain::instance();
    main.Show();
    main.setWindowState(vbMaximized);
    // Triggered while maximized, so the item has to leave that state as well as set the bounds.
    main.Fit_Wind.action()->trigger();
    EXPECT_EQ(main.WindowState(), vbNormal);
    EXPECT_EQ(main.Left(), 210);
    EXPECT_EQ(main.Top(), 525);
    EXPECT_EQ(main.Width(), 11565);
    EXPECT_EQ(main.Height(), 7950);
}

TEST_F(DJMainTest, StatusBarShowsTheDateAndTimeAndKeepsThemCurrent) {
    DJMain& main = DJMain::instance();
    const char* tips[8] = {"Current Date",
                           "Current Time",
                           "Internal Status",
                           "Max Time Until Next Request",
                           "Total Selections Played This Session",
                           "Total HOT Selections Played This Session",
                           "Pgm Mgr Selections Not Found",
                           "Requests Played This Session"};
    ASSERT_EQ(main.StatusBar1.Count(), 8);
    // Panels count from 1 and the array from 0, so panel 8 is compared with tips[7].
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(main.StatusBar1.Panels(i).ToolTipText(), tips[i - 1]);
    // No tick has been fired yet: the panels are filled when the window is created, not first by
    // the clock.
    EXPECT_EQ(main.StatusBar1.Panels(1).Text(), "6/15/2024");
    EXPECT_EQ(main.StatusBar1.Panels(2).Text(), "12:00:00 PM");

    // The clock takes a day number with the time as its fraction. 45459.0 is midnight at the start
    // of 6/16/2024, so one second less is 11:59:59 PM on 6/15.
    clock.set(45459.0 - kOneSecond);  // one second before midnight
    main.StatusClock.fire();
    EXPECT_EQ(main.StatusBar1.Panels(2).Text(), "11:59:59 PM");
    clock.advanceMs(1000);
    // This tick crosses midnight, so the date panel has to change along with the time.
    main.StatusClock.fire();
    EXPECT_EQ(main.StatusBar1.Panels(1).Text(), "6/16/2024");
    EXPECT_EQ(main.StatusBar1.Panels(2).Text(), "12:00:00 AM");
}

TEST_F(DJMainTest, CategoryMenuListsTheActiveCategoriesUpToTheFirstNone) {
    struct Case {
        const char* name;
        int active;  // entries 1..active hold names, the rest "NONE"
        bool firstNone;
    };
    // The full list has no "NONE" to stop at and must end at entry 100. In the last case 99 names
    // follow entry 1, yet the expected text is empty, because listing stops at the first "NONE"
    // and does not skip over it.
    for (const Case& c : {Case{"all 100", 100, false}, Case{"two", 2, false}, Case{"entry 1 NONE", 100, true}}) {
        SCOPED_TRACE(c.name);
        resetState();
        QString expected;
        for (int i = 1; i <= 100; ++i) {
            state().Act_Cat[i] = i <= c.active ? QStringLiteral("Cat") + QString::number(i) : QStringLiteral("NONE");
            // The separator follows the last name as well: two active categories give "Cat1, Cat2,
            // ".
            if (i <= c.active && !c.firstNone)
                expected += QStringLiteral("Cat") + QString::number(i) + QStringLiteral(", ");
        }
        if (c.firstNone) state().Act_Cat[1] = QStringLiteral("NONE");

        DJMain::instance().mnu_Options_AutoRewind_Click();
        frmTypeLookup& categories = frmTypeLookup::instance();
        EXPECT_TRUE(categories.Visible());
        EXPECT_TRUE(categories.Frame1.Visible());
        EXPECT_EQ(categories.Label3.Caption(), expected);
        resetAllForms();
    }
}

TEST_F(DJMainTest, StationManagerStartsBesideTheProgramAndSaysSoWhenItCannot) {
    for (bool starts : {true, false}) {
        SCOPED_TRACE(starts);
        TestLauncher launcher;
        // Sets what the start attempt reports back, so the failing pass needs no missing program.
        launcher.result = starts;
        ScriptedDialogs boxes;
        // The broadcast warning comes in both passes; the "Not Found" box is added when the start
        // fails.
        boxes.answerMsgBox(vbOK, "Warning! You must start broadcasting prior to running the Sonvare Players");
        if (!starts)
            boxes.answerMsgBox(vbOK, "Sonvare Station Manager Not Found! Please Got to our web site and install.");
        DJMain::instance().Stn_Mgr.action()->trigger();
        boxes.verifyDone();
        // The attempt is counted even when it fails, and [0] is read next, so the size is asserted
        // first.
        ASSERT_EQ(launcher.starts.size(), 1u);
        EXPECT_TRUE(launcher.starts[0].program.endsWith("snvst"));
        EXPECT_TRUE(launcher.starts[0].arguments.isEmpty());
    }
}

TEST_F(DJMainTest, LegalInfoOpensTheInstalledLegalTextInTheTextViewer) {
    TestLauncher launcher;
    DJMain::instance().LgL_Inf.action()->trigger();
    ASSERT_EQ(launcher.starts.size(), 1u);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList{QDir(home.path()).filePath("KTRVLegalAgreement1.txt")});
}

// A new install folder gets a legal text of the program's own; a text that is
// there is left as it is.
TEST_F(DJMainTest, LegalInfoWritesItsTextOnlyWhenMissing) {
    TestLauncher launcher;
    const QString file = QDir(home.path()).filePath("KTRVLegalAgreement1.txt");
    // The first click has to find no file, or the check of the written heading would prove
    // nothing.
    ASSERT_FALSE(QFile::exists(file));
    DJMain::instance().LgL_Inf.action()->trigger();
    EXPECT_TRUE(fileBytes("KTRVLegalAgreement1.txt").startsWith("Sonvare Music System - Legal Information\r\n"));
    writeFile("KTRVLegalAgreement1.txt", "the station's own terms\r\n");
    DJMain::instance().LgL_Inf.action()->trigger();
    EXPECT_EQ(fileBytes("KTRVLegalAgreement1.txt"), QByteArray("the station's own terms\r\n"));
    // The viewer starts on both clicks, whether or not the text had to be written first.
    EXPECT_EQ(launcher.starts.size(), 2u);
}

// Every entry that opens a file in the desktop's viewer says so when no
// viewer can be started.
TEST_F(DJMainTest, ViewerEntriesSayWhenNoViewerCanStart) {
    // The name carries the month and day of the test clock, 6/15.
    writeFile("djl 6 15.log", "a line\r\n");
    const QString log = QDir(home.path()).filePath("djl 6 15.log");
    const QString legal = QDir(home.path()).filePath("KTRVLegalAgreement1.txt");
    struct Case {
        const char* name;
        Menu& item;
        QString file;
    } cases[] = {{"log viewer", DJMain::instance().Log_View, log}, {"legal info", DJMain::instance().LgL_Inf, legal}};
    // The cases hold references to menu items of the window fetched above, so that window has to
    // stay loaded through the loop; there is no resetAllForms() here.
    for (const Case& c : cases) {
        TestLauncher launcher;
        launcher.result = false;
        ScriptedDialogs boxes;
        // The log viewer first asks which file to show, while the legal text has a fixed path and
        // needs no open dialog.
        if (c.file == log) boxes.answerOpen(log, "Sonvare Logfile Search");
        boxes.answerMsgBox(vbOK, "No text viewer could be started to show " + c.file);
        c.item.action()->trigger();
        boxes.verifyDone();
        EXPECT_EQ(launcher.starts.size(), 1u) << c.name;
    }
}

TEST_F(DJMainTest, LogOneAppendsTheWaitingLineToTheDailyFile) {
    Snv1State& st = state();
    st.Log_Mode = 1;
    st.Log_Line = QStringLiteral("Complete at:12:00:00 PM- DJ 1 > Song - Artist");
    DJMain& main = DJMain::instance();
    main.Log_One();
    EXPECT_EQ(st.Log_Mode, 0);
    // Log_Mode is already 0 here and the line is still written, so Log_One does not depend on the
    // flag. The second line must follow the first, not replace it.
    st.Log_Line = QStringLiteral("second");
    main.Log_One();
    EXPECT_EQ(fileBytes("djl 6 15.log"), crlf({"Complete at:12:00:00 PM- DJ 1 > Song - Artist", "second"}));
}

TEST_F(DJMainTest, LogOneThatCannotWriteFailsAndKeepsTheLineWaiting) {
    Snv1State& st = state();
    // The folder in this path does not exist, so the file cannot be opened for writing.
    st.Log_Path = QStringLiteral("C:\\ktrvsnv\\no such folder\\djl 6 15.log");
    st.Log_Mode = 1;
    st.Log_Line = QStringLiteral("line");
    EXPECT_THROW(DJMain::instance().Log_One(), Failure);
    // The flag is cleared after a successful write, not before, so a failed line still counts as
    // waiting.
    EXPECT_EQ(st.Log_Mode, 1);
}

TEST_F(DJMainTest, WindowMenuListsTheWindowsOnScreen) {
    DJMain& main = DJMain::instance();
    main.Catover.action()->trigger();
    openMenu(main.Mnu_Window);
    EXPECT_EQ(menuItems(main.Mnu_Window.submenu()),
              (std::vector<QString>{"&Fit Window 800x600|", "-", "&1 Category Override Setup|"}));

    // Form2 is the window that Catover opened. The list is rebuilt each time the menu opens, and
    // with no window left to list the separator goes too.
    Form2::instance().Hide();
    openMenu(main.Mnu_Window);
    EXPECT_EQ(menuItems(main.Mnu_Window.submenu()), std::vector<QString>{"&Fit Window 800x600|"});
}

// A music database with n songs in a fresh install folder.
void makeMusicDatabase(const QString& path, int songs) {
    QString error;
    // ASSERT macros need a function returning void, and a failure here leaves this helper, not the
    // test that called it.
    ASSERT_TRUE(CreateMusicDatabase(path, &error)) << error.toStdString();
    Database db = Database::open(path);
    for (int i = 0; i < songs; ++i)
        ASSERT_TRUE(db.executeNative("INSERT INTO Recordings1 (Title) VALUES (?1)", {Value(QString::number(i))}));
}

TEST_F(DJMainTest, RunJukeBoxSendsTheOperatorToAddSongsWhileTheLibraryHoldsFewerThan50) {
    struct Case {
        int songs;
        int runMode;
        bool refused;
    };
    // A run with 50 songs is followed through in tests/player/playout/run_jukebox_test.cpp.
    for (const Case& c : {Case{49, 0, true}, Case{50, 1, false}, Case{0, 1, true}}) {
        SCOPED_TRACE(::testing::Message() << c.songs << " songs, run mode " << c.runMode);
        const QString path = home.filePath(QStringLiteral("dj%1.mdb").arg(c.songs));
        // The file name carries the song count, so a further case with the same count would reuse
        // the database instead of adding songs to it.
        if (!QFile::exists(path)) makeMusicDatabase(path, c.songs);
        state().DB_Path = path;
        state().Run_Mode = c.runMode;
        ScriptedDialogs boxes;
        if (c.refused) boxes.answerMsgBox(vbOK, "NOT ENOUGH RECORDS!").answerMsgBox(vbOK, "Continue Wizard");
        DJMain::instance().mnu_File_Run_Click();
        // With 50 songs nothing was scripted, so this pass expects no box at all.
        boxes.verifyDone();
        if (c.refused) {
            EXPECT_EQ(boxes.shown()[0].text,
                      "The Players will not run until you have at least 50 selections in the database.  Press OK to "
                      "AutoAdd more records");
            // The Auto Add Wizard: the editor on its search tab with the wizard frame.
            frmSonvareDb& editor = frmSonvareDb::instance();
            EXPECT_TRUE(editor.Visible());
            EXPECT_EQ(editor.SSTab1.Tab(), 3);
            EXPECT_TRUE(editor.DFrame.Visible());
            EXPECT_FALSE(editor.Label5.Visible());
        }
        resetAllForms();
    }
}

TEST_F(DJMainTest, RequestPagesFirstTickStartsTheJukeboxOnceWhenAskedTo) {
    // Mode 2 asks for the jukebox to start by itself. The first tick uses the request up by
    // setting the mode to 0, which is why the second tick presses nothing.
    state().Run_Mode = 2;
    state().DB_Path = home.filePath("missing.mdb");
    Request& page = Request::instance();
    ScriptedDialogs boxes;
    // With no songs to play, the press ends at the refusal and the wizard.
    boxes.answerMsgBox(vbOK, "NOT ENOUGH RECORDS!").answerMsgBox(vbOK, "Continue Wizard");
    page.TimerMar.fire();
    boxes.verifyDone();
    EXPECT_EQ(state().Run_Mode, 0);
    EXPECT_FALSE(page.Frame4.Visible());

    page.TimerMar.fire();  // no second press: an unexpected box would fail the test
    // Still the two boxes of the first tick.
    EXPECT_EQ(boxes.shown().size(), 2u);
}

TEST_F(DJMainTest, ASecondCopyNeverStartsTheJukeboxByItself) {
    state().Run_Mode = 2;
    // With no songs to find, a press would be refused with a box, so a wrongly made press cannot
    // go unnoticed.
    state().DB_Path = home.filePath("missing.mdb");
    setPrevInstance(true);
    Request& page = Request::instance();
    ScriptedDialogs boxes;  // the press would answer with boxes: none may come
    SkipLog log;
    page.TimerMar.fire();
    page.TimerMar.fire();
    // Set back before the checks, because the ASSERT below can leave the test early and the
    // setting would then carry over to later tests.
    setPrevInstance(false);
    EXPECT_TRUE(boxes.shown().empty());
    // The request is dropped, not kept for later: the mode goes to 0 although nothing was started.
    EXPECT_EQ(state().Run_Mode, 0);
    // Two ticks give one entry, since the second finds the mode already 0.
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains("does not start the jukebox by itself"));
}

}  // namespace
}  // namespace snv
