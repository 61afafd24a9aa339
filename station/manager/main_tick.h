#pragma once
// The work the station manager's main tick (frmStationMgr::Timer1_Timer)
// dispatches, in its order: the web cycle, the break end check, the schedule
// editor's refresh and the schedule scan. By default each runs the main
// window's member of that name; tests set hooks to watch the order and
// cadence or to open a box inside a tick (platform/hooks.h), and setting {}
// (or leaving a member empty) restores the default.

#include "platform/hooks.h"

namespace snv::station {

struct MainTickHooks {
    std::function<void()> Web_Check;
    std::function<void()> Brk_EndCheck;
    std::function<void()> Edit_Refresh;
    std::function<void()> Sch_Scan;

    auto tie() { return std::tie(Web_Check, Brk_EndCheck, Edit_Refresh, Sch_Scan); }
};

// The hooks in use.
MainTickHooks mainTickHooks();
void setMainTickHooks(MainTickHooks hooks);
using ScopedMainTickHooks = ScopedHooks<MainTickHooks, mainTickHooks, setMainTickHooks>;

}  // namespace snv::station
