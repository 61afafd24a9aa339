// The one place that decides which media player the program gets.
#include <QtGlobal>

#include "platform/media.h"
#include "platform/media_mpv.h"
#include "platform/media_sim.h"

namespace snv {

namespace {
MediaPlayerFactory& overrideFactory() {
    static MediaPlayerFactory f;
    return f;
}
}  // namespace

void setMediaPlayerFactory(MediaPlayerFactory factory) { overrideFactory() = std::move(factory); }

std::unique_ptr<MediaPlayer> CreateMediaPlayer(QWidget* videoHost) {
    if (overrideFactory()) return overrideFactory()(videoHost);
    if (qEnvironmentVariable("SNV_SIMULATED_MEDIA") == QLatin1String("1")) {
        // Demonstrations without sound: items are read from disk for their length only.
        SimMediaPlayer::catalogue().setProbeFiles(true);
        SimMediaPlayer::setRecording(false);
        return std::make_unique<SimMediaPlayer>();
    }
    return std::make_unique<MpvMediaPlayer>(videoHost, qEnvironmentVariable("SNV_AUDIO_OUTPUT"));
}

}  // namespace snv
