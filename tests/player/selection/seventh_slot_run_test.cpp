// A library new to the program, as the Auto Load Wizard leaves it (four
// hours between plays, once a day, no song's length known until it has
// played), played by the program's own start on virtual time with simulated
// players, the seventh player on, fills in the background and at the set
// change, and a restart in the middle. The seventh player takes only songs
// of a known length: while none is known it draws each of its songs at
// random from the whole library, as the selection does when nothing
// qualifies, and that draw may repeat a song just heard. Every song chosen
// by rotation keeps its limits, and so does every seventh item once the
// lengths are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/end.h"
#include "platform/media_sim.h"
#include "platform/prev_instance.h"
#include "platform/scheduler.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/player_set.h"
#include "player/schedule/main_window_calls.h"
#include "player/selection/selection_host.h"
#include "player/startup/demo_install.h"
#include "player/startup/startup.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

class SeventhSlotRunTest : public testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::catalogue().setProbeFiles(true);  // the tones at their own length
        SimMediaPlayer::clearCallLog();
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
    }
    void TearDown() override {
        stop();
        StartupTest::TearDown();
        setMediaPlayerFactory({});
        SimMediaPlayer::catalogue().clear();
    }
    void start() {
        Main();
        ASSERT_FALSE(programEnded());
        sched = std::make_unique<VirtualScheduler>(clock);
    }
    // The program ends; what it held in memory goes with it.
    void stop() {
        sched.reset();
        resetAllForms();
        releaseStartupLock();
        setPrevInstance(false);
        selection::selectionHost().useOwnServices();
        selection::selectionHost().setDatabase(QString());
        Screen::SetBusy(false);
        resetState();
    }

    struct Play {
        double at;
        int player;
        long long recId;
        QString title;
    };
    // Runs for `ms`, noting each item as its player starts it. Gives the
    // number of the seventh player's draws the main window counted.
    int run(long long ms) {
        bool wasPlaying[8] = {};
        sched->runUntil(
            [&] {
                for (int n = 1; n <= 7; ++n) {
                    const bool playing = Ply_Objs(n).PlayState() == media::kPlaying;
                    if (playing && !wasPlaying[n]) {
                        const auto slot = static_cast<size_t>(PlayerSlot(n));
                        plays.push_back(
                            {clock.now(), n, state().Sl_Table.Sl_RecId[slot], state().Sl_Table.Sl_Title[slot]});
                    }
                    wasPlaying[n] = playing;
                }
                return false;
            },
            ms);
        return CInt(Val(StatusPanelText(7)));
    }
    QString played() const {
        QStringList lines;
        for (const Play& p : plays)
            lines << QStringLiteral("%1 P%2 %3").arg(CDateText(p.at)).arg(p.player).arg(p.title);
        return lines.join('\n');
    }

    int sevenths() const {
        return static_cast<int>(std::count_if(plays.begin(), plays.end(), [](const Play& p) { return p.player == 7; }));
    }
    int playWizardLibrary(bool lengthsKnown);
    QString repeats(bool seventhToo) const;

    std::unique_ptr<VirtualScheduler> sched;
    std::vector<Play> plays;
};

// Plays the demonstration library with the Auto Load Wizard's limits (four
// hours between plays, once a day, never played, counters due to restart),
// its stored lengths cleared to 0 as the wizard leaves them or kept, for 20
// minutes, then again for 15 after a restart. Gives the seventh player's
// draws the main window counted.
int SeventhSlotRunTest::playWizardLibrary(bool lengthsKnown) {
    QString error;
    EXPECT_EQ(MakeDemoInstall(64, &error), 64) << error.toStdString();
    {
        Database db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        EXPECT_TRUE(
            db.executeNative("UPDATE Recordings1 SET \"Min Time Between Plays\" = ?1, \"Max Play Day\" = 1, "
                             "\"Max Play Week\" = 5, \"Max Month\" = 20, \"Last Played\" = 0, \"Daily Reset\" = ?2, "
                             "\"Weekly Reset\" = ?2, \"Monthly Reset\" = ?2",
                             {Value::date(TimeSerial(4, 0, 0)), Value::date(clock.now())}));
        if (!lengthsKnown) {
            EXPECT_TRUE(db.executeNative("UPDATE Recordings1 SET Length = 0", {}));
        }
    }
    ScriptedDialogs boxes;  // nothing asks, nothing tells
    int draws = 0;
    start();
    draws += run(20 * 60'000);
    stop();
    start();
    draws += run(15 * 60'000);
    EXPECT_TRUE(boxes.shown().empty());
    // Sets with their seventh items, before and after the restart.
    EXPECT_GE(sevenths(), 3) << played().toStdString();
    return draws;
}

// The songs played again within their four hours, one line each: any song
// played twice, or (seventhToo false) only a song that players 1 to 6 played
// twice, a seventh item in between or not (a draw may take a song already
// chosen for the coming set).
QString SeventhSlotRunTest::repeats(bool seventhToo) const {
    QStringList lines;
    std::map<long long, double> last;
    for (const Play& p : plays) {
        if (!seventhToo && p.player == 7) continue;
        if (last.count(p.recId) > 0)
            lines << QStringLiteral("%1 P%2 %3 again after %4 s")
                         .arg(CDateText(p.at))
                         .arg(p.player)
                         .arg(p.title)
                         .arg(std::llround((p.at - last[p.recId]) * 86400));
        last[p.recId] = p.at;
    }
    return lines.join('\n');
}

TEST_F(SeventhSlotRunTest, InANewLibraryOnlyTheSeventhPlayersRandomDrawRepeatsASongWithinItsLimits) {
    const int draws = playWizardLibrary(false);
    EXPECT_EQ(repeats(false).toStdString(), "") << "rotation keeps the limits\n" << played().toStdString();
    // No song qualifies for the seventh player, so each seventh item was drawn
    // at random: the main window counts the draws as selections not found.
    EXPECT_GE(draws, sevenths()) << played().toStdString();
}

TEST_F(SeventhSlotRunTest, OnceTheLengthsAreKnownTheSeventhPlayerKeepsEverySongsLimits) {
    const int draws = playWizardLibrary(true);
    EXPECT_EQ(repeats(true).toStdString(), "") << played().toStdString();
    EXPECT_EQ(draws, 0);
}

}  // namespace
}  // namespace snv
