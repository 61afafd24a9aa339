/*
 * Holds the table of broadcast presets, turns one into an encoder profile, and writes the profile
 * files that do not exist yet. EnsureBroadcastProfiles walks the table and passes each preset
 * through broadcastProfile.
 */
#include "shared/broadcast_profiles.h"

#include <QFileInfo>

#include "platform/paths.h"

namespace snv {

const std::array<BroadcastPreset, kBroadcastPresets>& broadcastPresets() {
    // MP3 takes 24 and 32 kb/s at 22050 Hz and 64 kb/s at 44100 Hz.
    static const std::array<BroadcastPreset, kBroadcastPresets> presets{{
        {"c:\\ktrvsnv\\live288.asd", "28.8K Stereo live stream", 24000, 22050},
        {"c:\\ktrvsnv\\live56k.asd", "56K Stereo live stream", 32000, 22050},
        {"c:\\ktrvsnv\\liveisdn.asd", "ISDN Stereo live stream", 64000, 44100},
    }};
    return presets;
}

// Only the description and the two rates vary by preset; the other values set here are common to
// them all.
EncoderProfile broadcastProfile(const BroadcastPreset& preset) {
    EncoderProfile p;
    p.description = QString::fromLatin1(preset.description);
    p.container = QStringLiteral("mp3");
    p.codec = QStringLiteral("libmp3lame");
    p.bitRate = preset.bitRate;
    p.sampleRate = preset.sampleRate;
    p.channels = 2;
    p.netPort = EncoderProfile::kDefaultNetPort;
    p.netMount = QStringLiteral("/live");
    return p;
}

bool EnsureBroadcastProfiles() {
    bool ok = true;
    for (const BroadcastPreset& preset : broadcastPresets()) {
        const QString path = MapPath(QString::fromLatin1(preset.profile));
        // writeProfile stands before ok in the condition, so a failure with one file does not keep
        // the next from being written.
        if (!QFileInfo::exists(path)) ok = writeProfile(path, broadcastProfile(preset)) && ok;
    }
    return ok;
}

}  // namespace snv
