#pragma once
// The seventh player: with Ply7_On 1, one extra item (slot 14, played by
// player 7 in the window MpFm7) follows player 6 of every set.
//
// The playout tick starts it at player 6's mix point (Ply7_Start) and then
// stays off; from there the seventh player's one-second timer APlayer7 (a
// member of MpFm7, whose handler calls APlayer7_Timer below) decides when the
// tick runs again:
//   - "S7" (the caption of the playout window's CmdSc is anything but "M7"):
//     as soon as the item is within Ply7_Mix seconds of both the end of its
//     play range and the end of the item, so the next set mixes in under it;
//   - "M7": only once the item has stopped.
// In both modes the stop of player 7 (its state event, or the timer finding
// it stopped) ends the item's turn (Ply7_KickOut): slot 14 done and empty,
// the tick switched on again.
//
// The timer keeps running after the first seventh item, so it must not undo
// what others hold still: it never switches the playout tick on while the
// operator's Pause holds the player on air, while the CD poll's title prompts
// are open (CD_Entry 1), or once the playout window is closed
// (Ply7_TickMayRun). And it holds the load cycle's Cue_Wait at 0 only while
// player 7 plays, so a next set being cued after the seventh item is never
// kept from starting.

#include <QString>
#include <functional>

namespace snv {

// ---- Rules (no windows, no players)

// The change-over mode from the caption of CmdSc: "M7" is the mixed mode
// (the tick waits for the stop); every other caption is "S7".
bool Ply7_IsM7(const QString& cmdScCaption);

// What one second of the seventh player's timer decides from player 7's
// readings. selectionEnd, position and duration are the player's
// SelectionEnd, CurrentPosition and Duration in seconds; mixSeconds is
// Ply7_Mix.
struct Ply7Second {
    bool resetCueWait = false;  // hold the load cycle's Cue_Wait at 0
    bool tickOn = false;        // switch the playout tick on (when it is off and may run)
};
Ply7Second Ply7_Decide(bool m7, bool playing, double selectionEnd, double position, double duration, double mixSeconds);

// True when the item is within mixSeconds of both the end of its play range
// (selectionEnd) and the end of the item (duration): at most, not below.
bool Ply7_AtMixPoint(double selectionEnd, double position, double duration, double mixSeconds);

// The SelectionEnd player 7 gets when its item starts: the item's own end
// when the slot has no end of its own (Sl_End 0 or below), else Sl_End.
double Ply7_RangeEnd(double slotEnd, double duration);

// ---- The seventh player's procedures

// The handler of MpFm7's timer APlayer7, once a second: the mix-point watch,
// Cue_Wait, the waiting daily log line (Log_Mode 1), one fader step, and the end of the item's turn when player 7 is
// found stopped. Does nothing while Ply7_Busy is 1.
void APlayer7_Timer();

// Ends the seventh item's turn: hides MpFm7, marks slot 14 done and empty
// (only the first time after player 7 played, so the next seventh item the fill
// opens there stays; a next item the fill chose while the turn went on,
// Ply7_Next, then takes the slot once the item that played has reported its
// completion, and is opened) and switches the playout tick on when it is off
// and may run. Called by the timer above and by MpFm7's state event when
// player 7 stops.
void Ply7_KickOut();

// Whether the seventh player may switch the playout tick on now: the
// playout window is open, the operator's Pause does not hold a player it
// paused, and the CD title prompts are not open.
bool Ply7_TickMayRun();

// A seventh item waits to follow player 6: Ply7_On 1, player 7 not playing,
// slot 14 holding an item that has not played yet (not emptied by the end of
// a turn), open in player 7.
bool Ply7_Due();

// The playout tick's hand-over after player 6, called at player 6's mix
// point (Ply_Now 6) in place of everything else the tick would do there.
// With Ply7_On 1, player 7 not playing, slot 14 holding an item that has not
// played yet (not emptied by the end of a turn), its item open (not refused
// or lost by its player: such an item is passed over), no break running and
// no hold standing at player 6's end (Ply_Pause kPauseSeventh, or 1: the
// next set's player 1, when no seventh item waited at the press):
// cues player 7 to slot 14, switches APlayer7 on, starts player 7, composes
// player 6's "Complete at:" log line (Log_Mode 0; not when player 6 has
// already ended, its completion being the fader's), sets the captions, marks
// slot 14 not done, switches the playout tick off and returns true: the tick
// must end at once and leave itself off. Otherwise (also when player 7 did
// not start) returns false, the tick runs on, and nothing is changed but
// player 7's cue values (when it is stopped).
bool Ply7_Start();

// The fader step the timer runs each second (the playout window's
// Amovie_fader). Until it is set the timer runs no fader step. Setting an
// empty function removes it.
void setPly7FaderStep(std::function<void()> step);

}  // namespace snv
