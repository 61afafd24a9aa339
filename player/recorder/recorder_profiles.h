#pragma once
// The live recorder's fixed presets: the button, the temporary recording
// file and the two profiles (the ASF family and the MP3 family), and the ten
// profile files a new install folder gets.

#include <QString>
#include <array>

#include "platform/encoder_profile.h"

namespace snv {

struct RecorderPreset {
    const char* tempFile;    // program form, in the install folder
    const char* asfProfile;  // "ASF Format"
    const char* mp3Profile;  // "MP3 Format"
    const char* description;
    int bitRate;
    int sampleRate;
    int channels;
};

// In the order of the buttons Command1 (56K), Start28, StartISDN, StartLAN, StartCDQ.
inline constexpr int kRecorderPresets = 5;
const std::array<RecorderPreset, kRecorderPresets>& recorderPresets();

// The profile of a preset in one family: container asf, codec wmav2 (ASF)
// or libmp3lame (MP3), recording into the preset's temporary file.
EncoderProfile recorderProfile(const RecorderPreset& preset, bool mp3);

// Writes those of the ten profiles that are missing from the install
// folder; profiles already there (perhaps the operator's own) stay. False
// when one cannot be written.
bool EnsureRecorderProfiles();

}  // namespace snv
