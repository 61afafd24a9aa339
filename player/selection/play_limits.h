#pragma once
// Play limits per month, week and day, their restart dates, and the chart
// mark that doubles the limits of charted songs while Power Play is on.

#include "player/selection/song_row.h"
#include "player/state.h"

#include <vector>

namespace snv::selection {

// Sets Hot_Dbl to 1 when Power Play is on and one of the row's four chart
// positions is above 0. Never clears it.
void Filter_HotCheck(const SongRow& row, Snv1State& s);

// The limit tests of the candidate filter. On entry Qry_Mode is 3; on exit it
// is 3 (the song passes) or 8 (refused). A counter that reached its limit and
// whose restart date has passed is restarted: the edits to write go to
// `edits` (they are written even when a later period refuses the song).
// A limit of 0 means no limit.
void checkPlayLimits(const SongRow& row, Snv1State& s, double now, std::vector<FieldEdit>& edits);

}  // namespace snv::selection
