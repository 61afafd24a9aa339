// Members the web cycle and the web update sequence call whose work comes
// with the setup wizard. Until then each does nothing, so the cycle's order
// is complete.

#include "station/manager/frm_station_mgr.h"

namespace snv::station {

void frmStationMgr::Show_STMHelp() {}
// Preview and Edit come with the setup windows, Publish with the request exchange.
void frmStationMgr::Command15_Click() {}
void frmStationMgr::Command16_Click() {}
void frmStationMgr::Command18_Click() {}

}  // namespace snv::station
