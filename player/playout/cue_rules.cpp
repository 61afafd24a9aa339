#include "player/playout/cue_rules.h"

namespace snv::cue {

int antiSkipWaitSeconds(int antiSkip) { return antiSkip == 1 || antiSkip == 2 ? antiSkip : 0; }

bool preRolls(int antiSkip) { return antiSkip < 3; }

int startVolume(bool fadeIn, int slotVolume) {
    if (fadeIn) return kQuietStartVolume;
    return slotVolume < 1 ? slotVolume : 0;
}

EndCue endCue(double slotEnd, double duration, double selectionEnd) {
    EndCue cue{slotEnd, std::nullopt};
    // No end of its own: the item plays to its measured end.
    if (cue.slotEnd <= 0) cue.slotEnd = duration;
    if (cue.slotEnd == duration) return cue;
    if (cue.slotEnd > 0 && cue.slotEnd < duration) {
        cue.selectionEnd = cue.slotEnd;
        return cue;
    }
    // An end beyond the item is cut to its length.
    if (duration > 0 && selectionEnd > 0) cue.selectionEnd = duration;
    if (cue.slotEnd > 0) cue.slotEnd = duration;
    return cue;
}

}  // namespace snv::cue
