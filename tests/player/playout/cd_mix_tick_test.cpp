// A CD track in the programme, played by the real playout tick on virtual
// time: the simulated players and the program's selection engine over a
// fixture library, and the simulated drive with a disc the library knows.
// The disc waits in the mix, the engine puts one of its tracks into the CD
// slot while the next set is filled, the track follows player 6, the next
// set is cued but held until the track's own mix-out point, and the drive
// is stopped when it runs on into the next track.
#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "platform/cd.h"
#include "platform/cd_sim.h"
#include "platform/screen.h"
#include "player/playout/cd_playout_link.h"
#include "player/playout/form1.h"
#include "player/playout/playout_tick.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/env_guard.h"

namespace snv::testing {
namespace {

constexpr long long kTickMs = 300;

// Four tracks of 2:00, 2:10, 2:20 and 2:30 (9:00 in all): the disc
// identifier is (9 + 0 + 0) x 4 + (2 + 0 + 0) = 38.
const std::vector<long> kDisc = {cdFrames(2, 0, 0), cdFrames(2, 10, 0), cdFrames(2, 20, 0), cdFrames(2, 30, 0)};
constexpr auto kKey = "CD38";
constexpr int kCdMixOut = 9;

// The drive's commands without the poll's status questions.
QStringList transport(const QStringList& log) {
    QStringList out;
    for (const QString& c : log)
        if (!c.startsWith(QLatin1String("status cd"))) out << c;
    return out;
}

class CdMixTickTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        setSimCdDrive(&drive);
        selection::selectionHost().setRandom(&random);
    }
    void TearDown() override {
        selection::selectionHost().setRandom(nullptr);
        Screen::SetBusy(false);
        JukeboxTest::TearDown();
        setCdPlayoutHooks({});
        setSimCdDrive(nullptr);
    }

    // 60 songs of 90 s (intro 5 s, lead 3 s) and the disc's first three
    // tracks (Mix Out 9 s): the track the engine picks always has a next one.
    void makeLibrary() {
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(state().DB_Path, &error)) << error.toStdString();
        Database db = Database::open(state().DB_Path);
        QDir().mkpath(home.filePath("music"));
        for (int k = 1; k <= 60; ++k) {
            selection::SongRow row = selection::fixtures::playableSong(clock.now(), QStringLiteral("Tune %1").arg(k),
                                                                       QStringLiteral("Artist %1").arg(k));
            const QString file = home.filePath(QStringLiteral("music/tune%1.mp3").arg(k));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            SimMediaItem item;
            item.duration = 90;
            SimMediaPlayer::catalogue().add(file, item);
            row[song::LongTitle] = Value(file);
            ASSERT_GT(selection::fixtures::addSong(db, row), 0);
        }
        for (int t = 1; t <= 3; ++t) {
            selection::SongRow row = selection::fixtures::playableSong(clock.now(), QStringLiteral("Side %1").arg(t),
                                                                       QStringLiteral("Disc Band"));
            row[song::LongTitle] = Value(QStringLiteral("CD Media - Disc ") + kKey);
            row[song::Field1] = Value(QStringLiteral("Disc ") + kKey);
            row[song::Drive] = Value(QStringLiteral(" %1").arg(t));
            row[song::AliasDrive] = Value(QStringLiteral("On"));
            row[song::Format] = Value(QString::fromLatin1(kKey));
            row[song::MixOut] = Value(kCdMixOut);
            row[song::ScheduleSelect] = Value(0);  // never in the normal rotation
            ASSERT_GT(selection::fixtures::addSong(db, row), 0);
        }
        setAutoRun({});  // the program's engine
    }

    // Every moment of virtual time: notes each change of CD_Mix with what
    // the programme was doing then, and checks the rules that hold while a
    // CD track plays in the mix.
    struct Change {
        int to = 0;
        long long atMs = 0;
        QStringList commands;  // the drive's commands since the change before
    };
    void observe() {
        Snv1State& st = state();
        if (st.CD_Mix != mix) {
            Change c;
            c.to = st.CD_Mix;
            c.atMs = sched.nowMs();
            c.commands = transport(drive.commandLog());
            drive.clearLog();
            changes.push_back(c);
            mix = st.CD_Mix;
            if (mix == 2) {
                sixAtHandOver = Ply_Objs(6).PlayState() == media::kPlaying;
                nowAtHandOver = st.Ply_Now;
                trackAtHandOver = st.CD_Track;
                sixTitle = st.Sl_Table.Sl_Title[6];
            }
            if (mix == 3) nextSetAtMixOut = frmViewer::instance().Label1(0).Caption();
        }
        if (mix == 2) {
            // The next set waits: its player 1 is cued but not started.
            if (st.Sl_Table.Sl_Done[6] == 1 && Ply_Objs(1).PlayState() == media::kPlaying) playedDuringCd = true;
            if (st.Ld_Busy == 0 && st.Sl_Table.Sl_State[1] == 2) heldCued = true;
            cdWindowShown = cdWindowShown || (Form1::isLoaded() && Form1::instance().Visible());
        }
        if (mix != 2 && !player1Started && player1Watch && Ply_Objs(1).PlayState() == media::kPlaying) {
            player1Started = true;
            player1StartMs = sched.nowMs();
        }
    }
    bool run(long long ms, const std::function<bool()>& until) {
        return sched.runUntil(
            [&] {
                observe();
                return until();
            },
            ms);
    }

    EnvGuard simulated{"SNV_SIMULATED_CD", "1"};
    SimCdDrive drive;
    selection::SeededRandom random{20240615};
    int mix = 0;
    std::vector<Change> changes;
    bool sixAtHandOver = false;
    int nowAtHandOver = 0;
    int trackAtHandOver = 0;
    QString sixTitle;  // player 6's item at the hand-over
    QString nextSetAtMixOut;
    bool playedDuringCd = false;
    bool heldCued = false;
    bool cdWindowShown = false;
    bool player1Watch = false;
    bool player1Started = false;
    long long player1StartMs = -1;
};

TEST_F(CdMixTickTest, ACdTrackFollowsPlayerSixAndHoldsTheNextSetUntilItsMixOutPoint) {
    makeLibrary();
    drive.insertDisc(kDisc);
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    DJMain::instance().mnu_File_Run_Click();
    frmViewer& viewer = frmViewer::instance();

    // The operator opens the CD panel during the first set; the first poll
    // reads the disc, which the library knows: it waits in the mix.
    ASSERT_TRUE(run(10'000, [] { return Ply_Objs(1).PlayState() == media::kPlaying; }));
    viewer.CDButt_Click();
    ASSERT_TRUE(Form1::isLoaded());
    EXPECT_EQ(st.Ply7_On, 0);
    ASSERT_TRUE(run(2'000, [&] { return st.CD_Mix == 1; }));
    EXPECT_EQ(st.CD_Key, kKey);
    EXPECT_EQ(changes.back().commands,
              QStringList({"open cdaudio alias cd wait shareable", "set cd time format tmsf wait", "seek cd to 1"}));

    // Filling slot 8 of the next set also fills the CD slot and names its track in the heading.
    ASSERT_TRUE(run(600'000, [&] { return t.Sl_State[15] != 0; }));
    const int track = st.CD_Track;
    ASSERT_GE(track, 1);
    ASSERT_LE(track, 3);
    EXPECT_EQ(t.Sl_State[8], 1);
    const QString cdTitle = t.Sl_Title[15];
    EXPECT_TRUE(cdTitle.startsWith(QStringLiteral("Side %1").arg(track))) << cdTitle.toStdString();
    EXPECT_EQ(viewer.Label1(0).Caption(), QStringLiteral("CD ") + cdTitle);
    EXPECT_EQ(st.CD_Mix, 1);

    // At player 6's mix point the CD track starts.
    ASSERT_TRUE(run(900'000, [&] { return st.CD_Mix == 2; }));
    EXPECT_TRUE(sixAtHandOver);
    EXPECT_EQ(nowAtHandOver, 6);
    EXPECT_EQ(trackAtHandOver, track);
    const long long handOverMs = changes.back().atMs;
    EXPECT_EQ(changes.back().commands, QStringList({QStringLiteral("seek cd to %1").arg(track), "play cd"}));
    EXPECT_TRUE(drive.playing());

    // While it plays: the set changes and the new set is cued, player 1 held;
    // the skip button and the on-air window stay away.
    ASSERT_TRUE(run(60'000, [&] { return heldCued; }));
    run(12 * kTickMs, [] { return false; });  // the buttons follow every eleventh tick
    EXPECT_FALSE(viewer.Command7.Visible());
    EXPECT_FALSE(viewer.Cmd7th.Visible());
    player1Watch = true;

    // At the track's own mix-out point (Mix Out 9 s before its end) the CD
    // slot is free again and the next tick starts the cued set.
    const long long trackMs = (120 + 10LL * (track - 1)) * 1000;
    ASSERT_TRUE(run(300'000, [&] { return st.CD_Mix == 3; }));
    const long long mixOutMs = changes.back().atMs;
    EXPECT_GE(mixOutMs - handOverMs, trackMs - kCdMixOut * 1000);
    EXPECT_LE(mixOutMs - handOverMs, trackMs - kCdMixOut * 1000 + 1000 + kTickMs);
    EXPECT_TRUE(changes.back().commands.isEmpty());
    EXPECT_EQ(t.Sl_State[15], 0);
    EXPECT_EQ(t.Sl_Done[15], 1);
    EXPECT_EQ(nextSetAtMixOut, QStringLiteral("CD ") + cdTitle + QStringLiteral(" Complete"));
    EXPECT_TRUE(cdWindowShown);
    EXPECT_FALSE(Form1::instance().Visible());
    EXPECT_FALSE(playedDuringCd);
    ASSERT_TRUE(run(2 * kTickMs, [&] { return player1Started; }));
    EXPECT_LE(player1StartMs - mixOutMs, kTickMs);
    EXPECT_TRUE(drive.playing());

    // The drive runs on into the next track: it is stopped and set back to
    // the start of the track that played, and the disc waits in the mix again.
    ASSERT_TRUE(run(60'000, [&] { return st.CD_Mix != 3; }));
    EXPECT_EQ(st.CD_Mix, 1);
    EXPECT_GE(changes.back().atMs - handOverMs, trackMs);
    EXPECT_LE(changes.back().atMs - handOverMs, trackMs + 1000 + kTickMs);
    EXPECT_EQ(changes.back().commands, QStringList({"stop cd wait", QStringLiteral("seek cd to %1").arg(track)}));
    EXPECT_FALSE(drive.playing());

    // The new set goes on from player to player; the skip button is back.
    ASSERT_TRUE(run(200'000, [] { return Ply_Objs(2).PlayState() == media::kPlaying; }));
    EXPECT_TRUE(viewer.Command7.Visible());
    EXPECT_TRUE(viewer.TimerViewer.Enabled());

    // Player 6's item finished once: one line in the daily log, though both
    // the hand-over and the fader (when player 6 stopped under the track) report it.
    EXPECT_EQ(completedBy(6), QStringList{sixTitle});

    std::vector<int> path;
    for (const Change& c : changes) path.push_back(c.to);
    EXPECT_EQ(path, (std::vector<int>{1, 2, 3, 1}));
}

}  // namespace
}  // namespace snv::testing
