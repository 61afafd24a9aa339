#pragma once
// The work the station manager's main tick (frmStationMgr::Timer1_Timer)
// dispatches, in its order: the web cycle, the break end check, the schedule
// editor's refresh and the schedule scan. By default each runs the main
// window's member of that name; tests install hooks to watch the order and
// cadence or to open a box inside a tick, and installing empty hooks (or an
// empty member) restores the default.

#include <functional>

namespace snv::station {

struct MainTickHooks {
    std::function<void()> Web_Check;
    std::function<void()> Brk_EndCheck;
    std::function<void()> Edit_Refresh;
    std::function<void()> Sch_Scan;
};

MainTickHooks mainTickHooks();
void setMainTickHooks(MainTickHooks hooks);

// Installs hooks for the life of the object, then puts back the ones before.
class ScopedMainTickHooks {
public:
    explicit ScopedMainTickHooks(MainTickHooks hooks) : previous_(mainTickHooks()) {
        setMainTickHooks(std::move(hooks));
    }
    ~ScopedMainTickHooks() { setMainTickHooks(previous_); }
    ScopedMainTickHooks(const ScopedMainTickHooks&) = delete;
    ScopedMainTickHooks& operator=(const ScopedMainTickHooks&) = delete;

private:
    MainTickHooks previous_;
};

}  // namespace snv::station
