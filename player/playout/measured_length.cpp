/*
 * Turns a player's raw range into whole seconds, rounding each end before subtracting: 0.6 to 10.4
 * gives 10 - 1 = 9, although the plain difference, 9.8, rounds to 10.
 */
#include "player/playout/measured_length.h"

#include "platform/text.h"

namespace snv {

std::optional<long long> MeasuredLengthSeconds(double duration, double selectionStart, double selectionEnd) {
    const long long start = CLng(selectionStart);
    long long seconds;
    if (selectionEnd == -1) {
        seconds = CLng(duration) - start;
    } else if (selectionEnd > 0 && selectionEnd > selectionStart) {
        seconds = CLng(selectionEnd) - start;
    } else {
        seconds = CLng(duration) - start;
    }
    if (seconds <= 0) return std::nullopt;
    return seconds;
}

}  // namespace snv
