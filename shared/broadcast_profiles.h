#pragma once
// The broadcaster's three fixed presets and the profile files a new install
// folder gets for them: live288.asd, live56k.asd and liveisdn.asd, stereo
// MP3 streams at the setup wizard's 20, 32 and 64 kb/s (20 kb/s is not an
// MP3 rate: the nearest one, 24 kb/s, is used), served on port 8501 at the
// mount /live on every address of the machine.

#include <QString>
#include <array>

#include "platform/encoder_profile.h"

namespace snv {

struct BroadcastPreset {
    const char* profile;  // program form, in the install folder
    const char* description;
    int bitRate;
    int sampleRate;
};

// In the order of the presets' codes 1 (28.8K), 2 (56K), 3 (ISDN).
inline constexpr int kBroadcastPresets = 3;
const std::array<BroadcastPreset, kBroadcastPresets>& broadcastPresets();

EncoderProfile broadcastProfile(const BroadcastPreset& preset);

// Writes those of the three profiles that are missing from the install
// folder; profiles already there (perhaps the operator's own) stay. False
// when one cannot be written.
bool EnsureBroadcastProfiles();

}  // namespace snv
