// The station information tab's Publish button; its work comes with the
// request exchange. Until then it does nothing.

#include "station/manager/frm_station_mgr.h"

namespace snv::station {

void frmStationMgr::Command16_Click() {}

}  // namespace snv::station
