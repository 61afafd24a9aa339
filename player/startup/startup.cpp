#include "player/startup/startup.h"

#include <memory>

#include "platform/db_lock.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/paths.h"
#include "platform/prev_instance.h"
#include "platform/screen.h"
#include "player/playout/player_set.h"
#include "player/recorder/recorder_profiles.h"
#include "player/selection/selection_host.h"
#include "player/settings/bp_ini.h"
#include "player/startup/db_files.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_about.h"
#include "player/playout/frm_loding.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/frm_setup.h"
#include "player/library/db_import.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/mailfrm.h"
#include "player/startup/make_qrys.h"
#include "player/requests/placement.h"
#include "player/requests/playlist_edit.h"
#include "player/requests/request.h"
#include "player/startup/selection_windows.h"
#include "player/settings/snviis_ini.h"
#include "player/startup/startup_db.h"
#include "player/startup/subsystem_hooks.h"
#include "player/state.h"

namespace snv {

namespace {

std::unique_ptr<InstanceLock>& lockSlot() {
    static std::unique_ptr<InstanceLock> lock;
    return lock;
}

DatabaseLock& dbLockSlot() {
    static DatabaseLock lock;
    return lock;
}

// An install folder that cannot be written: said once, and the program ends.
bool endForFolder(const QString& problem) {
    Notice("Main", problem);
    MsgBox(InstallFolderText(problem), vbCritical);
    EndProgram();
    return false;
}

// Step 1: true when this instance goes on (first copy, or No to the question).
bool singleInstance() {
    lockSlot() = std::make_unique<InstanceLock>(QStringLiteral("snv1"));
    // A copy that was just killed lets go of the lock once the system has ended it.
    const bool first = lockSlot()->tryLock() || lockSlot()->tryLockWithin(kEndingHolderWaitMs);
    // A lock file that cannot be opened says nothing about another copy.
    if (!first && !lockSlot()->lastError().isEmpty()) return endForFolder(lockSlot()->lastError());
    setPrevInstance(!first);
    if (first) return true;
    const MsgBoxResult answer = MsgBox(
        QStringLiteral("The Sonvare Music System is already running on this machine. Do you want to EXIT this instance "
                       "now?"),
        vbYesNo);
    if (answer != vbYes) return true;
    EndProgram();
    return false;
}

// The main window at its saved placement, shown.
void showMainWindow(const Snv1State& st) {
    DJMain& main = DJMain::instance();
    main.setLeft(st.Win_Left);
    main.setHeight(st.Win_Height);
    main.setWidth(st.Win_Width);
    main.setTop(st.Win_Top);
    main.setWindowState(st.Win_State);
    main.setVisible(true);
}

// Step 4: the seven player windows, then their media player controls; the windows stay hidden.
void loadPlayerWindows() {
    for (int n = 1; n <= 7; ++n) Skip("Main: player window", [n] { Ply_Forms(n); });
    for (int n = 1; n <= 7; ++n) Skip("Main: player control", [n] { Ply_Objs(n); });
}

}  // namespace

QString InstallFolderText(const QString& problem) {
    return QStringLiteral("The Sonvare Music System cannot start: ") + problem +
           QStringLiteral(". Make the install folder writable and start the program again.");
}

InstanceLock* startupLock() { return lockSlot().get(); }

DatabaseLock& startupDatabaseLock() { return dbLockSlot(); }

void releaseStartupLock() {
    lockSlot().reset();
    dbLockSlot().unlock();
}

void KeepDatabaseLocks() {
    dbLockSlot().keep();
    requests::ownPlaylistEdit().keepLock();
}

void closeProgramOnTerminationSignals() {
    snv::closeOnTerminationSignals([] {
        if (DJMain::isLoaded()) DJMain::instance().mnu_File_Exit_Click();
    });
}

void Main() {
    // The calls of lower subsystems up to the windows above them.
    installSubsystemHooks();

    // The install folder holds the lock file and every fixed file of the program.
    if (const QString problem = InstallFolderProblem(); !problem.isEmpty()) {
        endForFolder(problem);
        return;
    }
    Skip("Main: install folder", [] {
        if (!EnsureInstallFolder()) Fail(QStringLiteral("the install folder cannot be made: ") + InstallDir());
    });

    // 1. Single instance.
    if (!singleInstance()) return;

    // A database import ended by a kill or a power cut left its working file.
    Skip("Main: import working files", [] {
        if (const int n = dbimport::removeLeftWorkingFiles(); n > 0)
            Notice("Main", QStringLiteral("removed %1 working file(s) of imports that ended unfinished").arg(n));
    });

    // 2. The main window, hidden until start-up is done.
    Skip("Main: DJMain", [] { DJMain::instance().setVisible(false); });

    // 3. Splash.
    Skip("Main: splash", [] {
        frmAbout& splash = frmAbout::instance();
        splash.setVisible(true);
        splash.cmdOK.setVisible(false);
        splash.Picture1.setEnabled(false);
        splash.Refresh();
    });

    // 4. Player windows.
    loadPlayerWindows();

    // 5. Start values.
    Screen::SetBusy(true);
    resetState();
    Snv1State& st = state();

    // A fresh install folder gets its settings database and an empty music
    // database; a folder set up before only a missing settings database.
    bool settingsReset = false;
    Skip("Main: install databases", [&] {
        if (!EnsureInstallDatabases(&settingsReset))
            Fail(QStringLiteral("the databases of a new install cannot be made"));
    });
    // ... and the live recorder's profiles.
    Skip("Main: recorder profiles", [] {
        if (!EnsureRecorderProfiles()) Fail(QStringLiteral("the recorder's profiles cannot be written"));
    });
    if (settingsReset) Notice("Main", SettingsResetText());

    // 6. The setup window, loaded hidden; the main window at the default bounds.
    Skip("Main: frmSetup", [] { frmSetup::instance(); });
    st.TwoX_On = 0;
    st.Chart_Every = 0;
    st.Chart_Cnt = 0;
    Skip("Main: Fit_Wind_Click", [] { DJMain::instance().Fit_Wind_Click(); });

    // 7. djbp.ini (also sets Ply7_Mix from Ply7_MixIni).
    Skip("Main: djbp.ini", [] { BP_Read(); });

    // 8. The settings row and the music database path; the setup window is
    // unloaded (writing djbp.ini). An empty answer to the missing-database
    // question has ended the program.
    Skip("Main: settings row", [] { Read_Setup(); });
    if (programEnded()) return;

    // Every copy holds the database's lock while it has the file open.
    Skip("Main: database lock", [&] {
        dbLockSlot().setDatabase(st.DB_Path);
        if (!dbLockSlot().lockShared()) Fail(dbLockSlot().lastError());
    });

    // 9. Upkeep, only on the computer that holds the database. A database that
    // cannot be compacted stops start-up here: the splash and the setup window stay.
    // The main window is up first (no window has the database open yet) and
    // keeps painting while the upkeep compacts a large library.
    if (st.Run_Mode != 1) {
        Skip("Main: DJMain shown before the upkeep", [&] { showMainWindow(st); });
        bool goOn = true;
        Skip("Main: upkeep", [&] { goOn = Upkeep_Step(*lockSlot(), dbLockSlot()); });
        if (!goOn) Skip("Main: DJMain hidden", [] { DJMain::instance().setVisible(false); });
        if (!goOn || programEnded()) return;
    }

    // A playlist edit an earlier run left unsaved leaves no requests behind.
    Skip("Main: unsaved playlist edit", [&] { requests::UndoUnsavedPlaylistEditAtStart(st.DB_Path, dbLockSlot()); });

    // 10. Library editor (its load gives its data controls DB_Path).
    Skip("Main: frmSonvareDb", [&] {
        frmSonvareDb& editor = frmSonvareDb::instance();
        editor.setVisible(false);
        editor.Data1.setDatabaseName(st.DB_Path);
    });

    // 11. Request page.
    Skip("Main: Request", [] { Request::instance().setVisible(false); });

    // 12. Schedule editor.
    Skip("Main: frmSchedule1", [&] {
        frmSchedule1& schedule = frmSchedule1::instance();
        PlaceStandard(schedule);
        schedule.setVisible(false);
        for (DataControl* d :
             {&schedule.Data2, &schedule.datPrimaryRS, &schedule.datSecondaryRS, &schedule.DataSched, &schedule.MainDB})
            d->setDatabaseName(st.DB_Path);
    });

    // 13. Playout window.
    Skip("Main: frmViewer", [] { frmViewer::instance().setVisible(false); });

    // 14. Loading window.
    Skip("Main: frmLoding", [] { frmLoding::instance().setVisible(false); });

    // 15. The request page's place.
    Skip("Main: Request place", [] {
        Request& page = Request::instance();
        page.setLeft(page.Width() / 2.5);
        page.setTop(page.Height() / 2.5);
    });

    // 16. The counting panels.
    Skip("Main: status panels", [] {
        DJMain& main = DJMain::instance();
        for (int panel : {8, 7, 6, 5}) main.StatusBar1.Panels(panel).setText(QStringLiteral("0"));
    });

    // 17. The splash looks like the About box again; the query catalogue.
    Skip("Main: splash as About", [] {
        frmAbout& splash = frmAbout::instance();
        splash.cmdOK.setVisible(true);
        splash.Picture1.setEnabled(true);
    });
    Skip("Main: Make_Qrys", [] { Make_Qrys(); });

    // 18. The splash goes.
    Skip("Main: unload splash", [] { Forms::unload<frmAbout>(); });

    // 19. The main window at its saved placement.
    // (Already shown when the upkeep ran.)
    Skip("Main: DJMain placement", [&] {
        if (!DJMain::instance().Visible()) showMainWindow(st);
    });

    // Settings made anew are told once in the setup window too, and so is a
    // restore that waits at a start that opens no box. A start that runs the
    // jukebox by itself may have nobody at the program: its note opens before
    // the jukebox page, which then stands in front of it (a window shown
    // later is put above), so the note waits behind the page and the playout
    // window until someone reads and closes it. Any other start shows the
    // note last, in front, to the operator who started it.
    const bool startsByItself = st.Run_Mode == 2;
    const auto showNotes = [&] {
        QStringList notes;
        if (settingsReset) notes << SettingsResetText();
        if (const QString restore = RestorePendingNotice(); !restore.isEmpty()) notes << restore;
        if (notes.isEmpty()) return;
        Skip("Main: setup notes", [&] {
            // The check boxes, bound as the window loads, set Run_Mode from the
            // remote box alone: a start that runs the jukebox by itself still does.
            const int runMode = st.Run_Mode;
            frmSetup& setup = frmSetup::instance();
            st.Run_Mode = runMode;
            setup.ShowNotice(notes.join(QLatin1Char(' ')));
            PlaceStandard(setup);
            setup.Show();
        });
    };
    if (startsByItself) showNotes();

    // 20. The request page.
    st.Dir_Name = QStringLiteral("SNVMS Direct");
    Skip("Main: Request shown", [] { Request::instance().setVisible(true); });

    // 21. Request intake settings; the intake window opens minimized when
    // both switches are on.
    Skip("Main: snviis.ini", [] { WriteDefaultSnviis(); });
    Skip("Main: intake switches", [&] {
        const IntakeStartFlags flags = ReadIntakeStartFlags();
        st.Dir_On = flags.Dir_On;
        st.Dir_AutoLoad = flags.Dir_AutoLoad;
    });
    if (st.Dir_On && st.Dir_AutoLoad) {
        Skip("Main: Mailfrm", [] {
            Mailfrm& intake = Mailfrm::instance();
            intake.setWindowState(vbMinimized);
            intake.setLeft(0);
            intake.setHeight(3800);
            intake.setWidth(6750);
            intake.setTop(2940);
            intake.setVisible(true);
        });
    }

    // 22. The category window's load and unload bring the weights in line.
    Skip("Main: frmTypeLookup", [] {
        frmTypeLookup::instance();
        Forms::unload<frmTypeLookup>();
    });

    if (!startsByItself) showNotes();

    // The selection engine works through the windows' controls from now on.
    Skip("Main: selection engine", [&] {
        HostSelectionInWindows();
        selection::selectionHost().setDatabase(st.DB_Path);
    });
}

}  // namespace snv
