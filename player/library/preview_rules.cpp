/*
 * Works out fade volumes, cue points, trial start positions and the rate caption for a song
 * preview. Each function depends on its arguments and fixed constants alone, so the caller holds
 * the running volume and passes it back in at every fade tick. An empty optional means there is no
 * step or seek to make.
 */
#include "player/library/preview_rules.h"

#include <cmath>

#include "platform/text.h"

namespace snv::preview {

bool InMixOut(double endPos, double position, double mixOut) { return endPos - position < mixOut; }

std::optional<int> FadeOutStep(int volume, double mixOut) {
    if (mixOut == 0) return std::nullopt;
    // With Mix Out 10 a tick takes off 2000 / 30, so volume 0 becomes -67.
    return CInt(volume - kFadeOutDrop / (kTicksPerSecond * mixOut));
}

bool FadeInOver(double position, double size, double endPos, double mixOut) {
    return position > size && endPos - position > mixOut;
}

bool InFadeIn(double position, double size) { return position < size; }

std::optional<int> FadeInStep(int volume, double startVol, double size, double startPos) {
    if (size == startPos) return std::nullopt;
    // From StartVol -1500 with Size 5 and Start Pos 0, each tick adds 3000 / 15 = 200. The
    // equality test above keeps the divisor from being zero.
    return CInt(volume + (kFadeInTop - startVol) / (kTicksPerSecond * (size - startPos)));
}

int StartVolume(double startVol) { return CInt(startVol); }

double CuePoint(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

double MixInForStart(double start) { return CuePoint(start + kMixInAfterStart); }

double MixOutFrom(double selectionEnd, double position) { return CuePoint(selectionEnd - position); }

double MixOutTestStart(double selectionEnd, double mixOut) {
    return selectionEnd - mixOut >= 0 ? selectionEnd - mixOut : 0.0;
}

bool EndCueNeedsLength(double endPos, double duration) { return endPos == -1 || endPos > duration; }

std::optional<double> EndTestStart(double endPos, double duration) {
    if (duration > kEndTestLead) return endPos - kEndTestLead;
    return std::nullopt;
}

double RateForSlider(int position) {
    // Tenths counted whole, so the rate is the exact decimal (0.7, not 0.70000000000000007).
    return (position + kSliderNormal) / 10.0;
}

QString RateCaption(double rate) {
    QString n = Str(rate);
    // Only the zero at index 1 goes; the blank or minus sign before it stays.
    if (n.startsWith(QLatin1String(" 0.")) || n.startsWith(QLatin1String("-0."))) n.remove(1, 1);
    return QStringLiteral("Change Playback Rate = ") + n;
}

}  // namespace snv::preview
