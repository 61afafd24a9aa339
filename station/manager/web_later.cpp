// Members the web cycle and the web update sequence call whose work comes
// with the station pages, the player files and station record, the request
// exchange, the web settings and the setup wizard. Until then each does
// nothing, so the cycle's order is complete.

#include "station/manager/frm_station_mgr.h"

namespace snv::station {

void frmStationMgr::Make_Asx() {}
void frmStationMgr::Make_Station() {}
void frmStationMgr::Make_Mu() {}
void frmStationMgr::Make_Ra() {}
void frmStationMgr::PubInfPage() {}

}  // namespace snv::station
