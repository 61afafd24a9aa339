#pragma once
// The arithmetic of the library editor's preview: the fade steps its timer
// imitates while a song plays, the stretches the trial buttons play, the
// cue points the set buttons store, and the playback rate of the slider.
//
// Positions are seconds (fractions kept), volumes hundredths of a decibel
// (0 full, negative quieter), as the preview player takes them. The fade
// tick runs three times a second; every volume it gives the player is
// rounded to a whole number with halves going to the even neighbour.

#include <QString>
#include <optional>

namespace snv::preview {

constexpr int kTicksPerSecond = 3;         // the fade timer's 300 ms
constexpr int kFadeOutDrop = 2000;         // a fade-out lowers the volume by this over Mix Out
constexpr int kFadeInTop = 1500;           // a fade-in rises by this less StartVol over the intro
constexpr int kFadeInStartVolume = -1500;  // the two fade-in trials start here
constexpr int kResetVolume = -1;           // a stopped preview is left at this volume
constexpr int kOpenedVolume = 0;           // a newly opened file plays at full volume
constexpr double kMixInAfterStart = 3.0;   // Set Start puts the Mix In this far after the start
constexpr double kEndTestLead = 20.0;      // Test End plays this many seconds before the end cue

// The playing-volume spinner: its range (the top value is 1, not 0) and step.
constexpr int kVolumeSpinMin = -9000;
constexpr int kVolumeSpinMax = 1;
constexpr int kVolumeSpinStep = 100;

// The rate slider: positions 0 to 10, the middle plays at normal speed.
constexpr int kSliderMin = 0;
constexpr int kSliderMax = 10;
constexpr int kSliderNormal = 5;

// --- the fade tick ---
// The position lies inside the mix-out period: End Pos - position below Mix
// Out (so with End Pos -1 every position does).
bool InMixOut(double endPos, double position, double mixOut);
// One fade-out step: volume - 2000 / (3 x Mix Out), rounded. Nothing when
// Mix Out is 0 (the tick ends there).
std::optional<int> FadeOutStep(int volume, double mixOut);
// The fade-in is over: the position lies past the Mix In point (Size) and
// before the mix-out period, both strictly.
bool FadeInOver(double position, double size, double endPos, double mixOut);
// The position lies before the Mix In point (Size), strictly.
bool InFadeIn(double position, double size);
// One fade-in step: volume + (1500 - StartVol) / (3 x (Size - Start Pos)),
// rounded. Nothing when Size equals Start Pos (the tick ends there).
std::optional<int> FadeInStep(int volume, double startVol, double size, double startPos);
// StartVol as the volume the end of a fade-in sets, rounded.
int StartVolume(double startVol);

// --- cue points ---
// Every cue point a set button stores is kept to the thousandth of a second,
// so its box shows the number an operator would type ("12.7", never
// "12.699999999999989").
double CuePoint(double seconds);
// The Mix In point Set Start stores with a new start (a cue point).
double MixInForStart(double start);
// The Mix Out Set Mix Out stores: the selection end less the position (a cue point).
double MixOutFrom(double selectionEnd, double position);
// Where Test Mix Out starts: Mix Out before the selection end, or the
// beginning of the file when the stretch is shorter than Mix Out.
double MixOutTestStart(double selectionEnd, double mixOut);
// Test End replaces the end cue by the file's length: a missing cue (-1) or
// one beyond the length.
bool EndCueNeedsLength(double endPos, double duration);
// Where Test End starts: 20 seconds before the end cue for a file longer
// than 20 seconds; nothing (no seek) for a shorter one.
std::optional<double> EndTestStart(double endPos, double duration);

// --- playback rate ---
// The rate for a slider position: 0.5 at the left end, 1.0 in the middle,
// 1.5 at the right end.
double RateForSlider(int position);
// The rate frame's caption for a rate the player reports: the label and the
// number in its plain form (a blank before it, no zero before the decimal
// point), so "Change Playback Rate = " then " .5".
QString RateCaption(double rate);

}  // namespace snv::preview
