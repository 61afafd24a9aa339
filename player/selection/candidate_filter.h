#pragma once
// The candidate filter: decides whether one song row may be played now, in
// the stage the engine is in, for the slot being filled. Pure rules over the
// row and the program-wide state; the engine writes the edits and does the
// acceptance bookkeeping.

#include "player/selection/song_row.h"
#include "player/state.h"

#include <vector>

namespace snv::selection {

struct FilterOutcome {
    // Field changes to write into the row, in order: play-limit restarts
    // (also when the row is then refused) and the request counter.
    std::vector<FieldEdit> edits;
    // The candidate counts in the requests panel (panel 8).
    bool countRequest = false;
};

// Judges `row` with Qry_Mode holding the stage (0 timed promo, 1 request,
// 3 rotation, 10 CD) and Ply_Ld the slot. Sets Sel_Found to 1 when the row is
// taken; Qry_Mode holds the stage again on return. Reads and updates
// Last_Ext, CD_Qry, TP_Now, Hot_Dbl and Req_Cnt. `now` is the current
// date-time.
FilterOutcome Filter_It(const SongRow& row, Snv1State& s, double now);

}  // namespace snv::selection
