// The playout tick with the real players (libmpv on the null audio output)
// on real time: a library of short generated tones with the seventh player
// on, where the file of a seventh item turns unreadable after it was chosen,
// once a first seventh item has played. The item is refused once, never
// plays, and the station plays on, set after set. The test waits for states
// (a set begun), each wait bounded generously.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/database.h"
#include "platform/form.h"
#include "platform/media_mpv.h"
#include "platform/wav.h"
#include "player/library/schema.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/mp_fm.h"
#include "player/playout/player_set.h"
#include "player/playout/seventh_player.h"
#include "player/requests/request.h"
#include "player/selection/selection_call.h"
#include "player/startup/dj_main.h"
#include "player/state.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time.h"
#include "tests/support/temp_home.h"
#include "tests/player/playout/tone_library.h"

namespace snv::testing {
namespace {

class RealPlayersUnreadableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        resetState();
        setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "null"); });
        setAutoRun([this] { engineFill(); });
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = kLogOff;
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
        st.Ply7_On = 1;
        st.Ply7_Mode = false;  // M7: the next set follows the seventh item's stop

        QString error;
        files = makeToneLibrary(
            st.DB_Path, QDir(home.path()), 50, [](int) { return 1.2; }, [](int i) { return 300.0 + 10 * i; }, 44100,
            &error);
        ASSERT_FALSE(files.empty()) << error.toStdString();
        Request::instance();
    }
    void TearDown() override {
        resetAllForms();
        setPly7FaderStep({});
        setAutoRun({});
        setMediaPlayerFactory({});
        resetState();
    }

    // The next tone into slot Ply_Ld; the second seventh item's file turns
    // unreadable once chosen.
    void engineFill() {
        const int slot = state().Ply_Ld;
        const int i = nextSong++ % static_cast<int>(files.size());
        const QString file = files[static_cast<std::size_t>(i)];
        const QString title = QStringLiteral("Tone %1 - Band").arg(i + 1);
        chooseForLoadingSlot(file, title, i + 1);
        if (slot == 14 && ++seventhPicks == 2) {
            broken = file;
            brokenTitle = title;
            brokenInSet = sets;
            QFile f(broken);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write("not a sound, a note about one");
        }
    }

    // Notes starts of player 1 (a set), what started playing, and the
    // longest stretch with the playout tick off while no player plays.
    void observe() {
        const long long now = clockMs.elapsed();
        bool any = false;
        for (int n = 1; n <= 7; ++n) {
            const bool playing = Ply_Objs(n).PlayState() == media::kPlaying;
            any = any || playing;
            if (playing && !wasPlaying[n]) {
                if (n == 1) ++sets;
                started << state().Sl_Table.Sl_Title[PlayerSlot(n)];
            }
            wasPlaying[n] = playing;
        }
        if (any || frmViewer::instance().TimerViewer.Enabled()) {
            deadSince = -1;
        } else {
            if (deadSince < 0) deadSince = now;
            longestDead = std::max(longestDead, now - deadSince);
        }
    }

    TempHome home;
    std::vector<QString> files;
    int nextSong = 0;
    int seventhPicks = 0;
    QString broken, brokenTitle;
    int brokenInSet = -1;
    int sets = 0;
    bool wasPlaying[8] = {};
    QStringList started;
    QElapsedTimer clockMs;
    long long deadSince = -1, longestDead = 0;
};

TEST_F(RealPlayersUnreadableTest, AnUnreadableSeventhItemIsPassedOverAndTheStationPlaysOn) {
    LogCapture log;
    clockMs.start();
    DJMain::instance().mnu_File_Run_Click();
    // The seventh item chosen at the second set change fails to open; the
    // set after it and the next one begin.
    const bool playedOn = waitReal(
        [&] {
            observe();
            return brokenInSet >= 0 && sets >= brokenInSet + 2;
        },
        240'000);
    EXPECT_TRUE(playedOn) << "sets begun " << sets << ", unreadable item chosen in set " << brokenInSet << "\n"
                          << started.join(u'\n').toStdString();
    ASSERT_FALSE(broken.isEmpty());
    EXPECT_FALSE(started.contains(brokenTitle));
    EXPECT_EQ(log.containing(broken).size(), 1) << log.lines().join(u'\n').toStdString();
    // Never the playout tick off while nothing plays, beyond a moment of a
    // busy machine.
    EXPECT_LE(longestDead, 5'000);
}

}  // namespace
}  // namespace snv::testing
