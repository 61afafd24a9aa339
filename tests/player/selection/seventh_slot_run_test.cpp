// A library new to the program, as the Auto Load Wizard leaves it (no song's
// length known yet, four hours between plays, once a day), played by the
// program's own start on virtual time with simulated players, the seventh
// player on, fills in the background and at the set change, and a restart
// in the middle. The seventh player takes only songs of a known length, so
// here it draws each of its songs at random from the whole library, as the
// selection does when nothing qualifies, and that draw may repeat a song
// just heard. Every other song is chosen by rotation and keeps its limits.
#include <gtest/gtest.h>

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

    std::unique_ptr<VirtualScheduler> sched;
    std::vector<Play> plays;
};

TEST_F(SeventhSlotRunTest, InANewLibraryOnlyTheSeventhPlayersRandomDrawRepeatsASongWithinItsLimits) {
    QString error;
    ASSERT_EQ(MakeDemoInstall(64, &error), 64) << error.toStdString();
    const double gap = TimeSerial(4, 0, 0);
    {
        // The wizard's rows: no length until a song has played, its defaults
        // for the gap and the limits, never played, counters due to restart.
        Database db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(db.executeNative(
            "UPDATE Recordings1 SET Length = 0, \"Min Time Between Plays\" = ?1, \"Max Play Day\" = 1, "
            "\"Max Play Week\" = 5, \"Max Month\" = 20, \"Last Played\" = 0, \"Daily Reset\" = ?2, "
            "\"Weekly Reset\" = ?2, \"Monthly Reset\" = ?2",
            {Value::date(gap), Value::date(clock.now())}));
    }
    ScriptedDialogs boxes;  // nothing asks, nothing tells
    int draws = 0;
    start();
    draws += run(20 * 60'000);
    stop();
    start();
    draws += run(15 * 60'000);
    EXPECT_TRUE(boxes.shown().empty());

    int sevenths = 0;
    std::map<long long, double> last;
    for (const Play& p : plays) {
        SCOPED_TRACE(CDateText(p.at).toStdString() + " " + p.title.toStdString());
        if (p.player == 7) {
            ++sevenths;
        } else if (last.count(p.recId) > 0) {
            ADD_FAILURE() << "rotation chose a song played " << (p.at - last[p.recId]) * 86400 << " s before";
        }
        last[p.recId] = p.at;
    }
    // Sets with their seventh items, before and after the restart.
    EXPECT_GE(sevenths, 3) << played().toStdString();
    // Each seventh item was drawn at random: the main window counts the draws
    // as selections not found.
    EXPECT_GE(draws, sevenths) << played().toStdString();
}

}  // namespace
}  // namespace snv
