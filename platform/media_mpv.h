#pragma once
// The real media player on libmpv: one mpv instance per player.
//
// - Video goes into the widget given as video host (embedded by its window id
//   on X11); without a host, or on another display platform, the video
//   output is null. Sound goes to the desktop's default output (PulseAudio,
//   PipeWire, ALSA or JACK, the first that opens); when none
//   can be opened mpv plays on the null output, which keeps time like a
//   sound card, and the first player that finds so says it once in the log (snv.platform).
// - The item is loaded paused and kept open at its end, so a player that
//   reached its end can play its range again without reopening.
// - An item mpv cannot seek in (a stream whose server gives no length or no
//   ranges, a pipe) tells as its duration only what mpv has read of it so
//   far, which grows as its data comes. Unless mpv has read all of it before
//   it is first played, its length is unknown until it is opened again:
//   Duration reads 0 and SelectionEnd -1, and it plays until mpv reaches its
//   end. So the length a playing item tells never changes.
// - SelectionEnd is mpv's "end" option, so mpv itself stops at the end of the
//   range, even while the user-interface thread is held; mpv pauses there,
//   and the player reports stopped and moves back to SelectionStart. An end
//   mpv reached without pausing (an item with no sound left to hear) counts
//   as reached after a moment. An item of no known length (or of a moment)
//   that ends before any of it was heard, or plays for seconds without
//   leaving its start while nothing more of it is to come, holds no sound:
//   it is closed with the error event, as an item lost during play is. The
//   time mpv waits for the item's data, or holds data the sound output has
//   not taken, does not count: a stream that buffers plays when it comes.
// - Volume maps exactly onto mpv's cubic volume scale: mpv applies the
//   amplitude (volume / 100)^3, so a level of L dB is the mpv volume
//   100 * 10^(L / 60); the value set is the value read back.
// - mpv's wakeups (from its own threads) reach the user-interface thread as
//   queued invocations, which read mpv's events and raise the player's
//   events through the event queue. Every call on the player reads mpv's
//   waiting events first, so properties are current.
// - After a stop of the whole program the first call puts a playing item back
//   where it was heard (program_stops.h): PulseAudio's stream would otherwise
//   have mpv report a position up to the stop's length ahead of the sound. A
//   seek alone does not mend the stream (the server's backlog of the stop
//   comes in after it): the audio output is opened afresh first, which costs
//   about a second of silence. Open tells the watch to forget the last item,
//   so a new item is never put back where the last one was heard.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <memory>
#include <optional>

#include "platform/media.h"

struct mpv_handle;
struct mpv_event;

namespace snv {

class MpvMediaPlayer final : public MediaPlayer {
public:
    // audioOutput: mpv's audio output list ("null" for silence); empty for
    // the desktop default.
    explicit MpvMediaPlayer(QWidget* videoHost = nullptr, const QString& audioOutput = QString());
    ~MpvMediaPlayer() override;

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

    // Where the item is while it plays; safe on the watch's thread.
    std::optional<double> watchedPosition() override;

    // True once any player of this run fell back to the null audio output.
    static bool nullAudioFallback();
    // The mpv volume (0..100) for a level in hundredths of a decibel.
    static double mpvVolumeFor(int hundredthsDb);

protected:
    QSize videoSize() override;
    void displayChanged() override;
    void restartSoundOutput() override;

private:
    static void wakeup(void* ctx);
    void pump();
    void handle(const mpv_event& e);
    void checkEnd();
    void dropItem(const QString& why);
    bool nothingHeard();
    // The item's length is known: mpv can seek in it, or its demuxer has
    // read all it holds.
    bool lengthSettled();
    // Takes the length as known once it is settled, up to the item's first
    // play; the selection then ends there unless an end was set.
    void settleLength();
    // mpv has all the item holds and none of it waits to be heard: not
    // paused for data, its demuxer at the end with nothing ahead.
    bool nothingToCome();
    void resetQuiet();
    void seekTo(double seconds);
    bool seekPending() const;
    void setPlayState(int state);
    void setOpenState(int state);
    void requireHandle();
    void requireLoaded();
    void setProperty(const char* name, const QByteArray& value);
    double doubleProperty(const char* name, double fallback);

    mpv_handle* mpv_ = nullptr;
    std::unique_ptr<QObject> relay_;
    std::atomic<bool> wakePending_{false};
    std::atomic<bool> watchPlaying_{false};  // playState_ is playing, for the watch's thread
    QPointer<QWidget> host_;
    QString audioOutput_;

    bool loaded_ = false;
    bool lengthKnown_ = false;      // Duration tells the item's length (settleLength)
    bool playedSinceOpen_ = false;  // the item has been played: its length is settled for good
    bool selEndSet_ = false;        // SelectionEnd was set since the item was opened
    long long wantedEntry_ = -1;
    long long startedEntry_ = -1;
    int playState_ = media::kClosed;
    int readyState_ = media::kReadyUninitialized;
    int openState_ = media::kOpenClosed;
    double selStart_ = 0;
    double selEnd_ = -1;
    int volume_ = 0;
    bool mute_ = false;
    double rate_ = 1.0;
    std::optional<double> seekTarget_;
    long long seekIssuedMs_ = 0;
    std::optional<long long> endSinceMs_;   // when mpv was first seen at the end unpaused
    long long quietMs_ = 0;                 // nothing heard, with nothing more to come, this long
    std::optional<long long> quietLookMs_;  // the last look that counted it
    std::unique_ptr<QTimer> endLook_;       // looks for the end of a playing item
};

}  // namespace snv
