#pragma once
// The play length of an item as its player measured it, for the song's
// Length field: the play range from the player's SelectionStart to its
// SelectionEnd, or to its Duration when the range has no end of its own,
// each position taken in whole seconds (rounded).

#include <optional>

namespace snv {

// Seconds of the play range; nothing when it is 0 or less (a stream or an
// item whose length the player does not know), since such a value would
// wipe a usable Length from the song's row.
std::optional<long long> MeasuredLengthSeconds(double duration, double selectionStart, double selectionEnd);

}  // namespace snv
