/*
 * Keeps a libcdio handle for the disc and tray and an mpv player for the sound in one shared state
 * struct. open() settles the drive's path, toc() fills the track table, and play() needs that
 * table first, because it turns disc frames into stream seconds from the first audio track's start
 * and compares the end with the disc's end. Player events are only taken in when play() or
 * playPosition() pumps them. Moving the tray drops both the player and the handle, and only the
 * handle is opened again at once.
 */
#include "platform/cd_real.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>
#include <cdio/mmc.h>
#include <mpv/client.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <mutex>

namespace snv {

namespace {

Q_LOGGING_CATEGORY(lcCd, "snv.cd")

// libcdio's default handler ends the program on an error message. Its
// messages (and those of the disc reader inside mpv, which shares the
// library) go to the log instead.
void logFromCdio(cdio_log_level_t level, const char message[]) {
    if (level >= CDIO_LOG_ERROR) {
        qCWarning(lcCd, "libcdio: %s", message);
    } else {
        qCDebug(lcCd, "libcdio: %s", message);
    }
}

// The log handler is global to libcdio, so it is installed once per process, however many backends
// are opened.
void takeOverCdioLog() {
    static std::once_flag once;
    std::call_once(once, [] { cdio_log_set_handler(logFromCdio); });
}

}  // namespace

struct RealCdBackend::Impl {
    QByteArray requested;  // the device asked for; empty for the default drive
    QByteArray path;       // the drive in use while open
    CdIo_t* cdio = nullptr;
    CdToc toc;
    bool tocRead = false;
    long audioStart = 0;  // first frame of the first audio track: where the cdda stream begins

    mpv_handle* mpv = nullptr;
    bool playing = false;
    bool ended = false;
    // from, to and pos are disc frames, not stream time, and playPosition() keeps pos within
    // from..to.
    long from = 0;
    long to = 0;
    long pos = 0;
    int64_t entry = -1;  // mpv's playlist entry of the current play, once it has started

    ~Impl() {
        destroyPlayer();
        if (cdio) cdio_destroy(cdio);
    }

    // A fresh handle: libcdio keeps the table of contents it read first.
    void reopen() {
        if (cdio) cdio_destroy(cdio);
        // A failed open leaves cdio null while path stays set, so the next toc() tries again.
        cdio = path.isEmpty() ? nullptr : cdio_open(path.constData(), DRIVER_DEVICE);
        tocRead = false;
    }

    // Builds the table in a local copy and hands it over only when every track checks out, so a
    // failed read leaves toc empty and audioStart unchanged.
    bool readToc() {
        toc = CdToc{};
        if (!cdio) return false;
        const track_t first = cdio_get_first_track_num(cdio);
        const track_t count = cdio_get_num_tracks(cdio);
        if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) return false;
        const lsn_t leadout = cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK);
        if (leadout == CDIO_INVALID_LSN) return false;
        CdToc read;
        bool audioFound = false;
        long audio = 0;
        for (int i = 0; i < count; ++i) {
            // A disc's first track need not be number 1, so numbers count from the disc's own
            // first one while the vector index starts at 0.
            const auto n = static_cast<track_t>(first + i);
            const lsn_t start = cdio_get_track_lsn(cdio, n);
            if (start == CDIO_INVALID_LSN) return false;
            read.tracks.push_back(CdTrack{start, 0});
            if (!audioFound && cdio_get_track_format(cdio, n) == TRACK_FORMAT_AUDIO) {
                audioFound = true;
                audio = start;
            }
        }
        for (size_t i = 0; i < read.tracks.size(); ++i) {
            // Lengths need the next start, hence the second pass: starts 0 and 15000 with the
            // lead-out at 40000 give 15000 and 25000 frames. Starts that do not rise reject the
            // whole table.
            const long next = i + 1 < read.tracks.size() ? read.tracks[i + 1].start : leadout;
            read.tracks[i].frames = next - read.tracks[i].start;
            if (read.tracks[i].frames <= 0) return false;
        }
        toc = std::move(read);
        audioStart = audio;
        return true;
    }

    bool startPlayer() {
        if (mpv) return true;
        // mpv refuses to start under a locale whose decimal point is not '.'.
        std::setlocale(LC_NUMERIC, "C");
        mpv = mpv_create();
        if (!mpv) return false;
        mpv_set_option_string(mpv, "vo", "null");
        mpv_set_option_string(mpv, "vid", "no");
        mpv_set_option_string(mpv, "terminal", "no");
        // Idle keeps the player running with nothing loaded, so one instance serves play after
        // play.
        mpv_set_option_string(mpv, "idle", "yes");
        mpv_set_option_string(mpv, "input-default-bindings", "no");
        mpv_set_option_string(mpv, "load-scripts", "no");
        mpv_set_option_string(mpv, "ytdl", "no");
        mpv_set_option_string(mpv, "audio-fallback-to-null", "yes");
        if (mpv_initialize(mpv) < 0) {
            qCWarning(lcCd, "the media player for the CD could not be started");
            destroyPlayer();
            return false;
        }
        return true;
    }

    void destroyPlayer() {
        if (mpv) mpv_terminate_destroy(mpv);
        mpv = nullptr;
        // Without a player nothing is playing, so the next playPosition() reports the end at the
        // last known position.
        playing = false;
        entry = -1;
    }

    // Takes mpv's events: the start of the current play and how it ended.
    void pump() {
        if (!mpv) return;
        for (;;) {
            // A timeout of 0 makes this return at once, with MPV_EVENT_NONE when the queue is
            // empty, so the loop drains it without waiting.
            const mpv_event* ev = mpv_wait_event(mpv, 0);
            if (ev->event_id == MPV_EVENT_NONE) break;
            if (ev->event_id == MPV_EVENT_START_FILE && ev->data) {
                entry = static_cast<const mpv_event_start_file*>(ev->data)->playlist_entry_id;
            } else if (ev->event_id == MPV_EVENT_END_FILE && ev->data) {
                const auto* end = static_cast<const mpv_event_end_file*>(ev->data);
                // play() resets entry to -1, so the end event of a play that was just replaced is
                // skipped here until the new one has started.
                if (!playing || entry < 0 || end->playlist_entry_id != entry) continue;
                if (end->reason == MPV_END_FILE_REASON_EOF) {
                    ended = true;
                    // A normal end puts the position exactly on the requested end; after an error
                    // it stays where it was last read.
                    pos = to;
                } else if (end->reason == MPV_END_FILE_REASON_ERROR) {
                    ended = true;
                    qCWarning(lcCd, "playing the disc failed: %s", mpv_error_string(end->error));
                }
            }
        }
    }
};

RealCdBackend::RealCdBackend(const QString& device) : d_(std::make_unique<Impl>()) {
    d_->requested = device.toLocal8Bit();
}

RealCdBackend::~RealCdBackend() = default;

int RealCdBackend::open() {
    takeOverCdioLog();
    QByteArray path = d_->requested;
    if (path.isEmpty()) {
        driver_id_t driver = DRIVER_DEVICE;
        char* found = cdio_get_default_device_driver(&driver);
        if (!found) return CdErr::CannotLoadDriver;
        path = found;
        // Assigning to path copied the bytes, so libcdio's string can be released here.
        cdio_free(found);
    }
    if (!QFileInfo::exists(QString::fromLocal8Bit(path)) || !cdio_is_device(path.constData(), DRIVER_DEVICE)) {
        return CdErr::CannotLoadDriver;
    }
    CdIo_t* cdio = cdio_open(path.constData(), DRIVER_DEVICE);
    if (!cdio) return CdErr::DeviceNotReady;
    // Every CD drive answers whether its disc changed; other devices do not.
    if (cdio_get_media_changed(cdio) < 0) {
        cdio_destroy(cdio);
        return CdErr::CannotLoadDriver;
    }
    // Set only once the drive is accepted: a non-empty path is what tells toc() and setDoor() that
    // the device is open.
    d_->path = path;
    d_->cdio = cdio;
    d_->tocRead = false;
    return CdErr::None;
}

void RealCdBackend::close() {
    d_->destroyPlayer();
    if (d_->cdio) cdio_destroy(d_->cdio);
    d_->cdio = nullptr;
    d_->path.clear();
    d_->tocRead = false;
}

bool RealCdBackend::doorOpen() { return d_->cdio && mmc_get_tray_status(d_->cdio) == 1; }

CdToc RealCdBackend::toc() {
    if (d_->path.isEmpty()) return {};
    // An unchanged disc is served from the stored table. A failed read leaves tocRead false, so an
    // empty drive is opened afresh at each call and a disc put in later is found.
    if (!d_->cdio || cdio_get_media_changed(d_->cdio) != 0 || !d_->tocRead) {
        d_->reopen();
        d_->tocRead = d_->readToc();
    }
    return d_->tocRead ? d_->toc : CdToc{};
}

int RealCdBackend::setDoor(bool open) {
    if (d_->path.isEmpty()) return CdErr::DeviceNotReady;
    // Ejecting an open tray would close it again.
    if (open && doorOpen()) return CdErr::None;
    // The drive will not eject while other handles hold it open.
    d_->destroyPlayer();
    if (d_->cdio) cdio_destroy(d_->cdio);
    d_->cdio = nullptr;
    driver_return_code_t rc = DRIVER_OP_SUCCESS;
    if (open) {
        rc = cdio_eject_media_drive(d_->path.constData());
    } else {
        driver_id_t driver = DRIVER_DEVICE;
        rc = cdio_close_tray(d_->path.constData(), &driver);
    }
    // Done before the result is checked, so a tray that failed to move still gets its handle back.
    d_->reopen();
    if (rc != DRIVER_OP_SUCCESS) {
        qCWarning(lcCd, "the CD tray could not be moved: %s", cdio_driver_errmsg(rc));
        return CdErr::Hardware;
    }
    return CdErr::None;
}

int RealCdBackend::play(long from, long to) {
    if (from < d_->audioStart) return CdErr::Hardware;  // a data track before the audio
    if (!d_->startPlayer()) return CdErr::Internal;
    // Left in the queue, an old start event could be taken for the start of the new play.
    d_->pump();  // what the previous play left behind
    const auto seconds = [&](long frame) {
        // Stream time 0 is the first audio track: with audioStart 750, frame 1500 becomes
        // "10.000". Three decimals are enough to tell frames of about 13.3 ms apart.
        return QByteArray::number(static_cast<double>(frame - d_->audioStart) / kCdFramesPerSecond, 'f', 3);
    };
    mpv_set_property_string(d_->mpv, "start", seconds(from).constData());
    // The player keeps its properties between plays, so start, end and pause are all set each time
    // before loading.
    mpv_set_property_string(d_->mpv, "end", to >= d_->toc.end() ? "none" : seconds(to).constData());
    mpv_set_property_string(d_->mpv, "pause", "no");
    const QByteArray url = "cdda://" + d_->path;  // the whole disc's audio from this drive
    const char* cmd[] = {"loadfile", url.constData(), "replace", nullptr};
    if (mpv_command(d_->mpv, cmd) < 0) return CdErr::Hardware;
    d_->playing = true;
    d_->ended = false;
    d_->entry = -1;
    d_->from = from;
    d_->to = to;
    d_->pos = from;
    return CdErr::None;
}

// pos keeps what playPosition() last read, so a caller that wants the current frame must ask for
// it before halting.
void RealCdBackend::halt() {
    if (d_->mpv && d_->playing) {
        const char* cmd[] = {"stop", nullptr};
        mpv_command(d_->mpv, cmd);
    }
    d_->playing = false;
}

long RealCdBackend::playPosition(bool& ended) {
    d_->pump();
    if (d_->playing && !d_->ended && d_->entry >= 0) {
        double t = 0;
        // Until mpv has a time to give, the previous position stands, which is the start frame for
        // a new play.
        if (mpv_get_property(d_->mpv, "time-pos", MPV_FORMAT_DOUBLE, &t) >= 0) {
            // The reverse of the conversion in play(): 10.0 seconds with audioStart 750 gives
            // frame 1500.
            const long frame = d_->audioStart + std::lround(t * kCdFramesPerSecond);
            d_->pos = std::clamp(frame, d_->from, d_->to);
        }
    }
    if (d_->ended || !d_->playing) {
        // ended is only ever set to true here, so the caller must pass it in as false.
        ended = true;
        d_->playing = false;
    }
    return d_->pos;
}

}  // namespace snv
