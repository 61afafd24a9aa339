/*
 * Carries the part of a player that does not depend on how it plays: event delivery, range checks,
 * the return to the right place after a program stop, and the display properties. Events are
 * posted to the event queue under the player's own address, and the handler is looked up only when
 * the event runs. Display setters store the value, report the call through noteDisplayCall and
 * then let the implementation react in displayChanged. Height and Width work out the extent afresh
 * from these properties and the current video size.
 */
#include "platform/media.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/event_queue.h"
#include "platform/media_display.h"

namespace snv {

MediaError::MediaError(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}

// Queued events capture this, so those still waiting must go before the player does.
MediaPlayer::~MediaPlayer() { EventQueue::discard(this); }

void MediaPlayer::raisePlayStateChange(int oldState, int newState) {
    // A handler set after the post still gets the event; with none set by then, nothing is called.
    EventQueue::post(this, [this, oldState, newState] {
        if (onPlayStateChange_) onPlayStateChange_(oldState, newState);
    });
}

void MediaPlayer::raiseOpenStateChange(int oldState, int newState) {
    EventQueue::post(this, [this, oldState, newState] {
        if (onOpenStateChange_) onOpenStateChange_(oldState, newState);
    });
}

void MediaPlayer::raiseError(const QString& description) {
    // The text is stored at once but the handler runs later, so after two quick errors both calls
    // read the second text.
    errorDescription_ = description;
    EventQueue::post(this, [this] {
        if (onError_) onError_();
    });
}

void MediaPlayer::resumeAfterStop() {
    if (resuming_) return;  // the calls below come back here
    const std::optional<StopResume> r = programStops().stopAfter(this, stopHandled_);
    if (!r) return;
    // Noted before the checks below, so a stop is dealt with once even when the item is not put
    // back.
    stopHandled_ = r->stopId;
    if (!r->heardPosition) return;
    resuming_ = true;
    try {
        if (PlayState() == media::kPlaying) {
            // Heard at 10 s, 2000 ms ago, at rate 1.5: 10 + 2 * 1.5 = 13 s.
            const double at = *r->heardPosition + static_cast<double>(r->sinceMs) / 1000.0 * Rate();
            const double end = SelectionEnd() > 0 ? SelectionEnd() : Duration();
            // A stream (no known end) cannot be put back; an item whose end
            // has come since plays out.
            if (end > 0 && at >= 0 && at < end) {
                restartSoundOutput();
                setCurrentPosition(at);
            }
        }
    } catch (const MediaError&) {
        // Refused (the item was closed meanwhile): it stays as it is.
    }
    resuming_ = false;
}

void MediaPlayer::checkVolume(int v) {
    if (v < media::kVolumeMin || v > media::kVolumeMax) {
        throw MediaError(QStringLiteral("Volume %1 is outside the range -10000 to 0").arg(v));
    }
}

void MediaPlayer::checkRate(double r) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(r >= media::kRateMin && r <= media::kRateMax)) {
        throw MediaError(QStringLiteral("Rate %1 is outside the range 0.01 to 100").arg(r));
    }
}

void MediaPlayer::setFlag(bool& flag, bool on, const char* name) {
    flag = on;
    noteDisplayCall(
        QStringLiteral("%1=%2").arg(QLatin1String(name), on ? QStringLiteral("true") : QStringLiteral("false")), false);
    displayChanged();
}

void MediaPlayer::setVisible(bool on) { setFlag(visible_, on, "Visible"); }
void MediaPlayer::setShowControls(bool on) { setFlag(showControls_, on, "ShowControls"); }
void MediaPlayer::setShowPositionControls(bool on) { setFlag(showPositionControls_, on, "ShowPositionControls"); }
void MediaPlayer::setShowTracker(bool on) { setFlag(showTracker_, on, "ShowTracker"); }
void MediaPlayer::setEnablePositionControls(bool on) { setFlag(enablePositionControls_, on, "EnablePositionControls"); }
void MediaPlayer::setEnableTracker(bool on) { setFlag(enableTracker_, on, "EnableTracker"); }
void MediaPlayer::setShowGotoBar(bool on) { setFlag(showGotoBar_, on, "ShowGotoBar"); }
void MediaPlayer::setShowAudioControls(bool on) { setFlag(showAudioControls_, on, "ShowAudioControls"); }
void MediaPlayer::setShowStatusBar(bool on) { setFlag(showStatusBar_, on, "ShowStatusBar"); }
void MediaPlayer::setShowDisplay(bool on) { setFlag(showDisplay_, on, "ShowDisplay"); }

void MediaPlayer::setDisplaySize(int size) {
    const QString call = QStringLiteral("DisplaySize=%1").arg(size);
    if (size < 0 || size > 7) {
        // The refused call is still noted, and the old size stays in force.
        noteDisplayCall(call, true);
        throw MediaError(QStringLiteral("DisplaySize %1 is not one of 0 to 7").arg(size));
    }
    displaySize_ = size;
    noteDisplayCall(call, false);
    displayChanged();
}

namespace {
QSize screenSize() {
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->size() : QSize(1024, 768);
}
}  // namespace

int MediaPlayer::Height() {
    // With the default properties and no video this gives 26 + 18 = 44 pixels, so 660 twips.
    const MediaPanels p{showControls_, showTracker_, showGotoBar_, showDisplay_, showStatusBar_};
    return mediaControlSize(videoSize(), displaySize_, screenSize(), p).height() * kTwipsPerPixel;
}

int MediaPlayer::Width() {
    const MediaPanels p{showControls_, showTracker_, showGotoBar_, showDisplay_, showStatusBar_};
    return mediaControlSize(videoSize(), displaySize_, screenSize(), p).width() * kTwipsPerPixel;
}

}  // namespace snv
