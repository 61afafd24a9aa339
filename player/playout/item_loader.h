#pragma once
// The item file loader: opens the item of slot Ply_Ld in its player,
// replacing missing files by other selections. The load cycle, the set
// change and the background fill call it; the main window's Load_Wavs
// forwards here.

namespace snv {

// Opens the item of slot Ply_Ld in its player (slot 14 in player 7). False
// when ten files in a row were missing: the start is then given up and the
// caller stops at once.
bool Load_Wavs();

}  // namespace snv
