#pragma once
// The simulated media player: the same state machine as the real player,
// with items taken from a catalogue instead of decoded, and time taken from
// the clock in use (clock.h). Under the virtual scheduler (scheduler.h) the
// scheduler moves the players: it asks each for its next moment of change
// (opening done, ready, end of range) and advances it there, so every
// transition happens at its exact virtual millisecond. Outside the scheduler
// (demonstrations on the system clock) each player arms a Qt timer for its
// next moment. Either way a player also catches up whenever it is called, so
// its properties are right even when time moved without it.
//
// For tests the players keep a call log (every method and property set, in
// order, with the virtual time) and a record of when each was audible.
//
// A stop of the whole program (VirtualScheduler::stopProgram) stops the
// simulated players too, as it stops mpv's threads. Their sound output then
// does what PulseAudio's does after a stop: a player that was playing goes on
// from where it stopped, but the position it reports runs ahead of the sound
// by the length of the stop (to the end of its range at most) until the item
// is moved (a seek), stopped or opened again.

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "platform/media.h"

class QTimer;

namespace snv {

// What the simulated player knows of an item.
struct SimMediaItem {
    double duration = 180.0;  // seconds; 0 = unknown (a live stream: plays until stopped)
    int openLatencyMs = 50;   // Open until PlayState leaves 6 (or the error event)
    int readyLatencyMs = 0;   // from then until ReadyState 4 and a valid Duration
    // The item cannot be read (a damaged file, a format the player does not
    // know): as with mpv, the player stays closed (PlayState 6, ReadyState 0),
    // raises one error event and refuses to play; the next Open works as ever.
    // A path missing from the catalogue fails the same way.
    bool failsToOpen = false;
    QString errorText;  // the error description when it fails (mpv's when empty)
    QSize video;        // video size in pixels; empty for sound only
    // The item opens but holds no sound (a WAV of only its header; give it
    // a duration of 0, as mpv reads it): its position stays at 0, and once
    // played it ends within kNoSoundEndMs, closed with one error event, as
    // an item lost during play is.
    bool holdsNoSound = false;
    static constexpr int kNoSoundEndMs = 2000;
    // For an item of unknown duration, the seconds it plays before it ends
    // (a stream or a pipe that tells no length); 0: it never ends by itself.
    double endsAfter = 0;
};

// Path (or URL) to item, exact match. With probing on (demonstrations), a
// path not in the catalogue that exists on disk opens as an item of 180 s,
// or of its real length when it is a PCM WAV file.
class SimMediaCatalogue {
public:
    void add(const QString& path, const SimMediaItem& item);
    void remove(const QString& path);
    void clear();  // also switches probing off
    std::optional<SimMediaItem> find(const QString& path) const;
    void setProbeFiles(bool on) { probe_ = on; }

private:
    std::vector<std::pair<QString, SimMediaItem>> items_;
    bool probe_ = false;
};

class SimMediaPlayer;

// One entry of the call log.
struct SimMediaCall {
    long long atMs;                // monotonic virtual milliseconds
    const SimMediaPlayer* player;  // valid while the player lives
    QString playerName;
    QString call;  // "Open <file>", "play", "pause", "Stop", "Volume=-2000", ...
    bool refused;  // the call threw MediaError
};

class SimMediaPlayer final : public MediaPlayer {
public:
    explicit SimMediaPlayer(const QString& name = QString());
    ~SimMediaPlayer() override;

    void Open(const QString& file) override;
    void play() override;
    void pause() override;
    void Stop() override;
    int PlayState() override;
    int ReadyState() override;
    int OpenState() override;
    double CurrentPosition() override;
    void setCurrentPosition(double seconds) override;
    double Duration() override;
    double SelectionStart() override;
    void setSelectionStart(double seconds) override;
    double SelectionEnd() override;
    void setSelectionEnd(double seconds) override;
    int Volume() override;
    void setVolume(int hundredthsDb) override;
    bool Mute() override;
    void setMute(bool on) override;
    double Rate() override;
    void setRate(double factor) override;
    std::optional<double> watchedPosition() override;

    // The item opened is lost (a stream that drops, a file that can no
    // longer be read), as mpv reports it: the player reads stopped with
    // nothing open (ReadyState 0) and refuses to play until an item is opened
    // again, and one error event says why. Nothing happens while closed.
    void loseItem(const QString& why);

    QString name() const { return name_; }
    void setName(const QString& name) { name_ = name; }

    // --- driving (the scheduler) ---
    // The next moment (monotonic ms) at which this player changes by itself.
    std::optional<long long> nextChangeMs() const;
    // Applies every change due at or before ms, each at its own moment.
    void advanceTo(long long ms);
    // Live players in creation order.
    static const std::vector<SimMediaPlayer*>& all();
    // The earliest next change of all live players.
    static std::optional<long long> nextChangeOfAllMs();
    // Advances all live players to ms, changes in time order (ties in creation order).
    static void advanceAllTo(long long ms);
    // The program stands still from fromMs (now) to toMs: the players keep
    // their places, and the reported position of each that plays runs ahead.
    static void standStill(long long fromMs, long long toMs);

    // --- the catalogue shared by all simulated players ---
    static SimMediaCatalogue& catalogue();

    // --- records for tests: the call log and the audibility record ---
    // On by default; demonstrations switch them off, as they would grow
    // without bound over a long run.
    static void setRecording(bool on);
    static bool recording();

    // --- the call log of all simulated players ---
    static const std::vector<SimMediaCall>& callLog();
    static void clearCallLog();
    // This player's calls as texts, in order (refused ones end in " refused").
    QStringList calls() const;

    // --- audibility ---
    // Milliseconds within [fromMs, toMs) during which this player was playing,
    // not muted and at a volume above floor.
    long long audibleMs(long long fromMs, long long toMs, int floor = -2000) const;
    // The live players audible for some time within [fromMs, toMs), in creation order.
    static std::vector<SimMediaPlayer*> audibleDuring(long long fromMs, long long toMs, int floor = -2000);

protected:
    QSize videoSize() override;
    void noteDisplayCall(const QString& call, bool refused) override;

private:
    enum class Change { None, Opened, Ready, End };

    void sync();
    double positionAt(long long ms) const;
    double effectiveEnd() const;  // seconds; negative when the item has no end
    Change nextChange(long long* atMs) const;
    void apply(Change c, long long atMs);
    void setPlayState(int state, long long atMs);
    void reanchor(long long ms);
    void record(long long ms);
    void log(const QString& call, bool refused = false);
    void requireOpen(const QString& call);
    void dropItem(const QString& why, long long atMs);
    void armQtTimer();

    QString name_;
    std::optional<SimMediaItem> item_;
    int playState_ = media::kClosed;
    int readyState_ = media::kReadyUninitialized;
    int openState_ = media::kOpenClosed;
    long long openDueMs_ = -1;   // opening completes (or fails) then; -1 when not opening
    long long readyDueMs_ = -1;  // ReadyState 4 then; -1 when not pending
    double position_ = 0;        // at anchorMs_
    long long anchorMs_ = 0;
    double selStart_ = 0;
    double selEnd_ = -1;
    int volume_ = 0;
    bool mute_ = false;
    double rate_ = 1.0;
    double runAhead_ = 0;  // seconds the reported position runs ahead of the sound, after a stop

    // Audibility record: the state from each moment on.
    struct Span {
        long long fromMs;
        bool playing;
        bool mute;
        int volume;
    };
    std::vector<Span> spans_;

    std::unique_ptr<QTimer> qtTimer_;
};

}  // namespace snv
