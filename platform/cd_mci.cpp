/*
 * Turns command strings into calls on a CdBackend and keeps what the backend does not: the open
 * name, time format, play state, last known table of contents and position. A command is split
 * into words and checked; for the open device, sync() then brings table and position up to date
 * before the verb's method runs. Positions are held as absolute frames and become tmsf or
 * milliseconds only when parsed or replied. A nonempty name_ means the backend is open, and halt()
 * comes before the backend is closed.
 */
#include "platform/cd_mci.h"

#include <algorithm>

namespace snv {

namespace {

// Milliseconds of a frame count, rounded up so that reading the reply back
// (milliseconds to frames rounds down) gives the same frame.
long long framesToMs(long frames) { return (static_cast<long long>(frames) * 1000 + 74) / kCdFramesPerSecond; }

// Rounds down, the counterpart of framesToMs: frame 1 is given out as 14 ms, and 14 * 75 / 1000 is
// 1 again.
long msToFrames(long long ms) { return static_cast<long>(ms * kCdFramesPerSecond / 1000); }

// "mm:ss:ff", two digits at least for each part.
QString msf(long frames) {
    // Minutes are not carried into hours. 4650 frames give 1 minute, 62 % 60 = 2 seconds and 0
    // frames: "01:02:00".
    const long minutes = frames / (60 * kCdFramesPerSecond);
    const long seconds = frames / kCdFramesPerSecond % 60;
    const long rest = frames % kCdFramesPerSecond;
    return QStringLiteral("%1:%2:%3")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(rest, 2, 10, QLatin1Char('0'));
}

// A number written with digits only.
int parseNumber(const QString& text, long long& value) {
    // Catches the empty part in "2::5" and a lone "-", which reach here as empty text.
    if (text.isEmpty()) return CdErr::BadInteger;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return CdErr::BadInteger;
    }
    // Twelve digits at most keep toLongLong, and the later multiplication by 75, far from
    // overflowing a long long.
    if (text.size() > 12) return CdErr::OutOfRange;
    value = text.toLongLong();
    return CdErr::None;
}

}  // namespace

MciCdDevice::MciCdDevice(std::unique_ptr<CdBackend> backend) : backend_(std::move(backend)) {}

// An open name means the backend still holds the drive, so it is halted and closed before it is
// destroyed.
MciCdDevice::~MciCdDevice() {
    if (!name_.isEmpty()) closeDevice(name_);
}

int MciCdDevice::mciSendString(const QString& command, QString& reply) {
    if (const int code = backend_->intercept(command)) return code;

    // Lower case applies to the alias too, so "CD" and "cd" name the same device.
    const QStringList words = command.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty()) return CdErr::MissingCommandString;
    const QString& verb = words[0];
    static const QStringList kVerbs = {QStringLiteral("open"), QStringLiteral("close"),  QStringLiteral("play"),
                                       QStringLiteral("seek"), QStringLiteral("pause"),  QStringLiteral("resume"),
                                       QStringLiteral("stop"), QStringLiteral("status"), QStringLiteral("set")};
    if (!kVerbs.contains(verb)) return CdErr::UnrecognizedCommand;
    if (words.size() < 2) return CdErr::MissingDeviceName;

    QString out;
    int code = CdErr::None;
    if (verb == QLatin1String("open")) {
        code = openDevice(words.mid(1), out);
    } else {
        QStringList args;
        for (qsizetype i = 2; i < words.size(); ++i) {
            // Both words are dropped wherever they stand after the device name and change nothing:
            // play returns once playback has started, with or without "wait".
            if (words[i] != QLatin1String("wait") && words[i] != QLatin1String("notify")) args << words[i];
        }
        // Handled ahead of the open-name check because "close all" must succeed even when nothing
        // is open.
        if (verb == QLatin1String("close")) {
            code = args.isEmpty() ? closeDevice(words[1]) : CdErr::UnrecognizedKeyword;
        } else if (name_.isEmpty() || words[1] != name_) {
            code = CdErr::InvalidDeviceName;
        } else {
            // Every verb below relies on this: it may find the disc changed or playback ended
            // since the last command.
            sync();
            if (verb == QLatin1String("play")) {
                code = play(args);
            } else if (verb == QLatin1String("seek")) {
                code = seek(args);
            } else if (verb == QLatin1String("status")) {
                code = status(args, out);
            } else if (verb == QLatin1String("set")) {
                code = set(args);
            } else if (!args.isEmpty()) {
                // Only pause, resume and stop get this far, and none of them takes arguments.
                code = CdErr::UnrecognizedKeyword;
            } else if (verb == QLatin1String("pause")) {
                code = pause();
            } else if (verb == QLatin1String("resume")) {
                code = resume();
            } else {
                code = stop();
            }
        }
    }
    // The reply is built in a local and handed over only on success, so a failed command leaves
    // the caller's text as it was.
    if (code == CdErr::None) reply = out;
    return code;
}

int MciCdDevice::openDevice(const QStringList& words, QString& reply) {
    if (words[0] != QLatin1String("cdaudio")) return CdErr::InvalidDeviceName;
    QString name = words[0];
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == QLatin1String("alias")) {
            if (i + 1 >= words.size()) return CdErr::MissingStringArgument;
            // The next word is taken as the name whatever it is, and a later alias replaces an
            // earlier one. Without any alias the device answers to "cdaudio".
            name = words[++i];
        } else if (w != QLatin1String("shareable") && w != QLatin1String("sharable") && w != QLatin1String("wait") &&
                   w != QLatin1String("notify")) {
            return CdErr::UnrecognizedKeyword;
        }
    }
    if (!name_.isEmpty()) return name == name_ ? CdErr::DuplicateAlias : CdErr::DeviceOpen;
    // name_ is set only after this succeeds, so a refused open leaves the device closed.
    if (const int code = backend_->open()) return code;
    name_ = name;
    format_ = Format::Tmsf;
    state_ = State::Stopped;
    // Starting from an empty table makes sync() see a disc in the drive as a change and put the
    // position at its first track.
    toc_ = CdToc{};
    pos_ = 0;
    sync();
    reply = QStringLiteral("1");
    return CdErr::None;
}

int MciCdDevice::closeDevice(const QString& name) {
    if (name_.isEmpty()) return name == QLatin1String("all") ? CdErr::None : CdErr::InvalidDeviceName;
    if (name != QLatin1String("all") && name != name_) return CdErr::InvalidDeviceName;
    halt();
    backend_->close();
    // The destructor passes name_ itself as the argument, so name must not be read after this.
    name_.clear();
    toc_ = CdToc{};
    pos_ = 0;
    return CdErr::None;
}

// Compares the drive's table with the kept one. A different table, including an empty one, ends
// playing or pause and moves the position to the new disc's first track; otherwise the position is
// refreshed while playing.
void MciCdDevice::sync() {
    CdToc now = backend_->toc();
    if (now != toc_) {
        halt();
        toc_ = std::move(now);
        pos_ = toc_.empty() ? 0 : toc_.tracks.front().start;
        return;
    }
    if (state_ == State::Playing) {
        bool ended = false;
        pos_ = backend_->playPosition(ended);
        // The backend has already stopped by itself, so it needs no halt; pos_ keeps the place
        // where it stopped.
        if (ended) state_ = State::Stopped;
    }
}

// From pause the backend was halted already, so only the state changes. The position is left
// alone, and a later resume does nothing.
void MciCdDevice::halt() {
    if (state_ == State::Playing) backend_->halt();
    state_ = State::Stopped;
}

int MciCdDevice::play(const QStringList& args) {
    QString fromText, toText;
    for (qsizetype i = 0; i < args.size(); i += 2) {
        const bool from = args[i] == QLatin1String("from");
        if (!from && args[i] != QLatin1String("to")) return CdErr::UnrecognizedKeyword;
        if (i + 1 >= args.size()) return CdErr::MissingParameter;
        (from ? fromText : toText) = args[i + 1];
    }
    if (toc_.empty()) return CdErr::DeviceNotReady;
    // Without "from", play goes on from the current position, and without "to" it runs to the
    // disc's end, even if the paused playback had an earlier end.
    long from = pos_;
    long to = toc_.end();
    if (!fromText.isEmpty()) {
        if (const int code = parsePosition(fromText, from)) return code;
    }
    if (!toText.isEmpty()) {
        if (const int code = parsePosition(toText, to)) return code;
    }
    // The end frame is not played: in tmsf, "from 3 to 4" plays track 3 alone. Equal positions are
    // refused too, as when play without "from" follows "seek cd to end".
    if (from >= to) return CdErr::OutOfRange;
    // Running playback is cut off only after all arguments have passed, so a faulty command does
    // not disturb it. The state is Stopped before the new start, which is what remains if the
    // backend refuses.
    if (state_ == State::Playing) backend_->halt();
    state_ = State::Stopped;
    if (const int code = backend_->play(from, to)) return code;
    state_ = State::Playing;
    pos_ = from;
    playTo_ = to;
    return CdErr::None;
}

int MciCdDevice::seek(const QStringList& args) {
    if (args.isEmpty()) return CdErr::MissingParameter;
    if (args[0] != QLatin1String("to") || args.size() > 2) return CdErr::UnrecognizedKeyword;
    if (args.size() < 2) return CdErr::MissingParameter;
    if (toc_.empty()) return CdErr::DeviceNotReady;
    long target = 0;
    if (args[1] == QLatin1String("start")) {
        target = toc_.tracks.front().start;
    } else if (args[1] == QLatin1String("end")) {
        target = toc_.end();
    } else if (const int code = parsePosition(args[1], target)) {
        return code;
    }
    // Seeking ends playing and pause alike, so the new position is used by the next play, not by
    // resume.
    halt();
    pos_ = target;
    return CdErr::None;
}

int MciCdDevice::pause() {
    if (toc_.empty()) return CdErr::DeviceNotReady;
    // sync() has just stored the playing frame in pos_, and playTo_ is kept; resume needs both. A
    // stopped device stays stopped.
    if (state_ == State::Playing) {
        backend_->halt();
        state_ = State::Paused;
    }
    return CdErr::None;
}

int MciCdDevice::resume() {
    if (toc_.empty()) return CdErr::DeviceNotReady;
    if (state_ != State::Paused) return CdErr::None;
    // If the backend refuses, the device is left stopped, and a second resume does nothing.
    state_ = State::Stopped;
    if (const int code = backend_->play(pos_, playTo_)) return code;
    state_ = State::Playing;
    return CdErr::None;
}

int MciCdDevice::stop() {
    halt();
    return CdErr::None;
}

// Media, mode and time format are answered without a disc. Other items are first checked for
// spelling, so an unknown item gives UnrecognizedKeyword even when the drive is empty.
int MciCdDevice::status(const QStringList& args, QString& reply) {
    if (args.isEmpty()) return CdErr::MissingParameter;
    const QString item = args.join(QLatin1Char(' '));
    const bool disc = !toc_.empty();
    const QString truth = disc ? QStringLiteral("true") : QStringLiteral("false");

    if (item == QLatin1String("media present") || item == QLatin1String("ready")) {
        reply = truth;
        return CdErr::None;
    }
    if (item == QLatin1String("mode")) {
        if (!disc) {
            reply = backend_->doorOpen() ? QStringLiteral("open") : QStringLiteral("not ready");
        } else if (state_ == State::Playing) {
            reply = QStringLiteral("playing");
        } else if (state_ == State::Paused) {
            reply = QStringLiteral("paused");
        } else {
            reply = QStringLiteral("stopped");
        }
        return CdErr::None;
    }
    if (item == QLatin1String("time format")) {
        reply = format_ == Format::Tmsf ? QStringLiteral("tmsf") : QStringLiteral("milliseconds");
        return CdErr::None;
    }

    const bool length = args[0] == QLatin1String("length");
    const bool position = args[0] == QLatin1String("position");
    if ((length || position) && args.size() > 1) {
        if (args[1] != QLatin1String("track")) return CdErr::UnrecognizedKeyword;
        int track = 0;
        if (const int code = parseTrack(args, 2, track)) return code;
        // parseTrack has held the number between 1 and the track count, so one less is a valid
        // index.
        const CdTrack& t = toc_.tracks[static_cast<size_t>(track - 1)];
        reply = length ? this->length(t.frames) : this->position(t.start);
        return CdErr::None;
    }

    if (item != QLatin1String("number of tracks") && item != QLatin1String("current track") && !length && !position) {
        return CdErr::UnrecognizedKeyword;
    }
    if (!disc) return CdErr::DeviceNotReady;
    if (item == QLatin1String("number of tracks")) {
        reply = QString::number(toc_.tracks.size());
    } else if (item == QLatin1String("current track")) {
        reply = QString::number(trackAt(pos_));
    } else if (length) {
        // Measured from the first track's start, not frame 0: a first track at 150 and a disc end
        // at 4650 give 4500 frames, "01:00:00".
        reply = this->length(toc_.end() - toc_.tracks.front().start);
    } else {
        reply = this->position(pos_);
    }
    return CdErr::None;
}

int MciCdDevice::set(const QStringList& args) {
    if (args.isEmpty()) return CdErr::MissingParameter;
    if (args[0] == QLatin1String("door")) {
        if (args.size() < 2) return CdErr::MissingParameter;
        const bool open = args[1] == QLatin1String("open");
        if (args.size() > 2 || (!open && args[1] != QLatin1String("closed"))) return CdErr::UnrecognizedKeyword;
        if (open) halt();
        const int code = backend_->setDoor(open);
        // Runs even when the door command failed, so table and position match what the drive now
        // reports; the door's own code is still returned.
        sync();
        return code;
    }
    if (args[0] == QLatin1String("time")) {
        if (args.size() < 2 || args[1] != QLatin1String("format")) return CdErr::UnrecognizedKeyword;
        if (args.size() < 3) return CdErr::MissingParameter;
        if (args.size() > 3) return CdErr::UnrecognizedKeyword;
        if (args[2] == QLatin1String("tmsf")) {
            format_ = Format::Tmsf;
        } else if (args[2] == QLatin1String("milliseconds") || args[2] == QLatin1String("ms")) {
            format_ = Format::Milliseconds;
        } else {
            return CdErr::BadTimeFormat;
        }
        return CdErr::None;
    }
    return CdErr::UnrecognizedKeyword;
}

// Milliseconds count from frame 0 of the disc, tmsf from the start of the named track. The caller
// must have checked that the table is not empty; frame is written only on success.
int MciCdDevice::parsePosition(const QString& text, long& frame) const {
    long result = 0;
    if (format_ == Format::Milliseconds) {
        const bool negative = text.startsWith(QLatin1Char('-'));
        long long ms = 0;
        if (const int code = parseNumber(negative ? text.mid(1) : text, ms)) return code;
        // Digits are checked first, so "-5" is out of range while "-x" is a bad integer.
        if (negative) return CdErr::OutOfRange;
        result = msToFrames(ms);
    } else {
        const QStringList parts = text.split(QLatin1Char(':'));
        if (parts.size() > 4) return CdErr::BadInteger;
        // Parts left out count as zero, so "3" is the start of track 3. "2:01:30:10" is the start
        // of track 2 plus 90 * 75 + 10 = 6760 frames.
        long long v[4] = {0, 0, 0, 0};
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (const int code = parseNumber(parts[i], v[i])) return code;
        }
        if (v[0] < 1 || v[0] > static_cast<long long>(toc_.tracks.size()) || v[2] >= 60 || v[3] >= kCdFramesPerSecond ||
            v[1] > 255) {
            return CdErr::OutOfRange;
        }
        result = toc_.tracks[static_cast<size_t>(v[0] - 1)].start +
                 cdFrames(static_cast<long>(v[1]), static_cast<long>(v[2]), static_cast<long>(v[3]));
    }
    // A tmsf time may run past its own track into later ones, but not off the disc. The disc's end
    // itself is allowed, since "to" names the frame after the last one played.
    if (result < toc_.tracks.front().start || result > toc_.end()) return CdErr::OutOfRange;
    frame = result;
    return CdErr::None;
}

// The track number must be the last word, at index at. Its spelling is checked before the disc,
// its range after.
int MciCdDevice::parseTrack(const QStringList& args, int at, int& track) const {
    if (args.size() <= at) return CdErr::MissingParameter;
    if (args.size() > at + 1) return CdErr::UnrecognizedKeyword;
    long long n = 0;
    if (const int code = parseNumber(args[at], n)) return code;
    if (toc_.empty()) return CdErr::DeviceNotReady;
    if (n < 1 || n > static_cast<long long>(toc_.tracks.size())) return CdErr::OutOfRange;
    track = static_cast<int>(n);
    return CdErr::None;
}

// Finds the last track starting at or before the frame. A frame ahead of the first track counts as
// track 1, and the disc's end as the last track.
int MciCdDevice::trackAt(long frame) const {
    int track = 1;
    for (size_t i = 1; i < toc_.tracks.size(); ++i) {
        if (toc_.tracks[i].start <= frame) track = static_cast<int>(i) + 1;
    }
    return track;
}

QString MciCdDevice::length(long frames) const {
    return format_ == Format::Milliseconds ? QString::number(framesToMs(frames)) : msf(frames);
}

QString MciCdDevice::position(long frame) const {
    if (format_ == Format::Milliseconds) return QString::number(framesToMs(frame));
    const int track = trackAt(frame);
    // Held at zero for a frame ahead of track 1. With track 2 starting at 1000, frame 1160 is 160
    // frames in: "02:00:02:10".
    const long into = std::max(0L, frame - toc_.tracks[static_cast<size_t>(track - 1)].start);
    return QStringLiteral("%1:").arg(track, 2, 10, QLatin1Char('0')) + msf(into);
}

}  // namespace snv
