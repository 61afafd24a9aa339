#pragma once
// The texts of the playout window's status lines (one per player: Label1
// element n + 13, element 20 for player 7) and the values of its progress
// bars. A status line shows "DJ n" and the progress of the item on the
// player while it plays, then "Complete At: " and the time once the item has
// finished, until the next item's progress replaces it.

#include <QString>

namespace snv {

// The Label1 element that holds the status line of player n (1..7).
inline int StatusLabelOf(int n) { return n == 7 ? 20 : n + 13; }

// The state word of the progress line: "Playing" (play state 2), "Paused"
// (1) or "Cued" (any other), and "Stopped" once fewer than 2 seconds are left.
QString StateWord(int playState, double secondsLeft);

// The progress line of player n: "DJ" & n (with its leading blank) & the
// decorated line state word "   (T)" position "   (E)" end "   (R)" left,
// times as h:mm:ss. position is in whole seconds. The arrow around the line
// moves one step with each second of the position text's last digit. An end
// that is not known (0 or below: a stream) shows no end and no time left.
QString ProgressLine(int n, double position, double end, int playState);

// The status line of a finished item: "Complete At: " & the time of day.
QString CompleteStatus(double dateTime);

// The status line of the seventh player while it shows no progress: "Cued"
// when it is enabled and slot 14 holds a chosen item (state 1), "Player 7
// Enabled" when enabled otherwise, "The Sonvare Music System" when disabled
// (ply7On 0). Empty for any other value of ply7On: the line stays as it is.
QString SeventhIdleStatus(int ply7On, int slot14State);

// The display mode of player n (1..7): 1 while slot n plays (state 3) and is
// not done; 2 for every player while the enabled seventh player's slot 14
// plays and is not done; 0 otherwise (no progress is shown).
int DisplayMode(int slotState, int slotDone, int ply7On, int slot14State, int slot14Done);

// A progress bar value as the bar takes it: seconds rounded to a whole
// number, halves to the even one. False when it lies beyond a 16-bit number
// (the bar does not show it).
bool ProgressValue(double seconds, int* value);

}  // namespace snv
