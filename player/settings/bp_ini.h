#pragma once
// djbp.ini: the block-party, playout and display settings, 18 items, one per
// line, kept in state() between runs.
//
//  1 TwoFor_On   "1"/"0"      7 CD_Shown    word      13 Win_Height
//  2 TwoFor_Tue  "1"/"0"      8 Ply7_MixIni number    14 Win_Width
//  3 Blk_Songs   number       9 Anti_Skip   number    15 Win_Top
//  4 Blk_Chars   number      10 Mq_Show     word      16 Win_State
//  5 Video_On    word        11 Log_Mode    number    17 Snip_Max
//  6 Ply7_Mode   word        12 Win_Left    number    18 LP_Every
//
// Note the window lines: left, height, width, top, state.

#include <QString>

namespace snv {

// The file's name in the program's form (mapped through MapPath when used).
inline QString BpIniPath() { return QStringLiteral("c:\\ktrvsnv\\djbp.ini"); }

// Start-up: writes the file with its 18 defaults when it is missing, then
// reads it into state(). An item that is missing (the file ends early) or
// unreadable (no number on a number line, neither True nor False on a word
// line) takes the value a new file is written with, and one log line names
// the items so filled (the start's BP_Ini then writes the file whole).
// Ply7_Mode always ends up true and Ply7_Mix is set to Ply7_MixIni. A file
// that cannot be opened leaves the start values.
void BP_Read();

// Writes the 18 lines from state(), replacing the file (atomically, so a
// failure leaves the previous file whole). A failure is silent.
void BP_Ini();

}  // namespace snv
