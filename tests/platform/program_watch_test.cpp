// The program's watch of stops (platform/program_stops.h) on its real
// threads, on a time of the test's own: the watch's clock moves only when the
// test moves it, and after each move the test waits until the watch's threads
// have gone to sleep again at the new time, so the order of what happens is
// the test's and nothing depends on how fast the machine is. A jump of the
// clock while the threads sleep is a stop of the program, as SIGSTOP and
// SIGCONT make one.
//
// HeldPlayer stands for a real player: its item plays on the watch's time
// from where it was opened or moved, and the watch's look at it can be held
// until the test lets it go (an mpv core busy reopening its output, or a
// sound server that stands still, holds mpv's answer so).
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/media.h"
#include "platform/media_mpv.h"
#include "platform/program_stops.h"
#include "platform/wav.h"
#include "tests/support/real_time.h"

namespace snv {
namespace {

using testing::waitReal;

constexpr long long kStartMs = 100'000;
// A bound for the watch's threads to go around at all; never reached when they do.
constexpr int kGoRoundMs = 30'000;

class TestWatchTime : public WatchTime {
public:
    long long nowMs() override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void sleepMs(long long ms) override {
        std::unique_lock lock(mutex_);
        const long long until = now_ + ms;
        ++sleepsBegun_[now_];
        changed_.wait(lock, [&] { return ending_ || now_ >= until; });
    }
    void wakeAll() override {
        std::lock_guard lock(mutex_);
        ending_ = true;
        changed_.notify_all();
    }
    void advance(long long ms) {
        std::lock_guard lock(mutex_);
        now_ += ms;
        changed_.notify_all();
    }
    // Sleeps begun at the present time.
    int sleepsBegunNow() {
        std::lock_guard lock(mutex_);
        return sleepsBegun_[now_];
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    long long now_ = kStartMs;
    std::map<long long, int> sleepsBegun_;
    bool ending_ = false;
};

class HeldPlayer final : public MediaPlayer {
public:
    explicit HeldPlayer(TestWatchTime& time) : time_(time) { programStops().add(this); }
    ~HeldPlayer() override {
        letGo();
        programStops().remove(this);
    }

    // Opens `file` and plays it from `from` seconds.
    void playFrom(const QString& file, double from) {
        Open(file);
        if (from > 0) setCurrentPosition(from);
        play();
        putBacks.clear();
    }

    // The watch's next looks wait until letGo(). Should the test itself be
    // stuck behind a look (what it checks never happens), the look is let go
    // after a generous bound, so the test fails instead of hanging.
    void holdLooks() {
        std::lock_guard lock(mutex_);
        held_ = true;
        rescue_ = std::thread([this] {
            std::unique_lock hold(mutex_);
            if (!changed_.wait_for(hold, std::chrono::milliseconds(kGoRoundMs), [&] { return !held_; })) {
                held_ = false;
                changed_.notify_all();
            }
        });
    }
    void letGo() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
            changed_.notify_all();
        }
        if (rescue_.joinable()) rescue_.join();
    }
    bool looking() {
        std::lock_guard lock(mutex_);
        return looking_;
    }
    // Where the item is now, as the sound plays (what a put-back aims at).
    double heardNow() {
        std::lock_guard lock(mutex_);
        return positionNow();
    }

    // Positions the item was moved to since playFrom(), and sound outputs opened afresh.
    std::vector<double> putBacks;
    int reopens = 0;

    // As the real player does, it tells the watch of its new item.
    void Open(const QString& file) override {
        resumeAfterStop();
        {
            std::lock_guard lock(mutex_);
            fileName_ = file;
            playing_ = false;
            base_ = 0;
            anchorMs_ = time_.nowMs();
        }
        programStops().forget(this);
    }
    void play() override {
        resumeAfterStop();
        std::lock_guard lock(mutex_);
        anchorMs_ = time_.nowMs();
        playing_ = true;
    }
    void pause() override {}
    void Stop() override {}
    int PlayState() override {
        resumeAfterStop();
        std::lock_guard lock(mutex_);
        return playing_ ? media::kPlaying : media::kStopped;
    }
    int ReadyState() override { return media::kReadyComplete; }
    int OpenState() override { return media::kOpenOpen; }
    double CurrentPosition() override {
        resumeAfterStop();
        return heardNow();
    }
    void setCurrentPosition(double seconds) override {
        resumeAfterStop();
        std::lock_guard lock(mutex_);
        putBacks.push_back(seconds);
        base_ = seconds;
        anchorMs_ = time_.nowMs();
    }
    double Duration() override { return 300; }
    double SelectionStart() override { return 0; }
    void setSelectionStart(double) override {}
    double SelectionEnd() override { return 300; }
    void setSelectionEnd(double) override {}
    int Volume() override { return 0; }
    void setVolume(int) override {}
    bool Mute() override { return false; }
    void setMute(bool) override {}
    double Rate() override { return 1.0; }
    void setRate(double) override {}

    // On the watch's thread: the answer is where the item was when asked,
    // given once the look is let go.
    std::optional<double> watchedPosition() override {
        std::unique_lock lock(mutex_);
        const std::optional<double> answer = playing_ ? std::optional<double>(positionNow()) : std::nullopt;
        looking_ = true;
        changed_.wait(lock, [&] { return !held_; });
        looking_ = false;
        return answer;
    }

protected:
    QSize videoSize() override { return {}; }
    void restartSoundOutput() override { ++reopens; }

private:
    // With mutex_ held.
    double positionNow() { return playing_ ? base_ + static_cast<double>(time_.nowMs() - anchorMs_) / 1000.0 : base_; }

    TestWatchTime& time_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    std::thread rescue_;
    bool looking_ = false;
    bool playing_ = false;
    double base_ = 0;
    long long anchorMs_ = 0;
};

class ProgramWatchTest : public ::testing::Test {
protected:
    ProgramWatchTest() { setProgramStops(&watch); }
    ~ProgramWatchTest() override { setProgramStops(nullptr); }

    // Moves the watch's time on by ms and waits until `threads` of the
    // watch's two threads (the sleeper and the looker) have gone to sleep
    // again at the new time (a thread held in a look does not).
    [[nodiscard]] bool step(long long ms = kWatchStepMs, int threads = 2) {
        time.advance(ms);
        return waitReal([&] { return time.sleepsBegunNow() >= threads; }, kGoRoundMs);
    }
    [[nodiscard]] bool asleep(int threads = 2) {
        return waitReal([&] { return time.sleepsBegunNow() >= threads; }, kGoRoundMs);
    }

    TestWatchTime time;
    ThreadProgramStops watch{&time};
};

// A look the player answers only after 3 s is no stop: nothing is put back or
// reopened, and while the look waits the calls on the user-interface thread
// (on that player, a player joining and leaving) go on. A stop that comes
// afterwards is still seen, and the item goes back to where it was heard.
TEST_F(ProgramWatchTest, ALookAnsweredAfterThreeSecondsIsNoStopAndHoldsUpOnlyTheLooks) {
    HeldPlayer a(time);
    a.playFrom(QStringLiteral("a.wav"), 30);
    ASSERT_TRUE(asleep());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());

    a.holdLooks();
    time.advance(kWatchStepMs);
    ASSERT_TRUE(waitReal([&] { return a.looking(); }, kGoRoundMs));
    for (long long waited = 0; waited < 3'000; waited += kWatchStepMs) {
        ASSERT_TRUE(step(kWatchStepMs, 1))
            << "the watch stopped keeping time while a look waited, after " << waited << " ms";
        // The user-interface thread's calls return while the look still waits.
        EXPECT_DOUBLE_EQ(a.CurrentPosition(), a.heardNow());
        {
            HeldPlayer joining(time);
            joining.playFrom(QStringLiteral("b.wav"), 0);
        }
        ASSERT_TRUE(a.looking()) << "a call on the user-interface thread waited for the look";
    }
    a.letGo();
    ASSERT_TRUE(waitReal([&] { return !a.looking(); }, kGoRoundMs));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());

    EXPECT_EQ(a.PlayState(), media::kPlaying);
    EXPECT_TRUE(a.putBacks.empty()) << "put back at " << a.putBacks.front();
    EXPECT_EQ(a.reopens, 0);
    EXPECT_FALSE(watch.stopAfter(&a, 0).has_value());

    // The program stands still for 5 s.
    const double heard = a.heardNow();
    time.advance(5'000);
    EXPECT_EQ(a.PlayState(), media::kPlaying);
    ASSERT_EQ(a.putBacks.size(), 1u);
    EXPECT_DOUBLE_EQ(a.putBacks[0], heard);
    EXPECT_EQ(a.reopens, 1);
}

// An item opened just before a stop, after the watch's last look at the item
// before it or while that look was under way, is not put back where the item
// before it was heard. A player that played on through the same stop is put
// back where it was heard.
TEST_F(ProgramWatchTest, AnItemOpenedJustBeforeAStopIsNotPutBackWhereTheLastOneWasHeard) {
    struct Case {
        const char* name;
        bool duringLook;
    };
    const Case cases[] = {{"opened after the last look", false}, {"opened while the watch looked", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeldPlayer a(time);
        HeldPlayer b(time);
        a.playFrom(QStringLiteral("one.wav"), 50);
        b.playFrom(QStringLiteral("other.wav"), 20);
        ASSERT_TRUE(step());
        ASSERT_TRUE(step());

        if (c.duringLook) {
            a.holdLooks();
            time.advance(kWatchStepMs);
            ASSERT_TRUE(waitReal([&] { return a.looking(); }, kGoRoundMs));
            ASSERT_TRUE(asleep(1));
        }
        a.playFrom(QStringLiteral("two.wav"), 0);
        if (c.duringLook) {
            a.letGo();
            ASSERT_TRUE(asleep(2));
        }

        // The program stands still for 5 s.
        const double bHeard = b.heardNow();
        time.advance(5'000);
        EXPECT_EQ(a.PlayState(), media::kPlaying);
        EXPECT_EQ(b.PlayState(), media::kPlaying);
        EXPECT_TRUE(a.putBacks.empty()) << "put back at " << a.putBacks.front();
        EXPECT_EQ(a.reopens, 0);
        ASSERT_EQ(b.putBacks.size(), 1u);
        EXPECT_DOUBLE_EQ(b.putBacks[0], bHeard);
        ASSERT_TRUE(step());
    }
}

// The same with the real player: a tone heard at 30 s, then another opened
// and playing from its start as the program stops. The new one plays on from
// its own place.
TEST_F(ProgramWatchTest, TheRealPlayerPutsNoNewItemBackWhereTheLastOneWasHeard) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString one = dir.filePath(QStringLiteral("one.wav"));
    const QString two = dir.filePath(QStringLiteral("two.wav"));
    ASSERT_TRUE(writeToneWav(one, 40.0));
    ASSERT_TRUE(writeToneWav(two, 40.0));
    MpvMediaPlayer player(nullptr, QStringLiteral("null"));
    const auto playFrom = [&](const QString& file, double from) {
        player.Open(file);
        if (!waitReal([&] { return player.ReadyState() == media::kReadyComplete; })) return false;
        if (from > 0) player.setCurrentPosition(from);
        player.play();
        return waitReal([&] { return player.CurrentPosition() >= from + 0.1; });
    };
    ASSERT_TRUE(playFrom(one, 30));
    ASSERT_TRUE(asleep());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(step());
    const std::optional<double> seen = player.watchedPosition();
    ASSERT_TRUE(seen.has_value());
    ASSERT_GE(*seen, 30.0);

    ASSERT_TRUE(playFrom(two, 0));
    time.advance(5'000);
    EXPECT_EQ(player.PlayState(), media::kPlaying);
    EXPECT_LT(player.CurrentPosition(), 20.0);
    const std::optional<StopResume> stop = watch.stopAfter(&player, 0);
    ASSERT_TRUE(stop.has_value()) << "the stop went unseen";
    EXPECT_FALSE(stop->heardPosition.has_value()) << *stop->heardPosition;
}

}  // namespace
}  // namespace snv
