#pragma once
// The fader: one pass over the seven players per playout tick (and per tick
// of the seventh player's own timer). For each player it keeps the status
// line and progress bar of the playout window up to date, reports a finished
// item once (its status line and its line for the daily log), raises the
// volume of an item through its intro, and fades out an item marked to fade
// out, stopping it at the end of the fade.
//
// Volumes are in hundredths of a decibel, 0 full. A fade-out heads for
// -2000 and stops the player once it is within 100 of it. A fade runs only
// within the fading item's own mix-out lead: from its mix point on, while
// the next item starts under it, so the faded item is gone about when the
// next one has taken over. A skipped item (Sl_Skipped) fades from the skip
// to its end, ten seconds later (or its own end, when nearer), however long
// it had played, and no longer rises through its intro.

namespace snv {

constexpr int kFadeFloor = -2000;   // the level a fade-out heads for
constexpr int kFadeStopAt = -1900;  // a fading player is stopped at or below this

// One step of the rise through an intro: step = volume / intro length,
// vol = volume - step, so each tick multiplies the attenuation by
// (1 - 1 / intro length). An intro of length 0 keeps the previous step.
struct RiseStep {
    double step;
    double vol;
};
RiseStep IntroRise(int volume, double introLength, double prevStep);

// The quiet start's jump to the start volume is due: the slot starts quietly,
// the player is attenuated, and the position lies past the intro and before
// the item's mix-out region (end - lead), which an item without a known end
// (end 0 or below) does not have.
bool QuietStartDue(bool fadeIn, int volume, double position, double mixIn, double end, double lead);
// The start volume a quiet start jumps to: a stored value above 1 becomes 0.
int QuietStartVolume(int slVol);

// Whether an item with `left` seconds to its end is within its fade: left
// below the item's own mix-out lead. An item without a known end (end 0 or
// below, a stream) is never faded.
bool InFadeOut(double end, double left, double lead);

// One step of a fade-out.
struct FadeOutStep {
    int from;        // the volume the step starts from: 0 or above first becomes -1
    double step;     // (2000 + from) / left; left 0 keeps the previous step
    double vol;      // from - step
    bool setVolume;  // vol lies strictly between -2001 and 2001
    bool stop;       // vol at or below -1900, or the end has passed (left below 0)
};
FadeOutStep FadeOut(int volume, double left, double prevStep);

// The volume a player is set to for a computed level (halves to the even).
int VolumeOf(double level);

// Composes the "Complete at:" line of player n (1..7; player 7 names slot
// 14's title) into Log_Line and sets Log_Mode to 1, when Log_Mode is 0 (no
// line waiting, logging on); otherwise does nothing. Returns whether it did.
bool Compose_Complete(int n);

// Player 6's hand-over to the seventh player or to a CD track, about a mix
// lead before player 6 ends: composes player 6's "Complete at:" line as
// Compose_Complete(6) does and, when it did, sets Log_Six so that the fader
// does not compose it again when player 6 stops. Returns whether it did.
bool Compose_HandOver();

// The completion report of one fader pass for player n (1..7) alone: a
// player that has stopped with its slot done reports it once, in its status
// line and, when no line waits, in the daily log.
void Report_Completion(int n);
// One fader pass over players 1 to 7: status lines, progress bars, the
// completion line for the daily log (Log_Line, Log_Mode 0 -> 1), the intro
// rise and the fade-out of a playing item. Reads and writes the playout
// window's Label1 and ProgressBar1, the slot table, Fade_Step, Fade_Vol and
// Ply_Scan; every failing statement is skipped and the pass goes on.
void Amovie_fader();

}  // namespace snv
