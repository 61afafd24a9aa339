#pragma once
// The media player control: one player opens one item (a file path or an
// http URL) and plays a range of it. Every player of the playout engine and
// the library editor's preview is one of these. Two implementations exist:
// the real one on libmpv (media_mpv.h) and a simulated one whose time is the
// virtual clock (media_sim.h). CreateMediaPlayer() chooses between them.
//
// Values, as the program relies on them:
//   PlayState    0 stopped, 1 paused, 2 playing, 6 closed (no item, or still opening)
//   ReadyState   0 nothing open, 1 loading, 3 interactive, 4 complete (Duration
//                and the selection hold valid values)
//   OpenState    0 closed, 5 opening, 6 open (reported together with ReadyState 4)
//   positions    seconds, fractions allowed
//   Volume       hundredths of a decibel, 0 full, -10000 the least
//   DisplaySize  0 default, 1 half, 2 double, 3 full screen, 4 fit (as default),
//                5 a sixteenth of the screen, 6 a quarter, 7 half of the screen
//
// Behaviour common to both implementations:
// - Open returns at once; the player reads PlayState 6 until the item can be
//   used, then 0 (stopped) at position 0 with the selection 0 .. Duration
//   (-1 when the length is unknown, as for a live stream or an item that
//   cannot be seeked in and was not read to its end when it opened: Duration
//   then reads 0, and the item plays until its end).
//   Nothing starts by itself.
// - play starts or resumes at CurrentPosition; pause holds the position (also
//   from stopped); Stop stops and moves the position back to SelectionStart.
// - The player stops, and reports stopped, when it reaches SelectionEnd (when
//   above 0) or the end of the item; it then rests at SelectionStart. A change
//   of SelectionEnd during play takes effect at once; an end at or before the
//   current position stops the player at once.
// - Setting SelectionStart while stopped also moves the position there (a
//   stopped player rests at the start of its range); while paused or playing
//   it changes only the range.
// - Refusals throw MediaError and change nothing: Volume outside -10000..0,
//   Rate outside 0.01..100, DisplaySize outside 0..7, a negative position or
//   selection start, a position beyond a known Duration, and play, pause,
//   seeking or setting the selection while no item is open (PlayState 6).
//   Reading never throws; a closed player reads 0 for its times and -1 for
//   SelectionEnd.
// - Events (play-state change, open-state change, error) are queued on the
//   event queue (event_queue.h) and run on the user-interface thread between
//   handlers, never from inside a call on the player. A handler should read
//   the player's current state rather than trust the arguments, which tell
//   the change as it happened.
// - Properties are read live: a player that reached its end while the
//   user-interface thread was held (busy_wait.h) reads stopped at once, while
//   its event waits in the queue.
// - After a stop of the whole program (program_stops.h) the first call on a
//   player that was playing puts its item back where it was heard when the
//   program stopped, moved on by the time it has run since: the sound goes on
//   from there and the position reads true, as the mix-out of the item on
//   air needs.

#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/program_stops.h"

class QWidget;

namespace snv {

// A refused call on a player, as the control's run-time error. The program's
// procedures that skip a failing statement catch it and go on.
class MediaError : public std::runtime_error {
public:
    explicit MediaError(const QString& text);
    QString text() const { return text_; }

private:
    QString text_;
};

namespace media {
constexpr int kStopped = 0;
constexpr int kPaused = 1;
constexpr int kPlaying = 2;
constexpr int kClosed = 6;

constexpr int kReadyUninitialized = 0;
constexpr int kReadyLoading = 1;
constexpr int kReadyInteractive = 3;
constexpr int kReadyComplete = 4;

constexpr int kOpenClosed = 0;
constexpr int kOpenOpening = 5;
constexpr int kOpenOpen = 6;

constexpr int kVolumeMin = -10000;
constexpr int kVolumeMax = 0;
constexpr double kRateMin = 0.01;
constexpr double kRateMax = 100.0;
}  // namespace media

class MediaPlayer : public StopWatched {
public:
    using StateChangeHandler = std::function<void(int oldState, int newState)>;
    using ErrorHandler = std::function<void()>;

    MediaPlayer() = default;
    virtual ~MediaPlayer();
    MediaPlayer(const MediaPlayer&) = delete;
    MediaPlayer& operator=(const MediaPlayer&) = delete;

    // --- item and transport ---
    // Starts opening a file path or URL; an empty name is refused.
    virtual void Open(const QString& file) = 0;
    QString FileName() const { return fileName_; }
    // Setting the file name opens it, as with the control.
    void setFileName(const QString& file) { Open(file); }
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void Stop() = 0;

    virtual int PlayState() = 0;
    virtual int ReadyState() = 0;
    virtual int OpenState() = 0;

    // --- times (seconds) ---
    virtual double CurrentPosition() = 0;
    virtual void setCurrentPosition(double seconds) = 0;
    virtual double Duration() = 0;
    virtual double SelectionStart() = 0;
    virtual void setSelectionStart(double seconds) = 0;
    virtual double SelectionEnd() = 0;
    virtual void setSelectionEnd(double seconds) = 0;

    // --- sound ---
    // Reads back exactly the value last set (0 at first).
    virtual int Volume() = 0;
    virtual void setVolume(int hundredthsDb) = 0;
    virtual bool Mute() = 0;
    virtual void setMute(bool on) = 0;
    virtual double Rate() = 0;
    virtual void setRate(double factor) = 0;

    // The description of the last error (empty before any).
    QString ErrorDescription() const { return errorDescription_; }

    // --- display (the video window layout) ---
    bool Visible() const { return visible_; }
    void setVisible(bool on);
    bool ShowControls() const { return showControls_; }
    void setShowControls(bool on);
    bool ShowPositionControls() const { return showPositionControls_; }
    void setShowPositionControls(bool on);
    bool ShowTracker() const { return showTracker_; }
    void setShowTracker(bool on);
    bool EnablePositionControls() const { return enablePositionControls_; }
    void setEnablePositionControls(bool on);
    bool EnableTracker() const { return enableTracker_; }
    void setEnableTracker(bool on);
    bool ShowGotoBar() const { return showGotoBar_; }
    void setShowGotoBar(bool on);
    bool ShowAudioControls() const { return showAudioControls_; }
    void setShowAudioControls(bool on);
    bool ShowStatusBar() const { return showStatusBar_; }
    void setShowStatusBar(bool on);
    bool ShowDisplay() const { return showDisplay_; }
    void setShowDisplay(bool on);
    int DisplaySize() const { return displaySize_; }
    void setDisplaySize(int size);
    // The control's extent in twips at the current display size: the video
    // scaled by DisplaySize plus the panels that are shown (media_display.h).
    int Height();
    int Width();

    // --- events ---
    void setPlayStateChangeHandler(StateChangeHandler h) { onPlayStateChange_ = std::move(h); }
    void setOpenStateChangeHandler(StateChangeHandler h) { onOpenStateChange_ = std::move(h); }
    void setErrorHandler(ErrorHandler h) { onError_ = std::move(h); }

protected:
    // Queue an event for the handlers (never calls them directly).
    void raisePlayStateChange(int oldState, int newState);
    void raiseOpenStateChange(int oldState, int newState);
    void raiseError(const QString& description);

    // Called by each implementation at the start of every call on the player
    // that reads mpv's or the clock's news, before it answers: after a stop of
    // the program a playing item goes on from where it was heard (see above).
    void resumeAfterStop();
    // True while resumeAfterStop() puts the item back.
    bool resumingAfterStop() const { return resuming_; }
    // Opens the sound output afresh before a playing item is put back after a
    // stop (the real player's stream of the sound server is out of step).
    virtual void restartSoundOutput() {}

    // Refusals shared by both implementations (throw MediaError).
    static void checkVolume(int hundredthsDb);
    static void checkRate(double factor);

    // The item's video size in pixels; empty for sound only.
    virtual QSize videoSize() = 0;
    // Called after a display property changed (the real player sizes its video host).
    virtual void displayChanged() {}
    // Called for every display property set, for the simulated player's call log.
    virtual void noteDisplayCall(const QString& call, bool refused) {}

    QString fileName_;
    QString errorDescription_;

private:
    void setFlag(bool& flag, bool on, const char* name);

    StateChangeHandler onPlayStateChange_;
    StateChangeHandler onOpenStateChange_;
    ErrorHandler onError_;

    long long stopHandled_ = 0;  // the number of the last program stop this player went on after
    bool resuming_ = false;

    bool visible_ = true;
    bool showControls_ = true;
    bool showPositionControls_ = true;
    bool showTracker_ = true;
    bool enablePositionControls_ = true;
    bool enableTracker_ = true;
    bool showGotoBar_ = false;
    bool showAudioControls_ = true;
    bool showStatusBar_ = false;
    bool showDisplay_ = false;
    int displaySize_ = 0;
};

// Creates a player for the program. videoHost, when given, is the widget the
// item's video is shown in; sound-only players pass nullptr. The real player
// on libmpv is made unless the environment variable SNV_SIMULATED_MEDIA is
// "1" (demonstrations on machines without sound): then a simulated player
// runs on the system clock, items are probed from disk, and its events come
// through the Qt event loop. SNV_AUDIO_OUTPUT, when set, names the libmpv
// audio output ("null" for silence). Tests may install a factory of their own.
std::unique_ptr<MediaPlayer> CreateMediaPlayer(QWidget* videoHost);

using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>(QWidget* videoHost)>;
// Replaces the choice above (an empty function restores it).
void setMediaPlayerFactory(MediaPlayerFactory factory);

}  // namespace snv
