#include "station/state.h"

#include <algorithm>
#include <vector>

namespace snv::station {

namespace {
SnvstState g_state;

std::vector<StreamWatch*>& watches() {
    static std::vector<StreamWatch*> w;
    return w;
}
}  // namespace

SnvstState& state() { return g_state; }

void resetState() { g_state = SnvstState(); }

StreamWatch::StreamWatch(std::function<void()> changed) : changed_(std::move(changed)) { watches().push_back(this); }

StreamWatch::~StreamWatch() { std::erase(watches(), this); }

void streamChanged() {
    // A watch may end while another runs (a window unloaded): each runs only while it lives.
    const std::vector<StreamWatch*> now = watches();
    for (StreamWatch* w : now)
        if (std::find(watches().begin(), watches().end(), w) != watches().end() && w->changed_) w->changed_();
}

}  // namespace snv::station
