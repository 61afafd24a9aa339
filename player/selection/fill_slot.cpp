/*
 * Runs the engine for one slot and repeats the call while Sel_Retry stays 1, so a single fill
 * makes four calls at the most.
 */
#include "player/selection/fill_slot.h"

#include "player/selection/selection_engine.h"

namespace snv::selection {

void FillSlot(Snv1State& s, const std::function<void()>& autoRun) {
    const int slot = s.Ply_Ld;
    autoRun();
    for (int retry = 0; retry < kSelRetries && s.Sel_Retry == 1; ++retry) {
        s.Sel_Retry = 0;
        s.Ply_Ld = slot;
        autoRun();
    }
    s.Sel_Retry = 0;
}

void FillSlot(Snv1State& s, SelectionEngine& engine) {
    FillSlot(s, [&engine] { engine.auto_run(); });
}

}  // namespace snv::selection
