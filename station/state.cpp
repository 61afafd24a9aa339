#include "station/state.h"

namespace snv::station {

namespace {
SnvstState g_state;
}

SnvstState& state() { return g_state; }

void resetState() { g_state = SnvstState(); }

}  // namespace snv::station
