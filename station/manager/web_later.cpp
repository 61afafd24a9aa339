// Members the web cycle and the web update sequence call whose work comes
// with the setup wizard. Until then each does nothing, so the cycle's order
// is complete.

#include "station/manager/frm_station_mgr.h"

namespace snv::station {

void frmStationMgr::Show_STMHelp() {}

}  // namespace snv::station
