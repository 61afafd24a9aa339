#pragma once
// The operator's Pause (File > Pause, the main window's Ply_Pse), apart from
// the hold of the chain (breaks.h). A press pauses every player that plays
// (Ply_Held keeps which) and stops the playout tick; the next press plays on
// exactly those players, from where they stood, and gives the tick back as
// it found it. It never plays anything else.
//
// While the chain stands still for a break or the operator's hold
// (ChainStands, breaks.h), File > Pause plays nothing: a press pauses what
// still plays (a song the break fades) with the tick left running, so the
// break still ends at its time, and a press after that keeps those players
// paused. The break's end or the hold's Resume lets them go (LetPauseGo).

#include <QString>

namespace snv {

// What a press of File > Pause did.
enum class PauseDone {
    Paused,        // the players that played are paused
    PlayedOn,      // the players it had paused play on
    KeptPaused,    // the chain stands for a break or hold: its players stay paused
    NothingPlays,  // nothing played and nothing was paused by it: nothing changed
};

// File > Pause holds players it paused (whether or not they are still paused).
bool PauseHolds();

// A player File > Pause paused is still paused: nothing but File > Pause
// itself or the hold's Resume may play it or take the tick back.
bool PausedByOperator();

// A player (1..7) plays now: a press would pause it, after the question.
bool AnyPlayerPlays();

// The press, once the operator has said yes where a player plays (the
// question is the main window's): see above. Logged, and said by the caller
// in the status line (PauseDoneText).
PauseDone PressPause();

// The status line text for what a press did.
QString PauseDoneText(PauseDone done);

// At the hold's Resume and a break's end: the players File > Pause paused
// play on, except an item that was faded out (a skip, a break's fade) or
// has finished: that one is stopped, never played again from its middle.
// File > Pause holds nothing afterwards.
void LetPauseGo();

}  // namespace snv
