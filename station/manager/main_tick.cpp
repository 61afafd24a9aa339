#include "station/manager/main_tick.h"

namespace snv::station {

namespace {
MainTickHooks g_hooks;
}

MainTickHooks mainTickHooks() { return g_hooks; }

void setMainTickHooks(MainTickHooks hooks) { g_hooks = std::move(hooks); }

}  // namespace snv::station
