#pragma once
// A test of the main program's windows with simulated players: the players
// that the player windows create are simulated ones on the virtual clock,
// items come from a small catalogue, and the virtual scheduler moves them.

#include <memory>

#include "platform/media.h"
#include "platform/media_sim.h"
#include "platform/scheduler.h"
#include "player/playout/player_set.h"
#include "tests/support/startup_fixture.h"

namespace snv::testing {

class PlayerTest : public StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::clearCallLog();
        SimMediaPlayer::catalogue().add(QStringLiteral("song.mp3"), SimMediaItem{200.0, 50, 0, false, {}, {}});
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
        sched = std::make_unique<VirtualScheduler>(clock);
    }
    void TearDown() override {
        StartupTest::TearDown();
        sched.reset();
        setMediaPlayerFactory({});
        SimMediaPlayer::catalogue().clear();
    }

    // Player n with the 200 s item open, stopped at its start.
    MediaPlayer& openPlayer(int n) {
        MediaPlayer& p = Ply_Objs(n);
        p.Open(QStringLiteral("song.mp3"));
        EXPECT_TRUE(sched->runUntil([&] { return p.ReadyState() == media::kReadyComplete; }, 5000));
        return p;
    }
    // Player n open and in the given play state (0 stopped, 1 paused, 2 playing).
    MediaPlayer& playerIn(int n, int playState) {
        MediaPlayer& p = openPlayer(n);
        if (playState == media::kPlaying) p.play();
        if (playState == media::kPaused) p.pause();
        return p;
    }
    // The calls player n received, in order ("play", "pause", ...).
    static QStringList callsOf(int n) { return static_cast<SimMediaPlayer&>(Ply_Objs(n)).calls(); }

    std::unique_ptr<VirtualScheduler> sched;
};

}  // namespace snv::testing
