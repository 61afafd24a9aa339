/*
 * Holds the one set of hooks the main tick's work goes through, in a slot given the main window's
 * own members as its default.
 */
#include "station/manager/main_tick.h"

#include "station/manager/frm_station_mgr.h"

namespace snv::station {

namespace {
// The main window's own members.
MainTickHooks programHooks() {
    // Each hook looks the window up only when it is called.
    return {[] { frmStationMgr::instance().Web_Check(); }, [] { frmStationMgr::instance().Brk_EndCheck(); },
            [] { frmStationMgr::instance().Edit_Refresh(); }, [] { frmStationMgr::instance().Sch_Scan(); }};
}

HookSlot<MainTickHooks>& slot() {
    static HookSlot<MainTickHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

MainTickHooks mainTickHooks() { return slot().get(); }

void setMainTickHooks(MainTickHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv::station
