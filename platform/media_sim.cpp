/*
 * Simulates media playback without sound: a playing item's position is computed from the clock as
 * a saved position plus the time since an anchor, times the rate. Lengths, latencies and failures
 * come from one catalogue shared by the players. Opening, becoming ready and ending are changes
 * with a due moment; nextChange finds the next one and apply carries it out as of that moment,
 * however late it is noticed. Operations and property reads run sync before they touch the state,
 * so overdue changes come first. Calls and changes of audible state are recorded, so it can be
 * asked later who was heard and when.
 */
#include "platform/media_sim.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/program_stops.h"
#include "platform/timer.h"
#include "platform/wav.h"

namespace snv {

namespace {

// Pointers the registry does not own: the constructor adds a player and the destructor takes it
// out, so a listed player is alive.
std::vector<SimMediaPlayer*>& registry() {
    static std::vector<SimMediaPlayer*> players;
    return players;
}

std::vector<SimMediaCall>& callRecords() {
    static std::vector<SimMediaCall> log;
    return log;
}

long long nowMs() { return clock().monotonicMs(); }

// Twelve significant digits keep rounding noise out of the call log: 0.1 + 0.2 is logged as 0.3.
QString num(double v) { return QString::number(v, 'g', 12); }

int g_serial = 0;
// One switch for all players; it governs both the call log and the spans that audibleMs reads.
bool g_recording = true;

}  // namespace

// ---------------------------------------------------------------- catalogue

void SimMediaCatalogue::add(const QString& path, const SimMediaItem& item) {
    // A path has at most one entry, so the item added last wins.
    remove(path);
    items_.emplace_back(path, item);
}

void SimMediaCatalogue::remove(const QString& path) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& e) { return e.first == path; }),
                 items_.end());
}

void SimMediaCatalogue::clear() {
    items_.clear();
    probe_ = false;
}

std::optional<SimMediaItem> SimMediaCatalogue::find(const QString& path) const {
    for (const auto& e : items_) {
        if (e.first == path) return e.second;
    }
    // Listed items come first, even over a real file of the same path. With probing on, an
    // unlisted file on disk opens as a default item, with its length set only when
    // wavLengthSeconds gives one of 0 or more.
    if (probe_ && QFileInfo(path).isFile()) {
        SimMediaItem item;
        const double len = wavLengthSeconds(path);
        if (len >= 0) item.duration = len;
        return item;
    }
    return std::nullopt;
}

// ------------------------------------------------------------------- player

SimMediaPlayer::SimMediaPlayer(const QString& name)
    : name_(name.isEmpty() ? QStringLiteral("player%1").arg(++g_serial) : name) {
    registry().push_back(this);
    // The first span holds the starting volume and mute, so later changes have something to be
    // compared with.
    record(nowMs());
}

SimMediaPlayer::~SimMediaPlayer() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

SimMediaCatalogue& SimMediaPlayer::catalogue() {
    static SimMediaCatalogue c;
    return c;
}

const std::vector<SimMediaPlayer*>& SimMediaPlayer::all() { return registry(); }

const std::vector<SimMediaCall>& SimMediaPlayer::callLog() { return callRecords(); }

void SimMediaPlayer::clearCallLog() { callRecords().clear(); }

void SimMediaPlayer::setRecording(bool on) { g_recording = on; }

bool SimMediaPlayer::recording() { return g_recording; }

QStringList SimMediaPlayer::calls() const {
    QStringList out;
    for (const auto& c : callRecords()) {
        if (c.player == this) out << (c.refused ? c.call + QStringLiteral(" refused") : c.call);
    }
    return out;
}

void SimMediaPlayer::log(const QString& call, bool refused) {
    if (!g_recording) return;
    callRecords().push_back({nowMs(), this, name_, call, refused});
}

void SimMediaPlayer::noteDisplayCall(const QString& call, bool refused) { log(call, refused); }

// --- time and transitions ---

double SimMediaPlayer::effectiveEnd() const {
    if (readyState_ != media::kReadyComplete || !item_) return -1;
    const double d = item_->duration > 0 ? item_->duration : item_->endsAfter;
    if (selEnd_ > 0) return d > 0 ? std::min(selEnd_, d) : selEnd_;
    return d > 0 ? d : -1;
}

// With position_ 2, the anchor at 1000 and rate 1.5, the position at 3000 is 2 + 2 * 1.5 = 5. It
// is held to the item's length, not to the selection end, and only once the item is ready. An item
// without sound stays where it is.
double SimMediaPlayer::positionAt(long long ms) const {
    if (playState_ != media::kPlaying || (item_ && item_->holdsNoSound)) return position_;
    double p = position_ + static_cast<double>(ms - anchorMs_) / 1000.0 * rate_;
    if (readyState_ == media::kReadyComplete && item_) {
        const double d = item_->duration > 0 ? item_->duration : item_->endsAfter;
        if (d > 0) p = std::min(p, d);
    }
    return p;
}

// Finds the one change due next without making it; atMs is left untouched when there is none. The
// order of the tests matters: a pending open or ready hides an end, because the end cannot be
// known before the item is ready.
SimMediaPlayer::Change SimMediaPlayer::nextChange(long long* atMs) const {
    if (openDueMs_ >= 0) {
        *atMs = openDueMs_;
        return Change::Opened;
    }
    if (readyDueMs_ >= 0) {
        *atMs = readyDueMs_;
        return Change::Ready;
    }
    if (playState_ == media::kPlaying && readyState_ == media::kReadyComplete && item_ && item_->holdsNoSound) {
        *atMs = anchorMs_ + SimMediaItem::kNoSoundEndMs;
        return Change::End;
    }
    if (playState_ == media::kPlaying) {
        const double end = effectiveEnd();
        if (end < 0) return Change::None;
        // Nothing or less left, as after a seek beyond the selection end, makes the end due at the
        // anchor itself.
        const double left = end - position_;
        long long at = anchorMs_;
        // The first whole millisecond at which the position has reached the end.
        if (left > 0) at += static_cast<long long>(std::ceil(left * 1000.0 / rate_ - 1e-6));
        *atMs = at;
        return Change::End;
    }
    return Change::None;
}

std::optional<long long> SimMediaPlayer::nextChangeMs() const {
    long long at = 0;
    if (nextChange(&at) == Change::None) return std::nullopt;
    return at;
}

// Setting the state already held raises no event. The span is recorded after playState_ has
// changed, since record reads it.
void SimMediaPlayer::setPlayState(int state, long long atMs) {
    if (state == playState_) return;
    const int old = playState_;
    playState_ = state;
    raisePlayStateChange(old, state);
    record(atMs);
}

// Works with the moment the change was due, not with the present, so positions and spans come out
// the same however late sync runs. Each change clears its own due time or ends playing, which lets
// the loops that call this come to an end.
void SimMediaPlayer::apply(Change c, long long at) {
    switch (c) {
    case Change::None: return;
    case Change::Opened: {
        openDueMs_ = -1;
        // A failed open leaves the play state at closed, where Open put it, so only the open state
        // and the error tell of it.
        if (!item_ || item_->failsToOpen) {
            readyState_ = media::kReadyUninitialized;
            openState_ = media::kOpenClosed;
            raiseOpenStateChange(media::kOpenOpening, media::kOpenClosed);
            // mpv's words: a file it could not read, or one it could not find.
            const QString text = item_ && !item_->errorText.isEmpty() ? item_->errorText
                                 : item_ ? QStringLiteral("Unable to open %1 (unrecognized file format)").arg(fileName_)
                                         : QStringLiteral("Unable to open %1 (loading failed)").arg(fileName_);
            raiseError(text);
            return;
        }
        position_ = 0;
        anchorMs_ = at;
        readyState_ = media::kReadyInteractive;
        setPlayState(media::kStopped, at);
        if (item_->readyLatencyMs > 0) {
            readyDueMs_ = at + item_->readyLatencyMs;
        } else {
            // Without a ready latency both changes happen at the same moment, within this one
            // call.
            apply(Change::Ready, at);
        }
        return;
    }
    case Change::Ready:
        readyDueMs_ = -1;
        // A player that was playing before its length was known keeps its position.
        position_ = positionAt(at);
        anchorMs_ = at;
        readyState_ = media::kReadyComplete;
        selStart_ = 0;
        // Setting a selection is refused until now, so these defaults overwrite nothing a caller
        // chose.
        selEnd_ = item_->duration > 0 ? item_->duration : -1;
        openState_ = media::kOpenOpen;
        raiseOpenStateChange(media::kOpenOpening, media::kOpenOpen);
        return;
    case Change::End:
        if (item_ && item_->holdsNoSound) {
            dropItem(QStringLiteral("it holds no sound"), at);
            return;
        }
        // Back at the start of the range and stopped, the item can be played again without a new
        // Open.
        position_ = selStart_;
        anchorMs_ = at;
        runAhead_ = 0;
        setPlayState(media::kStopped, at);
        return;
    }
}

// One change can set up another, so the next is looked for after each. An item opened at 50 with a
// ready latency of 100, first looked at at 500, is opened as of 50 and ready as of 150.
void SimMediaPlayer::advanceTo(long long ms) {
    long long at = 0;
    for (Change c = nextChange(&at); c != Change::None && at <= ms; c = nextChange(&at)) apply(c, at);
}

std::optional<long long> SimMediaPlayer::nextChangeOfAllMs() {
    std::optional<long long> best;
    for (SimMediaPlayer* p : registry()) {
        const auto at = p->nextChangeMs();
        if (at && (!best || *at < *best)) best = at;
    }
    return best;
}

// Carries out the changes of all players in order of time, and searches anew after each. If A
// opens at 50 and is ready 10 later while B opens at 100, the order is A at 50, A at 60, B at 100.
// At equal moments the player registered first goes first.
void SimMediaPlayer::advanceAllTo(long long ms) {
    while (true) {
        SimMediaPlayer* first = nullptr;
        long long firstAt = 0;
        for (SimMediaPlayer* p : registry()) {
            long long at = 0;
            if (p->nextChange(&at) != Change::None && at <= ms && (!first || at < firstAt)) {
                first = p;
                firstAt = at;
            }
        }
        if (!first) return;
        // The change first, then its moment: nextChange sets `at`.
        long long at = 0;
        const Change c = first->nextChange(&at);
        first->apply(c, at);
    }
}

// Models a halt of the whole program from fromMs to toMs: the heard position stands still while
// the reported one runs on. An item heard at 10 s when a halt from 5000 to 8000 begins keeps
// position 10 with its anchor at 8000, and runAhead_ grows by 3, so it reports 13. Players not
// playing are unaffected.
void SimMediaPlayer::standStill(long long fromMs, long long toMs) {
    for (SimMediaPlayer* p : registry()) {
        p->advanceTo(fromMs);
        if (p->playState_ != media::kPlaying) continue;
        p->reanchor(fromMs);
        p->anchorMs_ = toMs;
        p->runAhead_ += static_cast<double>(toMs - fromMs) / 1000.0;
    }
}

// Reads without sync, so asking makes no change and raises no event. The lead from a halt is
// included.
std::optional<double> SimMediaPlayer::watchedPosition() {
    if (playState_ != media::kPlaying) return std::nullopt;
    return positionAt(nowMs()) + runAhead_;
}

// The timer is set again after catching up, because the changes just made may have moved the next
// one.
void SimMediaPlayer::sync() {
    advanceTo(nowMs());
    armQtTimer();
    resumeAfterStop();
}

// Call this before changing the rate or the play state, as positionAt reckons the time since the
// anchor with their present values. After 4 s at rate 1, switching to 2 without it would make the
// position jump to 8.
void SimMediaPlayer::reanchor(long long ms) {
    position_ = positionAt(ms);
    anchorMs_ = ms;
}

// A span lasts until the next one begins, so only differences are stored, and of several changes
// within one millisecond the last one stands. With recording off nothing is added and the last
// span simply runs on.
void SimMediaPlayer::record(long long ms) {
    if (!g_recording) return;
    const Span s{ms, playState_ == media::kPlaying, mute_, volume_};
    if (!spans_.empty()) {
        const Span& last = spans_.back();
        if (last.playing == s.playing && last.mute == s.mute && last.volume == s.volume) return;
        if (last.fromMs == ms) {
            spans_.back() = s;
            return;
        }
    }
    spans_.push_back(s);
}

// Wakes the player at its next change when real time runs. Under a virtual timer driver, or
// without an application object, the timer stays off and changes wait for the next sync or an
// advance from outside.
void SimMediaPlayer::armQtTimer() {
    if (Timer::virtualDriver() || !QCoreApplication::instance()) {
        if (qtTimer_) qtTimer_->stop();
        return;
    }
    const auto next = nextChangeMs();
    if (!next) {
        if (qtTimer_) qtTimer_->stop();
        return;
    }
    if (!qtTimer_) {
        qtTimer_ = std::make_unique<QTimer>();
        qtTimer_->setSingleShot(true);
        QObject::connect(qtTimer_.get(), &QTimer::timeout, [this] { sync(); });
    }
    // The wait is capped at 2^30 ms, about 12 days, to fit the timer's int. Firing early does no
    // harm: sync finds nothing due and arms it again.
    qtTimer_->start(static_cast<int>(std::clamp<long long>(*next - nowMs(), 0, 1 << 30)));
}

void SimMediaPlayer::requireOpen(const QString& call) {
    // Both tests are needed: while an item opens the play state is closed, but after dropItem it
    // is stopped and only the ready state shows that nothing is open.
    if (playState_ == media::kClosed || readyState_ == media::kReadyUninitialized) {
        log(call, true);
        throw MediaError(QStringLiteral("No item is open"));
    }
}

// --- operations ---

void SimMediaPlayer::Open(const QString& file) {
    const QString call = QStringLiteral("Open ") + file;
    // Refused before anything is touched, so the item already open stays.
    if (file.isEmpty()) {
        log(call, true);
        throw MediaError(QStringLiteral("No file name given"));
    }
    sync();
    log(call);
    const long long now = nowMs();
    fileName_ = file;
    item_ = catalogue().find(file);
    position_ = 0;
    runAhead_ = 0;
    anchorMs_ = now;
    selStart_ = 0;
    selEnd_ = -1;
    readyState_ = media::kReadyLoading;
    readyDueMs_ = -1;
    // A path the catalogue does not know is not refused here; it fails 50 ms later with an error
    // event. Even with no latency the item is still opening when Open returns. A second Open
    // replaces the due time of one still pending.
    openDueMs_ = now + (item_ ? std::max(0, item_->openLatencyMs) : 50);
    setPlayState(media::kClosed, now);
    if (openState_ != media::kOpenOpening) {
        raiseOpenStateChange(openState_, media::kOpenOpening);
        openState_ = media::kOpenOpening;
    }
    armQtTimer();
}

void SimMediaPlayer::loseItem(const QString& why) {
    sync();
    log(QStringLiteral("lost"));
    if (playState_ == media::kClosed) return;
    dropItem(why, nowMs());
    armQtTimer();
}

// Leaves the player stopped, not closed, with no item ready. openDueMs_ needs no reset: both
// callers get here only when no open is pending, since the play state is closed while one is.
void SimMediaPlayer::dropItem(const QString& why, long long atMs) {
    readyState_ = media::kReadyUninitialized;
    readyDueMs_ = -1;
    position_ = 0;
    anchorMs_ = atMs;
    runAhead_ = 0;
    selStart_ = 0;
    selEnd_ = -1;
    if (openState_ != media::kOpenClosed) {
        raiseOpenStateChange(openState_, media::kOpenClosed);
        openState_ = media::kOpenClosed;
    }
    setPlayState(media::kStopped, atMs);
    raiseError(QStringLiteral("Playback of %1 failed (%2)").arg(fileName_, why));
}

void SimMediaPlayer::play() {
    sync();
    requireOpen(QStringLiteral("play"));
    log(QStringLiteral("play"));
    if (playState_ == media::kPlaying) return;
    const long long now = nowMs();
    // Moves the anchor to now while the player still counts as standing. Done after the change of
    // state, an item paused at 4 s for 10 s would resume at 14.
    reanchor(now);
    setPlayState(media::kPlaying, now);
    armQtTimer();
}

void SimMediaPlayer::pause() {
    sync();
    requireOpen(QStringLiteral("pause"));
    log(QStringLiteral("pause"));
    if (playState_ == media::kPaused) return;
    const long long now = nowMs();
    reanchor(now);
    setPlayState(media::kPaused, now);
    armQtTimer();
}

// Unlike play and pause this does not throw when nothing is open; the call is logged and has no
// effect.
void SimMediaPlayer::Stop() {
    sync();
    log(QStringLiteral("Stop"));
    if (playState_ == media::kClosed) return;
    const long long now = nowMs();
    position_ = selStart_;
    anchorMs_ = now;
    runAhead_ = 0;
    setPlayState(media::kStopped, now);
    armQtTimer();
}

int SimMediaPlayer::PlayState() {
    sync();
    return playState_;
}

int SimMediaPlayer::ReadyState() {
    sync();
    return readyState_;
}

int SimMediaPlayer::OpenState() {
    sync();
    return openState_;
}

// Adds the lead left by standStill, but not past the end: heard 8 with a lead of 3 and an end of
// 10 reads 10. Seeking or stopping clears the lead; pausing keeps it.
double SimMediaPlayer::CurrentPosition() {
    sync();
    if (playState_ == media::kClosed) return 0;
    const double heard = positionAt(nowMs());
    if (runAhead_ <= 0) return heard;
    const double end = effectiveEnd();
    return end > 0 ? std::min(heard + runAhead_, end) : heard + runAhead_;
}

void SimMediaPlayer::setCurrentPosition(double seconds) {
    sync();
    const QString call = QStringLiteral("CurrentPosition=") + num(seconds);
    requireOpen(call);
    // The selection does not limit a seek, only the item's length does, and an item of unknown
    // length has no upper limit.
    if (readyState_ != media::kReadyComplete || seconds < 0 || (item_->duration > 0 && seconds > item_->duration)) {
        log(call, true);
        throw MediaError(QStringLiteral("Position %1 is outside the item").arg(seconds));
    }
    log(call);
    position_ = seconds;
    anchorMs_ = nowMs();
    runAhead_ = 0;
    armQtTimer();
}

double SimMediaPlayer::Duration() {
    sync();
    return readyState_ == media::kReadyComplete && item_ ? item_->duration : 0.0;
}

double SimMediaPlayer::SelectionStart() {
    sync();
    return selStart_;
}

void SimMediaPlayer::setSelectionStart(double seconds) {
    sync();
    const QString call = QStringLiteral("SelectionStart=") + num(seconds);
    requireOpen(call);
    if (readyState_ != media::kReadyComplete || seconds < 0) {
        log(call, true);
        throw MediaError(QStringLiteral("Selection start %1 refused").arg(seconds));
    }
    log(call);
    selStart_ = seconds;
    // Only a stopped player moves to the new start at once; a playing or paused one keeps its
    // place and uses the start when it next stops.
    if (playState_ == media::kStopped) {
        position_ = seconds;
        anchorMs_ = nowMs();
    }
    armQtTimer();
}

double SimMediaPlayer::SelectionEnd() {
    sync();
    return selEnd_;
}

void SimMediaPlayer::setSelectionEnd(double seconds) {
    sync();
    const QString call = QStringLiteral("SelectionEnd=") + num(seconds);
    requireOpen(call);
    if (readyState_ != media::kReadyComplete) {
        log(call, true);
        throw MediaError(QStringLiteral("Selection end %1 refused").arg(seconds));
    }
    log(call);
    // Without this an end set behind the position would fall due in the past. Playing from 0 since
    // 1000, with the end set to 3 at 6000, the item would have ended at 4000; anchored anew it
    // ends at 6000.
    reanchor(nowMs());
    selEnd_ = seconds;
    armQtTimer();
}

int SimMediaPlayer::Volume() {
    sync();
    return volume_;
}

void SimMediaPlayer::setVolume(int v) {
    sync();
    const QString call = QStringLiteral("Volume=%1").arg(v);
    try {
        // The exception is caught only to log the refusal, then goes on to the caller with the
        // volume unchanged.
        checkVolume(v);
    } catch (const MediaError&) {
        log(call, true);
        throw;
    }
    log(call);
    volume_ = v;
    record(nowMs());
}

bool SimMediaPlayer::Mute() {
    sync();
    return mute_;
}

void SimMediaPlayer::setMute(bool on) {
    sync();
    log(on ? QStringLiteral("Mute=true") : QStringLiteral("Mute=false"));
    mute_ = on;
    record(nowMs());
}

double SimMediaPlayer::Rate() {
    sync();
    return rate_;
}

void SimMediaPlayer::setRate(double r) {
    sync();
    const QString call = QStringLiteral("Rate=") + num(r);
    try {
        checkRate(r);
    } catch (const MediaError&) {
        log(call, true);
        throw;
    }
    log(call);
    reanchor(nowMs());
    rate_ = r;
    armQtTimer();
}

QSize SimMediaPlayer::videoSize() {
    sync();
    if (readyState_ != media::kReadyComplete || !item_) return QSize(0, 0);
    return item_->video;
}

// --- audibility ---

long long SimMediaPlayer::audibleMs(long long fromMs, long long toMs, int floor) const {
    long long total = 0;
    for (std::size_t i = 0; i < spans_.size(); ++i) {
        const Span& s = spans_[i];
        if (!s.playing || s.mute || s.volume <= floor) continue;
        const long long spanEnd = i + 1 < spans_.size() ? spans_[i + 1].fromMs : toMs;
        const long long a = std::max(s.fromMs, fromMs);
        const long long b = std::min(spanEnd, toMs);
        if (b > a) total += b - a;
    }
    return total;
}

std::vector<SimMediaPlayer*> SimMediaPlayer::audibleDuring(long long fromMs, long long toMs, int floor) {
    std::vector<SimMediaPlayer*> out;
    for (SimMediaPlayer* p : registry()) {
        // An end already due has to be in the spans first, or a finished item would still count as
        // playing.
        p->sync();
        if (p->audibleMs(fromMs, toMs, floor) > 0) out.push_back(p);
    }
    return out;
}

}  // namespace snv
