#pragma once
// The rules of the cueing pass as plain values: how long the pass waits after
// each player, whether it pre-rolls, the start volume and the end of the play
// range. The load cycle (frm_viewer.cpp) applies them to the players.

#include <optional>

namespace snv::cue {

// The volume of the silent pre-roll and of a quiet start (hundredths of a dB).
constexpr int kPreRollVolume = -2000;
constexpr int kQuietStartVolume = -1500;

// Seconds the cueing pass waits after each player: Anti_Skip 1 and 2 wait
// that many seconds; the other modes do not wait.
int antiSkipWaitSeconds(int antiSkip);

// A player that is not playing is pre-rolled (played and paused at once,
// silently) in anti-skip modes below 3.
bool preRolls(int antiSkip);

// The start volume of a cued item: a quiet start when it fades in, else its
// start volume, a positive one counting as full (0).
int startVolume(bool fadeIn, int slotVolume);

// The end of the play range for an item whose slot end is slotEnd (-1 or 0:
// the end of the item) on a player that reads duration and selectionEnd.
struct EndCue {
    double slotEnd;                      // the slot's end afterwards
    std::optional<double> selectionEnd;  // the player's SelectionEnd to set, if any
};
EndCue endCue(double slotEnd, double duration, double selectionEnd);

}  // namespace snv::cue
