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
#include "station/manager/frm_station_mgr.h"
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
    PubInfPage();
    Skip("Command15_Click: preview",
         [] { frmMain::ShowPage(state().Host_Path + QStringLiteral("station\\sinfo.htm")); });
}

void frmStationMgr::Command18_Click() {
    SSTab1.setTab(kTabFtpSetup);
    // Opens the broadcaster as the Broadcast button does.
    Command7_Click();
}

}  // namespace snv::station
