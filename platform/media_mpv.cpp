#include "platform/media_mpv.h"

#include <mpv/client.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstring>

#include "platform/logging.h"
#include "platform/media_display.h"

namespace snv {

namespace {

std::atomic<bool> g_nullFallback{false};
std::atomic<bool> g_videoNoticeShown{false};

// mpv keeps a pending seek's position to itself until it reports the
// restart; a seek that never reports one (an unseekable stream) stops
// counting as pending after this long.
constexpr long long kSeekPendingLimitMs = 2000;

// mpv pauses by itself once the sound it decoded before the end of the item
// has been heard (a fraction of a second); an item with no sound to hear (a
// WAV of only its header, a file emptied after it was opened) may reach its
// end unpaused and stay there. An end that has not paused after this long
// counts as reached.
constexpr long long kEndUnpausedLimitMs = 2000;

// An item of no known length that has played this long without leaving its
// start, with nothing more to come, holds no sound. Time in which mpv waits
// for data (a stream that buffers, a file on a path that stalls) or holds
// data the sound output has not taken yet (a sound server that stalls) does
// not count: such an item plays when its data or the output comes.
constexpr long long kNothingHeardLimitMs = 8000;

// How often a playing item's end is looked for when mpv says nothing.
constexpr int kEndLookMs = 500;

// An item whose end came within this much of its start played nothing.
constexpr double kNoSoundSeconds = 0.05;

// The desktop's outputs, tried in this order. mpv's own probing would go on
// to SDL and OpenAL, whose process-wide state deadlocks when several mpv
// instances of one process open and close them; the null output follows
// through "audio-fallback-to-null".
constexpr const char* kDefaultAudioOutputs = "pulse,pipewire,alsa,jack";

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QByteArray number(double v) { return QByteArray::number(v, 'g', 17); }

}  // namespace

double MpvMediaPlayer::mpvVolumeFor(int hundredthsDb) { return 100.0 * std::pow(10.0, hundredthsDb / 6000.0); }

bool MpvMediaPlayer::nullAudioFallback() { return g_nullFallback.load(); }

MpvMediaPlayer::MpvMediaPlayer(QWidget* videoHost, const QString& audioOutput)
    : relay_(std::make_unique<QObject>()), host_(videoHost), audioOutput_(audioOutput) {
    // libmpv requires the C convention for numbers; Qt does not depend on it.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_) return;

    auto opt = [this](const char* name, const QByteArray& value) {
        mpv_set_option_string(mpv_, name, value.constData());
    };
    opt("config", "no");
    opt("terminal", "no");
    opt("idle", "yes");
    opt("keep-open", "yes");
    opt("pause", "yes");
    opt("input-default-bindings", "no");
    opt("input-vo-keyboard", "no");
    opt("osc", "no");
    opt("load-scripts", "no");
    opt("load-stats-overlay", "no");
    opt("load-osd-console", "no");
    opt("load-auto-profiles", "no");
    opt("ytdl", "no");
    opt("audio-display", "no");
    opt("force-window", "no");
    opt("hr-seek", "yes");
    opt("audio-fallback-to-null", "yes");
    opt("ao", audioOutput_.isEmpty() ? QByteArray(kDefaultAudioOutputs) : audioOutput_.toUtf8());

    bool embedded = false;
    if (host_) {
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            host_->setAttribute(Qt::WA_DontCreateNativeAncestors);
            host_->setAttribute(Qt::WA_NativeWindow);
            opt("wid", QByteArray::number(static_cast<qulonglong>(host_->winId())));
            embedded = true;
        } else if (!g_videoNoticeShown.exchange(true)) {
            Notice(QStringLiteral("Video is shown only on the X11 display platform; players run without video here."));
        }
    }
    if (!embedded) opt("vo", "null");

    if (mpv_initialize(mpv_) < 0) {
        mpv_terminate_destroy(mpv_);
        mpv_ = nullptr;
        return;
    }
    mpv_observe_property(mpv_, 0, "pause", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, 0, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(mpv_, 0, "current-ao", MPV_FORMAT_STRING);
    mpv_set_wakeup_callback(mpv_, &MpvMediaPlayer::wakeup, this);
    programStops().add(this);
}

MpvMediaPlayer::~MpvMediaPlayer() {
    if (mpv_) {
        programStops().remove(this);
        // After this returns no wakeup runs; invocations already queued die with relay_.
        mpv_set_wakeup_callback(mpv_, nullptr, nullptr);
        mpv_terminate_destroy(mpv_);
    }
}

void MpvMediaPlayer::wakeup(void* ctx) {
    // Runs on one of mpv's threads: only hop to the user-interface thread.
    auto* self = static_cast<MpvMediaPlayer*>(ctx);
    if (self->wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        self->relay_.get(),
        [self] {
            self->wakePending_ = false;
            self->pump();
        },
        Qt::QueuedConnection);
}

// ------------------------------------------------------------------ events

void MpvMediaPlayer::pump() {
    if (!mpv_) return;
    while (true) {
        mpv_event* e = mpv_wait_event(mpv_, 0);
        if (!e || e->event_id == MPV_EVENT_NONE) break;
        handle(*e);
    }
    if (loaded_ && !lengthKnown_ && !playedSinceOpen_) settleLength();
    resumeAfterStop();
    // While the item is put back after a stop, an end mpv reached too early waits.
    if (!resumingAfterStop()) checkEnd();
}

std::optional<double> MpvMediaPlayer::watchedPosition() {
    if (!watchPlaying_.load()) return std::nullopt;
    double v = 0;
    if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &v) < 0) return std::nullopt;
    return v;
}

void MpvMediaPlayer::handle(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_START_FILE:
        startedEntry_ = static_cast<const mpv_event_start_file*>(e.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED: {
        // Belongs to the last file started; it counts only if that is the one opened last.
        if (startedEntry_ != wantedEntry_ || loaded_) break;
        loaded_ = true;
        readyState_ = media::kReadyComplete;
        selStart_ = 0;
        selEnd_ = -1;
        settleLength();
        setPlayState(media::kStopped);
        setOpenState(media::kOpenOpen);
        break;
    }
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(e.data);
        if (end->playlist_entry_id != wantedEntry_) break;
        if (end->reason == MPV_END_FILE_REASON_ERROR) {
            dropItem(QString::fromUtf8(mpv_error_string(end->error)));
        } else if (end->reason == MPV_END_FILE_REASON_EOF && loaded_) {
            // A stream that ended (a file is kept open at its end instead).
            loaded_ = false;
            readyState_ = media::kReadyUninitialized;
            setOpenState(media::kOpenClosed);
            setPlayState(media::kStopped);
        }
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART: seekTarget_.reset(); break;
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        if (std::strcmp(p->name, "current-ao") == 0 && p->format == MPV_FORMAT_STRING) {
            const char* ao = *static_cast<char* const*>(p->data);
            if (ao && std::strcmp(ao, "null") == 0 && audioOutput_ != QLatin1String("null") &&
                !g_nullFallback.exchange(true)) {
                Notice(QStringLiteral("No audio output could be opened; the players run on the null audio output."));
            }
        }
        break;
    }
    default: break;
    }
}

void MpvMediaPlayer::dropItem(const QString& why) {
    const QString text = loaded_ ? QStringLiteral("Playback of %1 failed (%2)").arg(fileName_, why)
                                 : QStringLiteral("Unable to open %1 (%2)").arg(fileName_, why);
    const bool wasLoaded = loaded_;
    loaded_ = false;
    endSinceMs_.reset();
    resetQuiet();
    readyState_ = media::kReadyUninitialized;
    setOpenState(media::kOpenClosed);
    // An item lost during play reports stopped, so its slot can finish;
    // it must be opened again before it plays.
    if (wasLoaded) setPlayState(media::kStopped);
    raiseError(text);
}

bool MpvMediaPlayer::nothingHeard() {
    return doubleProperty("duration", 0) <= kNoSoundSeconds &&
           doubleProperty("time-pos", 0) <= selStart_ + kNoSoundSeconds;
}

bool MpvMediaPlayer::lengthSettled() {
    int seekable = 0;
    if (mpv_get_property(mpv_, "seekable", MPV_FORMAT_FLAG, &seekable) >= 0 && seekable) return true;
    // An item read as it comes (a stream with no length or no ranges, a pipe)
    // tells as its duration what its demuxer has read so far: only once the
    // demuxer has read to its end is that its length.
    mpv_node cache{};
    if (mpv_get_property(mpv_, "demuxer-cache-state", MPV_FORMAT_NODE, &cache) < 0) return false;
    bool atEnd = false;
    if (cache.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = cache.u.list;
        for (int i = 0; i < map->num; ++i) {
            const mpv_node& v = map->values[i];
            if (std::strcmp(map->keys[i], "eof") == 0 && v.format == MPV_FORMAT_FLAG) atEnd = v.u.flag != 0;
        }
    }
    mpv_free_node_contents(&cache);
    return atEnd && doubleProperty("duration", 0) > 0;
}

void MpvMediaPlayer::settleLength() {
    if (!lengthSettled()) return;
    lengthKnown_ = true;
    const double d = doubleProperty("duration", 0);
    if (!selEndSet_ && d > 0) selEnd_ = d;
}

bool MpvMediaPlayer::nothingToCome() {
    int waiting = 0;
    if (mpv_get_property(mpv_, "paused-for-cache", MPV_FORMAT_FLAG, &waiting) >= 0 && waiting) return false;
    mpv_node cache{};
    // Without a demuxer's state to read, the time counts as before.
    if (mpv_get_property(mpv_, "demuxer-cache-state", MPV_FORMAT_NODE, &cache) < 0) return true;
    bool atEnd = false;
    long long ahead = 0;
    if (cache.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list* map = cache.u.list;
        for (int i = 0; i < map->num; ++i) {
            const mpv_node& v = map->values[i];
            if (std::strcmp(map->keys[i], "eof") == 0 && v.format == MPV_FORMAT_FLAG) atEnd = v.u.flag != 0;
            if (std::strcmp(map->keys[i], "fw-bytes") == 0 && v.format == MPV_FORMAT_INT64) ahead = v.u.int64;
        }
    }
    mpv_free_node_contents(&cache);
    // The demuxer has read all the item holds and none of it waits ahead.
    return atEnd && ahead == 0;
}

void MpvMediaPlayer::resetQuiet() {
    quietMs_ = 0;
    quietLookMs_.reset();
}

void MpvMediaPlayer::checkEnd() {
    // With keep-open mpv pauses by itself at the end of the item or of the
    // range ("end"); nothing else pauses it but this player's own calls.
    if (playState_ != media::kPlaying || !loaded_ || seekPending()) {
        endSinceMs_.reset();
        resetQuiet();
        return;
    }
    int paused = 0;
    if (mpv_get_property(mpv_, "pause", MPV_FORMAT_FLAG, &paused) < 0) return;
    if (!paused) {
        int atEnd = 0;
        if (mpv_get_property(mpv_, "eof-reached", MPV_FORMAT_FLAG, &atEnd) < 0) atEnd = 0;
        if (!atEnd && !nothingHeard()) {
            endSinceMs_.reset();
            resetQuiet();
            return;
        }
        // The end look of play() comes back.
        if (atEnd) {
            // At the end, not yet paused: the last sound is still being
            // heard, or there was none and mpv will not pause.
            resetQuiet();
            if (!endSinceMs_) endSinceMs_ = steadyMs();
            if (steadyMs() - *endSinceMs_ < kEndUnpausedLimitMs) return;
        } else {
            // An item of no known length has not begun: mpv may hold one with
            // no sound there, neither at its end nor moving. Only the time
            // with nothing more to come counts.
            endSinceMs_.reset();
            const long long now = steadyMs();
            if (quietLookMs_ && nothingToCome()) quietMs_ += now - *quietLookMs_;
            quietLookMs_ = now;
            if (quietMs_ < kNothingHeardLimitMs) return;
        }
        mpv_set_property_string(mpv_, "pause", "yes");
    }
    endSinceMs_.reset();
    resetQuiet();
    // An item of no known length whose end came before any of it was heard
    // holds no sound: it fails as an item lost during play does, so it is
    // not taken for one that played.
    if (nothingHeard()) {
        dropItem(QStringLiteral("it holds no sound"));
        return;
    }
    seekTo(selStart_);
    setPlayState(media::kStopped);
}

void MpvMediaPlayer::setPlayState(int state) {
    if (state == playState_) return;
    const int old = playState_;
    playState_ = state;
    watchPlaying_.store(state == media::kPlaying);
    raisePlayStateChange(old, state);
}

void MpvMediaPlayer::setOpenState(int state) {
    if (state == openState_) return;
    const int old = openState_;
    openState_ = state;
    raiseOpenStateChange(old, state);
}

// ----------------------------------------------------------------- helpers

void MpvMediaPlayer::requireHandle() {
    if (!mpv_) throw MediaError(QStringLiteral("The media player could not be started"));
}

void MpvMediaPlayer::requireLoaded() {
    requireHandle();
    pump();
    if (!loaded_) throw MediaError(QStringLiteral("No item is open"));
}

void MpvMediaPlayer::setProperty(const char* name, const QByteArray& value) {
    const int rc = mpv_set_property_string(mpv_, name, value.constData());
    if (rc < 0) {
        throw MediaError(
            QStringLiteral("%1 refused (%2)").arg(QLatin1String(name), QString::fromUtf8(mpv_error_string(rc))));
    }
}

double MpvMediaPlayer::doubleProperty(const char* name, double fallback) {
    double v = 0;
    if (!mpv_ || mpv_get_property(mpv_, name, MPV_FORMAT_DOUBLE, &v) < 0) return fallback;
    return v;
}

void MpvMediaPlayer::seekTo(double seconds) {
    const QByteArray pos = number(seconds);
    const char* cmd[] = {"seek", pos.constData(), "absolute+exact", nullptr};
    const int rc = mpv_command(mpv_, cmd);
    if (rc < 0) throw MediaError(QStringLiteral("Seek refused (%1)").arg(QString::fromUtf8(mpv_error_string(rc))));
    seekTarget_ = seconds;
    seekIssuedMs_ = steadyMs();
}

bool MpvMediaPlayer::seekPending() const {
    return seekTarget_.has_value() && steadyMs() - seekIssuedMs_ < kSeekPendingLimitMs;
}

// -------------------------------------------------------------- operations

void MpvMediaPlayer::Open(const QString& file) {
    requireHandle();
    if (file.isEmpty()) throw MediaError(QStringLiteral("No file name given"));
    pump();
    // The watch forgets the last item: its place is none of the new one's.
    watchPlaying_.store(false);
    programStops().forget(this);
    fileName_ = file;
    loaded_ = false;
    lengthKnown_ = false;
    playedSinceOpen_ = false;
    selEndSet_ = false;
    selStart_ = 0;
    selEnd_ = -1;
    seekTarget_.reset();
    endSinceMs_.reset();
    resetQuiet();
    readyState_ = media::kReadyLoading;
    mpv_set_property_string(mpv_, "pause", "yes");
    mpv_set_property_string(mpv_, "end", "none");
    const QByteArray path = file.toUtf8();
    const char* cmd[] = {"loadfile", path.constData(), "replace", nullptr};
    const int rc = mpv_command(mpv_, cmd);
    setPlayState(media::kClosed);
    if (rc < 0) {
        wantedEntry_ = -1;
        readyState_ = media::kReadyUninitialized;
        setOpenState(media::kOpenClosed);
        raiseError(QStringLiteral("Unable to open %1 (%2)").arg(file, QString::fromUtf8(mpv_error_string(rc))));
        return;
    }
    // With "replace" the playlist holds just the new entry.
    int64_t id = -1;
    mpv_get_property(mpv_, "playlist/0/id", MPV_FORMAT_INT64, &id);
    wantedEntry_ = id;
    setOpenState(media::kOpenOpening);
}

void MpvMediaPlayer::play() {
    requireLoaded();
    if (playState_ == media::kPlaying) return;
    setProperty("pause", "no");
    playedSinceOpen_ = true;
    setPlayState(media::kPlaying);
    // An item with no sound may reach its end with no event of mpv's to
    // say so (its end was reached before play and never left): while it
    // plays, the player looks for its end now and then by itself.
    if (!endLook_) {
        endLook_ = std::make_unique<QTimer>();
        endLook_->setInterval(kEndLookMs);
        QObject::connect(endLook_.get(), &QTimer::timeout, relay_.get(), [this] {
            if (playState_ == media::kPlaying) {
                pump();
            } else {
                endLook_->stop();
            }
        });
    }
    endLook_->start();
}

void MpvMediaPlayer::pause() {
    requireLoaded();
    if (playState_ == media::kPaused) return;
    setProperty("pause", "yes");
    setPlayState(media::kPaused);
}

void MpvMediaPlayer::Stop() {
    if (!mpv_) return;
    pump();
    if (!loaded_) return;
    mpv_set_property_string(mpv_, "pause", "yes");
    try {
        seekTo(selStart_);
    } catch (const MediaError&) {
        // An unseekable stream stops where it is.
    }
    setPlayState(media::kStopped);
}

int MpvMediaPlayer::PlayState() {
    pump();
    return playState_;
}

int MpvMediaPlayer::ReadyState() {
    pump();
    return readyState_;
}

int MpvMediaPlayer::OpenState() {
    pump();
    return openState_;
}

double MpvMediaPlayer::CurrentPosition() {
    pump();
    if (!loaded_) return 0;
    if (seekPending()) return *seekTarget_;
    return doubleProperty("time-pos", 0);
}

void MpvMediaPlayer::setCurrentPosition(double seconds) {
    requireLoaded();
    const double d = Duration();
    if (seconds < 0 || (d > 0 && seconds > d)) {
        throw MediaError(QStringLiteral("Position %1 is outside the item").arg(seconds));
    }
    seekTo(seconds);
    // mpv pauses by itself at the end of the item; a playing item moved back plays on.
    if (playState_ == media::kPlaying) mpv_set_property_string(mpv_, "pause", "no");
}

double MpvMediaPlayer::Duration() {
    pump();
    return loaded_ && lengthKnown_ ? doubleProperty("duration", 0) : 0;
}

double MpvMediaPlayer::SelectionStart() {
    pump();
    return selStart_;
}

void MpvMediaPlayer::setSelectionStart(double seconds) {
    requireLoaded();
    if (seconds < 0) throw MediaError(QStringLiteral("Selection start %1 refused").arg(seconds));
    if (playState_ == media::kStopped) seekTo(seconds);
    selStart_ = seconds;
}

double MpvMediaPlayer::SelectionEnd() {
    pump();
    return selEnd_;
}

void MpvMediaPlayer::setSelectionEnd(double seconds) {
    requireLoaded();
    setProperty("end", seconds > 0 ? number(seconds) : QByteArray("none"));
    selEnd_ = seconds;
    selEndSet_ = true;
}

int MpvMediaPlayer::Volume() { return volume_; }

void MpvMediaPlayer::setVolume(int v) {
    checkVolume(v);
    requireHandle();
    double mv = mpvVolumeFor(v);
    const int rc = mpv_set_property(mpv_, "volume", MPV_FORMAT_DOUBLE, &mv);
    if (rc < 0) throw MediaError(QStringLiteral("Volume refused (%1)").arg(QString::fromUtf8(mpv_error_string(rc))));
    volume_ = v;
}

bool MpvMediaPlayer::Mute() { return mute_; }

void MpvMediaPlayer::setMute(bool on) {
    requireHandle();
    setProperty("mute", on ? "yes" : "no");
    mute_ = on;
}

double MpvMediaPlayer::Rate() { return rate_; }

void MpvMediaPlayer::setRate(double r) {
    checkRate(r);
    requireHandle();
    setProperty("speed", number(r));
    rate_ = r;
}

QSize MpvMediaPlayer::videoSize() {
    pump();
    if (!loaded_) return QSize(0, 0);
    int64_t w = 0;
    int64_t h = 0;
    if (mpv_get_property(mpv_, "dwidth", MPV_FORMAT_INT64, &w) < 0 ||
        mpv_get_property(mpv_, "dheight", MPV_FORMAT_INT64, &h) < 0) {
        return QSize(0, 0);
    }
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

void MpvMediaPlayer::restartSoundOutput() {
    if (!mpv_) return;
    const char* cmd[] = {"ao-reload", nullptr};
    mpv_command(mpv_, cmd);  // without an audio output there is nothing to reopen
}

void MpvMediaPlayer::displayChanged() {
    if (!host_) return;
    const int w = Width() / kTwipsPerPixel;
    const int h = Height() / kTwipsPerPixel;
    if (w > 0 && h > 0) host_->resize(w, h);
    host_->setVisible(Visible());
}

}  // namespace snv
