/*
 * Keeps the table of fixed recording presets and turns a row into an encoder profile for either
 * family. EnsureRecorderProfiles walks that table, builds the ASF and the MP3 profile of each row
 * through recorderProfile and writes only those whose file does not exist yet.
 */
#include "player/recorder/recorder_profiles.h"

#include <QFileInfo>

#include "platform/paths.h"

namespace snv {

const std::array<RecorderPreset, kRecorderPresets>& recorderPresets() {
    // Bit rates after the preset names; 24 kb/s is the least the ASF family's codec takes.
    static const std::array<RecorderPreset, kRecorderPresets> presets{{
        {"c:\\ktrvsnv\\dj56kf.asf", "c:\\ktrvsnv\\live56kf.asd", "c:\\ktrvsnv\\mp356kf.asd", "56K modem recording",
         48000, 22050, 2},
        {"c:\\ktrvsnv\\dj288f.asf", "c:\\ktrvsnv\\live288f.asd", "c:\\ktrvsnv\\mp3288f.asd",
         "28.8K low bandwidth recording", 24000, 22050, 1},
        {"c:\\ktrvsnv\\djisdf.asf", "c:\\ktrvsnv\\liveisdf.asd", "c:\\ktrvsnv\\mp3isdf.asd", "ISDN 64KB recording",
         64000, 44100, 2},
        {"c:\\ktrvsnv\\djlan.asf", "c:\\ktrvsnv\\livelanf.asd", "c:\\ktrvsnv\\mp3lanf.asd", "LAN 96KBS recording",
         96000, 44100, 2},
        {"c:\\ktrvsnv\\djcdqf.asf", "c:\\ktrvsnv\\livecdqf.asd", "c:\\ktrvsnv\\mp3cdqf.asd", "CD Quality recording",
         128000, 44100, 2},
    }};
    return presets;
}

// Both families of a preset share the container, rates, channels and temporary file; only the
// codec and the ending of the description differ.
EncoderProfile recorderProfile(const RecorderPreset& preset, bool mp3) {
    EncoderProfile p;
    p.description = QString::fromLatin1(preset.description) +
                    (mp3 ? QStringLiteral(" (MP3)") : QStringLiteral(" (ASF)"));
    p.container = QStringLiteral("asf");
    p.codec = mp3 ? QStringLiteral("libmp3lame") : QStringLiteral("wmav2");
    p.bitRate = preset.bitRate;
    p.sampleRate = preset.sampleRate;
    p.channels = preset.channels;
    p.recordFile = QString::fromLatin1(preset.tempFile);
    return p;
}

bool EnsureRecorderProfiles() {
    bool ok = true;
    for (const RecorderPreset& preset : recorderPresets()) {
        for (const bool mp3 : {false, true}) {
            const QString path = MapPath(QString::fromLatin1(mp3 ? preset.mp3Profile : preset.asfProfile));
            // The write stands before "&& ok" so that it still runs after an earlier one failed;
            // the other order would skip the remaining files. One failure keeps the result false.
            if (!QFileInfo::exists(path)) ok = writeProfile(path, recorderProfile(preset, mp3)) && ok;
        }
    }
    return ok;
}

}  // namespace snv
