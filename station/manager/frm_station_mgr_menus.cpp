// The station manager window's ways to its help, about, preview, media sync
// and wizard windows: the File, View and Help menus, Preview and Edit of the
// Station Info tab, the "Enable Syndicate file Download" box, the "Wizard"
// and "Return To Wizard" buttons.

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "shared/help_pages.h"
#include "station/manager/frm_about.h"
#include "station/manager/frm_main.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/stm_help.h"
#include "station/manager/web_req.h"
#include "station/state.h"

namespace snv::station {

void frmStationMgr::setupHelpWindows() {
    Place(Check2, {240, 3000, 4200, kCheckBoxHeight}, QStringLiteral("Enable Syndicate file Download"),
          QStringLiteral("A Cool new feature that will be available soon!"));
    wb_hdr.setEnabled(false);

    B_Cast.Click = [this] { B_Cast_Click(); };
    wb_hdr.Click = [this] { wb_hdr_Click(); };
    About.Click = [this] { About_Click(); };
    BC_help.Click = [this] { BC_help_Click(); };
    ST_help.Click = [this] { ST_help_Click(); };
    Check2.Click = [this] { Check2_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command19.Click = [this] { Command19_Click(); };
}

void frmStationMgr::B_Cast_Click() {
    MsgBox(QStringLiteral("Press Broadcast on the FTP Tab."), vbOKOnly);
    SSTab1.setTab(kTabFtpSetup);
}

void frmStationMgr::About_Click() { frmAbout::instance().Show(); }

void frmStationMgr::BC_help_Click() { frmMain::ShowPage(BroadcastHelpPath()); }

void frmStationMgr::ST_help_Click() { frmMain::ShowPage(StationHelpPath()); }

void frmStationMgr::Command15_Click() {
    stationInfo_.PubInfPage();
    Skip("Command15_Click: preview",
         [] { frmMain::ShowPage(state().Host_Path + QStringLiteral("station\\sinfo.htm")); });
}

void frmStationMgr::Command18_Click() {
    SSTab1.setTab(kTabFtpSetup);
    // Opens the broadcaster as the Broadcast button does.
    Command7_Click();
}

// ---- The media sync settings

void frmStationMgr::wb_hdr_Click() { WebReq::instance().Show(); }

void frmStationMgr::Check2_Click() {
    wb_hdr.setEnabled(Check2.Value() == 1);
    // The settings' read sets the box: nothing to store.
    if (state().Sy_Loaded) return;
    // A first load reads the stored state into the box; the operator's choice is put back and stored.
    const int chosen = Check2.Value();
    WebReq& w = WebReq::instance();
    if (Check2.Value() != chosen) {
        Check2.setValue(chosen);
        return;
    }
    w.WebSy_out();
}

// ---- The wizard

bool frmStationMgr::stopStreamForWizard() {
    const SnvstState& st = state();
    // A stream on the air, or one lost and waiting for its next try or
    // starting, which would otherwise come (back) under the open wizard.
    if (st.Enc_On != 1 && !st.Stream.retrying && !st.Stream.starting) return false;
    // The broadcaster window closes too, so that the wizard's Done can close
    // the station manager as it says.
    EncRep::instance().StopB_Click();
    EncRep::instance().Unload();
    return true;
}

void frmStationMgr::Command4_Click() {
    SnvstState& st = state();
    if (stopStreamForWizard()) MsgBox(QStringLiteral("Encoding has been stopped"), vbOKOnly);
    st.Auto_Bc = 0;
    st.Wiz_On = 1;
    setWindowState(vbMinimized);
    Show_STMHelp();
}

void frmStationMgr::Show_STMHelp() {
    STMHelp& w = STMHelp::instance();
    w.Show();
    w.SetFocus();
}

void frmStationMgr::Command19_Click() {
    Command19.setVisible(false);
    setWindowState(vbMinimized);
    STMHelp& w = STMHelp::instance();
    w.setWindowState(vbNormal);
    w.SetFocus();
    w.HelpTab.setTab(STMHelp::kPageStationInfo);
}

}  // namespace snv::station
