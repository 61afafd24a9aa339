#include "player/startup/dj_main.h"

#include "player/startup/browse_entries.h"

#include <QAction>
#include <QMenu>
#include <QPalette>
#include <QWidget>
#include <algorithm>

#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/itemfile.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "player/schedule/advschedule.h"
#include "player/settings/bp_ini.h"
#include "player/recorder/enc_rep.h"
#include "player/playout/breaks.h"
#include "player/playout/form1.h"
#include "player/playout/item_loader.h"
#include "player/schedule/form2.h"
#include "player/startup/frm_about.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/frm_setup.h"
#include "player/startup/startup.h"
#include "player/settings/log_lines.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/mailfrm.h"
#include "player/settings/net_path.h"
#include "player/requests/placement.h"
#include "player/requests/request.h"
#include "player/state.h"
#include "shared/break_order.h"
#include "shared/help_pages.h"

namespace snv {

namespace {

struct PanelDesign {
    const char* toolTip;
    double width;
};
const PanelDesign kPanels[8] = {
    {"Current Date", 1300},
    {"Current Time", 1300},
    {"Internal Status", 2200},
    {"Max Time Until Next Request", 1500},
    {"Total Selections Played This Session", 900},
    {"Total HOT Selections Played This Session", 900},
    {"Pgm Mgr Selections Not Found", 900},
    {"Requests Played This Session", 900},
};

}  // namespace

DJMain::DJMain() {
    setCaption(QStringLiteral("Sonvare"));
    Move(210, 525, 11565, 7950);
    // The other windows stand in front of this one and are placed in its area.
    Forms::setMainWindow(this);

    // The empty frame behind the other windows, dark as a document workspace.
    QWidget* area = containerWidget();
    QPalette p = area->palette();
    p.setColor(QPalette::Window, p.color(QPalette::Dark));
    area->setPalette(p);
    area->setAutoFillBackground(true);

    for (int i = 1; i <= 8; ++i) {
        StatusBar1.Panels(i).setToolTipText(QString::fromLatin1(kPanels[i - 1].toolTip));
        StatusBar1.Panels(i).setWidth(kPanels[i - 1].width);
    }
    // The queue's end and the schedule time show a date and time: wide enough
    // for the longest one in the font the panels use.
    for (int i : {3, 4}) {
        StatusPanel& panel = StatusBar1.Panels(i);
        panel.setWidth(std::max(kPanels[i - 1].width, panel.TextWidth(QStringLiteral("12/28/2024 12:00:00 PM"))));
    }
    showDateTime();
    StatusClock.setHandler([this] { showDateTime(); });
    StatusClock.setInterval(1000);
    StatusClock.setEnabled(true);
    RunRetry.setInterval(kRunRetryMs);
    RunRetry.setHandler([this] { RunRetry_Timer(); });
    LockWatch.setInterval(kLockWatchMs);
    LockWatch.setHandler([] { Skip("DJMain: lock watch", [] { KeepDatabaseLocks(); }); });
    LockWatch.setEnabled(true);

    mnu_File.Click = [this] { mnu_File_Click(); };
    mnu_File_Run.Click = [this] { mnu_File_Run_Click(); };
    mnu_File_Pause.Click = [this] { mnu_File_Pause_Click(); };
    Mnu_Aut_Add.Click = [this] { Mnu_Aut_Add_Click(); };
    Mnu_Find.Click = [this] { Mnu_Find_Click(); };
    Log_View.Click = [this] { Log_View_Click(); };
    B_Cast.Click = [this] { B_Cast_Click(); };
    Stn_Mgr.Click = [this] { Stn_Mgr_Click(); };
    WebR_Wiz.Click = [this] { WebR_Wiz_Click(); };
    mnu_File_Exit.Click = [this] { mnu_File_Exit_Click(); };
    Request_list.Click = [this] { Request_list_Click(); };
    mnu_View_Schedule1.Click = [this] { mnu_View_Schedule1_Click(); };
    mnu_Options_DisplayTime.Click = [this] { mnu_Options_DisplayTime_Click(); };
    Catover.Click = [this] { Catover_Click(); };
    CD_PLYR.Click = [this] { CD_PLYR_Click(); };
    Get_Email.Click = [this] { Get_Email_Click(); };
    AdvSched.Click = [this] { AdvSched_Click(); };
    mnu_Options_AutoRewind.Click = [this] { mnu_Options_AutoRewind_Click(); };
    mnu_Options_Setup.Click = [this] { mnu_Options_Setup_Click(); };
    Mnu_Window.Click = [this] { Mnu_Window_Click(); };
    Fit_Wind.Click = [this] { Fit_Wind_Click(); };
    About_DJ.Click = [this] { About_DJ_Click(); };
    Quick_Help.Click = [this] { Quick_Help_Click(); };
    sysinf.Click = [this] { sysinf_Click(); };
    LgL_Inf.Click = [this] { LgL_Inf_Click(); };
}

void DJMain::showDateTime() {
    StatusBar1.Panels(1).setText(CDateText(Date()));
    StatusBar1.Panels(2).setText(CDateText(Time()));
}

// ---- Public members

// Opens Web_Url in the built-in browser, placed beside the request page.
void DJMain::AdBrowse_Click() { snv::AdBrowse_Click(); }

void DJMain::Fit_Wind_Click() {
    setWindowState(vbNormal);
    setLeft(210);
    setHeight(7950);
    setWidth(11565);
    setTop(525);
}

void DJMain::Net_File() {
    Snv1State& st = state();
    if (!NetPathMappable(st.Net_Path, st.Run_Mode)) return;
    st.Net_Path = MapNetPath(st.Net_Path, st.NetF_Flag, st.Run_Mode, ReadDriveTable(MapPath(SettingsDatabasePath())));
}

void DJMain::SM_Check() { snv::SM_Check(); }

bool DJMain::Load_Wavs() { return snv::Load_Wavs(); }

void DJMain::Stn_Mgr_Click() {
    MsgBox(QStringLiteral(
        "Warning! You must start broadcasting prior to running the Sonvare Players On some PC's for correct "
        "operation"));
    if (!startProgram(QStringLiteral("snvst")))
        MsgBox(QStringLiteral("Sonvare Station Manager Not Found! Please Got to our web site and install."));
}

void DJMain::Log_One() { snv::Log_One(); }

// ---- Window events

void DJMain::MDIForm_QueryUnload(int& Cancel, int UnloadMode) {
    const QString why = UnloadMode == vbFormControlMenu ? QStringLiteral("the main window's close box or Alt+F4")
                                                        : QStringLiteral("the main window unloaded");
    if (!exitProgram(why)) Cancel = 1;
}

void DJMain::MDIForm_Unload(int& Cancel) {
    if (!exitProgram(QStringLiteral("the main window unloaded"))) Cancel = 1;
}

void DJMain::MDIForm_Resize() {
    if (!Visible()) return;
    Snv1State& st = state();
    const int windowState = WindowState();
    if (windowState == vbNormal) {
        st.Win_Left = Left();
        st.Win_Height = Height();
        st.Win_Width = Width();
        st.Win_Top = Top();
    }
    st.Win_State = windowState;
}

bool DJMain::exitProgram(const QString& why) {
    // The close box raises both events; the first one ends the program.
    if (programEnded()) return true;
    // The edits standing in the editors on the screen are stored first, as
    // each editor's own close stores them. One holding what its field cannot
    // take was said in a box: the program stays, with the editor in front
    // for the operator to correct or undo. Closing with nobody at it (a
    // termination signal, a restart break, the display gone) nobody
    // answers: what can be stored is, the rest is logged.
    const bool unattended = closingUnattended();
    // Exit chosen again while that box is up: the box already says what
    // keeps the program.
    if (exiting_ && !unattended) return false;
    std::vector<DataControl*> kept;
    {
        BusyFlag exiting(exiting_);
        kept = DataControl::storeStandingEdits(!unattended);
    }
    if (!kept.empty() && !unattended) {
        if (Form* editor = kept.front()->window()) editor->Show();
        return false;
    }
    noteProgramEnd(why);
    for (DataControl* c : kept)
        Notice("Exit", QStringLiteral("the edit standing in \"") + (c->window() ? c->window()->Caption() : QString()) +
                           QStringLiteral("\" was not stored: ") + c->lastError());
    const Snv1State& st = state();
    // Each step is skipped on failure so that the program always ends.
    Skip("Exit: djbp.ini", [] { BP_Ini(); });
    // Only a CD window that is loaded has a drive to close.
    if (st.CD_Shown && Form1::isLoaded()) Skip("Exit: CD device", [] { Form1::instance().cmdClose_Click(); });
    if (Mailfrm::isLoaded() && Mailfrm::instance().Visible())
        Skip("Exit: snviis.ini", [] { Mailfrm::instance().SNVi_Sav(); });
    EndProgram();
    return true;
}

// ---- Menus

void DJMain::mnu_File_Click() {
    if (state().Run_Mode == 1) {
        mnu_File_Run.setEnabled(false);
        setCaption(QStringLiteral(" Sonvare Music System REMOTE Access Mode (JukeBox Is Disabled)"));
    } else {
        mnu_File_Run.setEnabled(true);
    }
}

void DJMain::mnu_File_Pause_Click() { Ply_Pse(); }

bool DJMain::showEditor() {
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.Data1.setDatabaseName(state().DB_Path);
    // The editor re-reads its rows after writing what the operator typed; an
    // edit it cannot store was said in a box and keeps the editor as it is.
    if (!editor.Data1.Refresh() && !editor.Data1.refusedValues().isEmpty()) {
        editor.Show();
        return false;
    }
    PlaceStandard(editor);
    editor.Hide();
    return true;
}

bool DJMain::showEditorSearch() {
    if (!showEditor()) return false;
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.SSTab1.setTab(3);
    editor.Refresh();
    editor.Show();
    return true;
}

void DJMain::Mnu_Aut_Add_Click() {
    if (!showEditorSearch()) return;
    MsgBox(QStringLiteral(
        "Select the drive and folder to load your existing MP3, ASF, WMA and WAV files from (files already "
        "on this computer or on the network).\r\n"
        "CDs can be recorded with the Live Recorder of the File menu, or ripped with a CD ripping "
        "program first.\r\n"
        "Press \"Continue Wizard\" to continue."));
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.showFolderFrame();
    editor.Refresh();
}

void DJMain::Mnu_Find_Click() { showEditorSearch(); }

void DJMain::Log_View_Click() {
    Skip("Log viewer", [] {
        FileBox box;
        box.DialogTitle = QStringLiteral("Sonvare Logfile Search");
        box.Filter = QStringLiteral("SNV Log Files|*.log");
        box.FileName = QString();
        box.Flags = cdlOFNHideReadOnly;
        box.InitDir = MapPath(QStringLiteral("c:\\ktrvsnv"));
        const QString file = ShowOpen(box);
        if (!file.isEmpty() && !openTextViewer(file)) MsgBox(noViewerMessage(file));
    });
}

void DJMain::B_Cast_Click() {
    MsgBox(
        QStringLiteral("Warning! You must start recording prior to running the Sonvare Players for correct operation"));
    EncRep& recorder = EncRep::instance();
    recorder.Show();
    recorder.setHeight(5200);
    recorder.setWidth(6950);
}

void DJMain::WebR_Wiz_Click() {
    MsgBox(QStringLiteral("This will create data for your web request pages (Published by the station manager).") +
           QStringLiteral("\r\n") +
           QStringLiteral(
               "NOTE -- The System automatically performs this task between 12am and 1am each day if the Sonvare is "
               "running"));
    Request::instance().wiz_it();
}

void DJMain::mnu_File_Exit_Click() { exitProgram(QStringLiteral("File > Exit")); }

void DJMain::Request_list_Click() {
    if (Request::isLoaded() && Request::instance().Visible()) {
        Request::instance().setWindowState(vbNormal);
        return;
    }
    Request& page = Request::instance();
    page.setTop(0);
    page.setLeft(0);
    page.Show();
}

void DJMain::mnu_View_Schedule1_Click() {
    frmSchedule1& editor = frmSchedule1::instance();
    editor.datPrimaryRS.setDatabaseName(state().DB_Path);
    // As for the library editor: a schedule it cannot store stays as typed, where it is.
    const bool kept = !editor.datPrimaryRS.Refresh() && !editor.datPrimaryRS.refusedValues().isEmpty();
    if (!kept) PlaceStandard(editor);
    editor.Show();
}

void DJMain::mnu_Options_DisplayTime_Click() {
    if (!showEditor()) return;
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.Refresh();
    editor.Show();
    editor.DJ_Imp();
}

void DJMain::Catover_Click() {
    Form2& w = Form2::instance();
    PlaceStandard(w);
    w.Show();
}

void DJMain::CD_PLYR_Click() { frmViewer::instance().CDButt_Click(); }

void DJMain::Get_Email_Click() {
    Mailfrm& intake = Mailfrm::instance();
    intake.setWindowState(vbNormal);
    intake.setLeft(0);
    intake.setHeight(3800);
    intake.setWidth(6750);
    intake.setTop(2940);
    intake.Show();
}

void DJMain::AdvSched_Click() {
    Advschedule& w = Advschedule::instance();
    PlaceStandard(w);
    w.Show();
    w.setHeight(7950);
    w.setWidth(9225);
}

void DJMain::mnu_Options_AutoRewind_Click() {
    frmTypeLookup& w = frmTypeLookup::instance();
    PlaceStandard(w);
    w.Show();
    w.Frame1.setVisible(true);

    // The active categories up to the first "NONE", each followed by ", ".
    const Snv1State& st = state();
    QString active;
    for (int i = 1; i <= 100 && st.Act_Cat[i] != QLatin1String("NONE"); ++i)
        active += st.Act_Cat[i] + QStringLiteral(", ");
    w.Label3.setCaption(active);
    w.Refresh();

    // The weights read again, the current category's shown in the boxes (a
    // weight typed there then goes to the category it is shown with); one
    // holding an edit it cannot store (said in a box) stays where it is.
    if (!w.Data1.Refresh() && !w.Data1.refusedValues().isEmpty()) return;
    w.showCurrentWeights();
}

void DJMain::mnu_Options_Setup_Click() {
    frmSetup& setup = frmSetup::instance();
    PlaceStandard(setup);
    setup.Show();
    setup.datPrimaryRS.Recordset().Edit();
}

void DJMain::Mnu_Window_Click() {
    windowItems_.clear();
    std::vector<Form*> shown;
    for (Form* f : Forms::loaded())
        if (f != this && f->Visible()) shown.push_back(f);
    if (shown.empty()) return;
    windowItems_.push_back(std::make_unique<Menu>(&Mnu_Window, QStringLiteral("-")));
    int number = 1;
    for (Form* f : shown) {
        QString caption = f->Caption();
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (number <= 9) caption = QLatin1Char('&') + NumText(number) + QLatin1Char(' ') + caption;
        ++number;
        auto item = std::make_unique<Menu>(&Mnu_Window, caption);
        item->setChecked(f->widget()->isActiveWindow());
        item->Click = [f] {
            // The window may have been unloaded while the menu was open.
            const std::vector<Form*> now = Forms::loaded();
            if (std::find(now.begin(), now.end(), f) == now.end()) return;
            if (f->WindowState() == vbMinimized) f->setWindowState(vbNormal);
            f->Show();
            f->SetFocus();
        };
        windowItems_.push_back(std::move(item));
    }
}

void DJMain::About_DJ_Click() { frmAbout::instance().Show(); }

void DJMain::Quick_Help_Click() { snv::Quick_Help_Click(); }

void DJMain::sysinf_Click() { snv::sysinf_Click(); }

void DJMain::LgL_Inf_Click() {
    // A new install folder gets the text the first time it is asked for.
    Skip("Legal info", [] {
        if (!EnsureProgramHelp()) Fail(QStringLiteral("the legal text cannot be written"));
    });
    const QString file = MapPath(LegalInfoPath());
    if (!openTextViewer(file)) MsgBox(noViewerMessage(file));
}

}  // namespace snv
