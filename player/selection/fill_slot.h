#pragma once
// The one way every caller fills a slot through the selection engine: Run
// Juke Box for the first set, the file loader for a slot whose file is
// missing, the playout's next-set fill and the selection benchmark.
//
// The engine's auto_run either fills slot Ply_Ld or, when its pick was a
// playlist header, queues the playlist's songs as requests, leaves the slot
// as it was and sets Sel_Retry. The engine never clears Sel_Retry; this loop
// does, and asks again for the same slot.

#include <functional>

#include "player/state.h"

namespace snv::selection {

class SelectionEngine;

// How many more times a slot is asked for after the engine picked a playlist
// header. A playlist that queues nothing would otherwise be picked for ever.
constexpr int kSelRetries = 3;

// Fills slot Ply_Ld: calls autoRun (one auto_run of an engine on `s`), and
// while it answers Sel_Retry 1 clears Sel_Retry and asks again for the same
// slot, at most kSelRetries more times. Ply_Ld is the slot again before each
// call, and Sel_Retry is 0 afterwards; the slot may still be empty when the
// engine found nothing.
void FillSlot(Snv1State& s, const std::function<void()>& autoRun);

// FillSlot with this engine's auto_run; `s` is the state the engine works on.
void FillSlot(Snv1State& s, SelectionEngine& engine);

}  // namespace snv::selection
