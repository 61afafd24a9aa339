// "Run Juke Box" and the load cycle on virtual time: the first set is chosen,
// player 1 opens at once, the playout tick opens one player per tick, cues
// the set and starts player 1.
#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

#include "platform/cd_sim.h"
#include "platform/event_queue.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/frm_sonvare_db.h"
#include "player/playout/item_loader.h"
#include "player/requests/request.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_loding.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"

namespace snv::testing {
namespace {

class RunJukeBoxTest : public JukeboxTest {};

TEST_F(RunJukeBoxTest, FillsTheFirstSetOpensOnePlayerPerTickCuesItAndStartsPlayer1) {
    auto list = plainSongs(50);  // exactly 50 rows are enough
    list[1].start = 5, list[1].end = 100, list[1].vol = -600;
    list[2].fadeIn = true, list[2].vol = -300;
    list[3].vol = 300, list[3].end = 250;
    list[4].end = 0;
    makeLibrary(list);
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;

    const long long t0 = sched.nowMs();
    DJMain::instance().mnu_File_Run_Click();

    EXPECT_EQ(engineCalls, 6);
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(t.Sl_Title[n], slotTitle(songs[n - 1])) << n;
        EXPECT_EQ(t.Sl_MixOut[n], 1) << n;
    }
    frmLoding& loading = frmLoding::instance();
    EXPECT_FALSE(loading.Visible());
    for (int n = 1; n <= 5; ++n)
        EXPECT_EQ(loading.Label(n).Caption(), QStringLiteral("DJ %1 - Song %1 - Band").arg(n)) << n;
    // Player 1 is opened by the run itself; the tick takes over from there.
    EXPECT_EQ(callTime(1, "Open "), t0);
    EXPECT_EQ(callTime(2, "Open "), -1);
    frmViewer& viewer = frmViewer::instance();
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_EQ(st.Ld_Busy, 1);

    sched.runFor(300 * 12);

    for (int n = 2; n <= 6; ++n) EXPECT_EQ(callTime(n, "Open "), t0 + 300 * (n - 1)) << "player " << n;
    // Found open at tick 6, cued five ticks later.
    EXPECT_EQ(callTime(1, "Volume=-2000"), t0 + 300 * 11);
    EXPECT_EQ(player(1).PlayState(), media::kPlaying);
    for (int n = 2; n <= 6; ++n) {
        EXPECT_EQ(player(n).PlayState(), media::kPaused) << n;
        const QStringList calls = player(n).calls();
        const int preRoll = static_cast<int>(calls.indexOf("Volume=-2000"));
        ASSERT_GE(preRoll, 0) << n;
        EXPECT_EQ(calls.mid(preRoll, 3), (QStringList{"Volume=-2000", "play", "pause"})) << n;
    }
    // Play ranges and start volumes.
    EXPECT_EQ(player(2).SelectionStart(), 5);
    EXPECT_EQ(player(2).CurrentPosition(), 5);
    EXPECT_EQ(player(2).SelectionEnd(), 100);
    EXPECT_EQ(player(2).Volume(), -600);
    EXPECT_EQ(player(3).Volume(), -1500);
    EXPECT_EQ(player(4).Volume(), 0);
    EXPECT_EQ(t.Sl_End[4], 180);  // an end beyond the item is cut to its length
    EXPECT_EQ(player(4).SelectionEnd(), 180);
    EXPECT_EQ(t.Sl_End[5], 180);  // no end of its own: the measured length
    EXPECT_EQ(t.Sl_End[1], 180);

    EXPECT_EQ(st.Ld_Busy, 0);
    EXPECT_EQ(st.Ply_Now, 1);
    EXPECT_TRUE(viewer.Visible());
    EXPECT_TRUE(viewer.TimerViewer.Enabled());
    EXPECT_EQ(viewer.Caption(), "Next: Song 2 - Band");
    EXPECT_EQ(DJMain::instance().Caption(), "Song 1 - Band   Sonvare Music System Ver. 1.0");
    EXPECT_EQ(viewer.Label1(1).Caption(), "Song 1 - Band");
    EXPECT_EQ(viewer.Label1(3).Caption(), "DJ 3 Song 3 - Band");
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(viewer.Label1(n + 13).Caption(), "Cue Ready") << n;
    // Player 1's start was reported after the cycle: its slot plays, the others stay cued.
    EXPECT_EQ(t.Sl_State[1], 3);
    for (int n = 2; n <= 6; ++n) EXPECT_EQ(t.Sl_State[n], 2) << n;
    for (int n = 1; n <= 6; ++n) EXPECT_EQ(t.Sl_Done[n], 0) << n;
    // The stored settings turn the change-over button to "S7" and are saved.
    EXPECT_EQ(viewer.CmdSc.Caption(), "S7");
    EXPECT_TRUE(QFile::exists(home.filePath("djbp.ini")));
    EXPECT_EQ(viewer.VidButt.Caption(), "Video Off");
}

// A set cued after another has played shows each player's own bar: at the
// cued start of its item, not the full bar of the item played before.
TEST_F(RunJukeBoxTest, CuedPlayersShowTheirOwnProgressNotThePreviousItems) {
    auto list = plainSongs(50);
    list[1].start = 5, list[1].end = 100;
    makeLibrary(list);
    DJMain::instance().mnu_File_Run_Click();
    frmViewer& viewer = frmViewer::instance();
    for (int n = 1; n <= 6; ++n) {
        viewer.ProgressBar1(n).setMax(240);
        viewer.ProgressBar1(n).setValue(240);
    }
    sched.runFor(300 * 12);
    for (int n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(viewer.Label1(n + 13).Caption(), "Cue Ready");
        EXPECT_EQ(viewer.ProgressBar1(n).Value(), n == 2 ? 5 : 0);
        EXPECT_EQ(viewer.ProgressBar1(n).Max(), n == 2 ? 100 : 180);
    }
}

class AntiSkipTest : public JukeboxTest, public ::testing::WithParamInterface<int> {};

// The cueing pass waits 1 or 2 virtual seconds after each player in modes 1
// and 2, pre-rolls below mode 3, and starts player 1 when it is done.
TEST_P(AntiSkipTest, CueingPassWaitsAndPreRollsAsTheModeSays) {
    const int mode = GetParam();
    const long long wait = mode == 1 || mode == 2 ? mode * 1000 : 0;
    makeLibrary(plainSongs(50));
    state().Anti_Skip = mode;
    const long long t0 = sched.nowMs();
    DJMain::instance().mnu_File_Run_Click();
    sched.runFor(300 * 11 + 6 * 2000 + 300);

    const long long cueStart = t0 + 300 * 11;
    for (int n = 1; n <= 6; ++n) {
        // The start volume is the last call of a player's cue.
        const QStringList calls = player(n).calls();
        EXPECT_EQ(calls.contains("Volume=-2000"), mode < 3) << "player " << n;
        EXPECT_EQ(calls.contains("pause"), mode < 3) << "player " << n;
        EXPECT_EQ(callTime(n, "Volume=0"), cueStart + wait * (n - 1)) << "player " << n;
    }
    // Player 1 starts after the wait that follows the sixth player.
    long long lastPlay = -1;
    for (const SimMediaCall& c : SimMediaPlayer::callLog())
        if (c.player == &player(1) && c.call == "play") lastPlay = c.atMs;
    EXPECT_EQ(lastPlay, cueStart + 6 * wait);
    EXPECT_EQ(player(1).PlayState(), media::kPlaying);
}

INSTANTIATE_TEST_SUITE_P(Modes, AntiSkipTest, ::testing::Values(0, 1, 2, 3, 4));

// The playout window goes beside the shown request page; where the screen
// is too narrow for both, it moves left until its right edge is on the screen.
TEST_F(RunJukeBoxTest, ThePlayoutWindowBesideTheRequestPageStaysOnTheScreen) {
    makeLibrary(plainSongs(50));
    Request& page = Request::instance();
    page.Show();
    const double pageRight = page.Left() + page.Width();
    DJMain::instance().mnu_File_Run_Click();
    // As placed (a window manager's frame comes on top when it is shown).
    frmViewer& viewer = frmViewer::instance();
    EXPECT_EQ(viewer.OverhangRight(), 0);
    EXPECT_GE(viewer.Left(), 0);
    if (Screen::Width() >= pageRight + viewer.Width() + 2000) EXPECT_EQ(viewer.Left(), pageRight);
    else EXPECT_LT(viewer.Left(), pageRight);
}

TEST_F(RunJukeBoxTest, MissingFileIsLoggedCountedAndReplaced) {
    // Log_Mode 1: a finished item's line still waits; it is written first, not lost.
    const QByteArray waiting = "Complete at:11:59:58 AM- DJ 6 > Song 60 - Band\r\n";
    struct Case {
        int logMode;
        bool logged;
    };
    for (const Case c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        SCOPED_TRACE(::testing::Message() << "Log_Mode " << c.logMode);
        auto list = plainSongs(50);
        list[0].onDisk = false;
        makeLibrary(list);
        state().Log_Mode = c.logMode;
        state().Log_Line = QString::fromUtf8(waiting.chopped(2));
        DJMain::instance().mnu_File_Run_Click();

        const SlotTable& t = state().Sl_Table;
        EXPECT_EQ(engineCalls, 7);
        EXPECT_EQ(t.Sl_Title[1], "Song 7 - Band");
        EXPECT_EQ(player(1).FileName(), songs[6].file);
        EXPECT_EQ(state().Ply_Ld, 1);
        const QByteArray missing = QByteArray("ERROR FILE NOT FOUND >> 12:00:00 PM  ") + songs[0].file.toUtf8() +
                                   QByteArray(" Song 1 - Band\r\n");
        if (c.logged) {
            EXPECT_EQ(logFile(), (c.logMode == 1 ? waiting : QByteArray()) + missing);
            EXPECT_EQ(state().Log_Mode, 0);
        } else {
            EXPECT_EQ(logFile(), "<missing>");
        }
        EXPECT_EQ(DJMain::instance().StatusBar1.Panels(7).Text(), " 1");
        // Fresh library and windows for the next case.
        resetAllForms();
        QFile::remove(state().DB_Path);
        QFile::remove(home.filePath("djl 6 15.log"));
        engineCalls = nextSong = 0;
    }
}

TEST_F(RunJukeBoxTest, StreamIsOpenedWithoutAFileTest) {
    auto list = plainSongs(50);
    list[0].onDisk = false;
    makeLibrary(list);
    songs[0].file = "http://radio.example/stream";
    SimMediaItem stream;
    stream.duration = 0;
    SimMediaPlayer::catalogue().add(songs[0].file, stream);
    DJMain::instance().mnu_File_Run_Click();
    EXPECT_EQ(engineCalls, 6);
    EXPECT_EQ(player(1).FileName(), "http://radio.example/stream");
    EXPECT_EQ(logFile(), "<missing>");
}

TEST_F(RunJukeBoxTest, TenMissingFilesGiveUpTheStartWithoutSwitchingTheTickOn) {
    auto list = plainSongs(50);
    for (auto& s : list) s.onDisk = false;
    makeLibrary(list);
    ScriptedDialogs boxes;  // no box waits for an answer
    DJMain::instance().mnu_File_Run_Click();
    boxes.verifyDone();

    EXPECT_EQ(engineCalls, 6 + 9);
    EXPECT_EQ(DJMain::instance().StatusBar1.Panels(7).Text(), " 10");
    const QList<QByteArray> lines = logFile().split('\n');
    ASSERT_EQ(lines.size(), 12);  // ten missing files, the give-up line, the end
    EXPECT_TRUE(lines[9].startsWith("ERROR FILE NOT FOUND >> "));
    EXPECT_EQ(lines[10], "ERROR PLAYERS STOPPED >> 12:00:00 PM  10 selections in a row not found\r");
    EXPECT_EQ(DJMain::instance().Caption(), PlayersStoppedMessage());
    EXPECT_EQ(state().Ld_Busy, 0);
    EXPECT_FALSE(frmLoding::instance().Visible());
    EXPECT_FALSE(frmViewer::instance().TimerViewer.Enabled());
    sched.runFor(3000);
    EXPECT_FALSE(frmViewer::isLoaded());
    for (const SimMediaCall& c : SimMediaPlayer::callLog())
        EXPECT_FALSE(c.call.startsWith("Open ")) << c.call.toStdString();
}

// A music folder that is gone at the start: the start is tried again each
// minute, each try logged, until the files are back; then play resumes and
// the caption no longer says the players were stopped.
TEST_F(RunJukeBoxTest, GivenUpStartIsTriedEachMinuteUntilTheFilesReturn) {
    makeLibrary(plainSongs(50));
    const QString music = home.filePath("music");
    ASSERT_TRUE(QDir().rename(music, music + ".away"));
    ScriptedDialogs boxes;
    const long long t0 = sched.nowMs();
    DJMain::instance().mnu_File_Run_Click();
    EXPECT_TRUE(DJMain::instance().RunRetry.Enabled());

    const auto count = [this](const char* start) {
        int n = 0;
        for (const QByteArray& line : logFile().split('\n')) n += line.startsWith(start) ? 1 : 0;
        return n;
    };
    sched.runFor(60'000 - 1);
    EXPECT_EQ(count("PLAYERS RESTARTED >> "), 0);
    sched.runFor(1);
    EXPECT_EQ(count("PLAYERS RESTARTED >> "), 1);
    EXPECT_EQ(count("ERROR PLAYERS STOPPED >> "), 2);
    EXPECT_EQ(count("ERROR FILE NOT FOUND >> "), 20);
    EXPECT_EQ(DJMain::instance().Caption(), PlayersStoppedMessage());

    // The files return during the second minute; the next try plays.
    sched.runFor(30'000);
    ASSERT_TRUE(QDir().rename(music + ".away", music));
    ASSERT_TRUE(sched.runUntil([this] { return player(1).PlayState() == media::kPlaying; }, 60'000));
    EXPECT_LE(sched.nowMs() - t0, 120'000 + 300 * 14);
    EXPECT_EQ(count("PLAYERS RESTARTED >> "), 2);
    EXPECT_EQ(count("ERROR PLAYERS STOPPED >> "), 2);
    EXPECT_NE(DJMain::instance().Caption(), PlayersStoppedMessage());
    EXPECT_FALSE(DJMain::instance().RunRetry.Enabled());
    boxes.verifyDone();
}

// The automatic start counts the library without moving the editor: a record
// the operator left there with a box that cannot be stored neither stops the
// start nor is written or left, and nobody is asked.
TEST_F(RunJukeBoxTest, TheAutomaticStartLeavesARecordBeingEditedAlone) {
    makeLibrary(plainSongs(50));
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.Show();
    ASSERT_TRUE(editor.Data1.Recordset().Move(1));
    editor.txtFields(2).setText("Song 2 (live)");
    editor.Text2.setText("1:2x");
    ScriptedDialogs boxes;  // no box
    DJMain::instance().RunRetry.fire();
    EXPECT_EQ(engineCalls, 6);
    EXPECT_FALSE(DJMain::instance().RunRetry.Enabled());
    EXPECT_EQ(editor.Data1.Recordset().AbsolutePosition(), 1);
    EXPECT_EQ(editor.txtFields(2).Text(), "Song 2 (live)");
    EXPECT_EQ(editor.Text2.Text(), "1:2x");
    Database db = Database::open(state().DB_Path);
    EXPECT_EQ(db.scalar("SELECT Title FROM Recordings1 WHERE RecID = 2")->toText(), "Song 2");
}

TEST_F(RunJukeBoxTest, GivingUpInsideTheTickTearsThePlayoutWindowDownOnlyAfterTheTick) {
    auto list = plainSongs(50);
    for (std::size_t i = 2; i < list.size(); ++i) list[i].onDisk = false;
    makeLibrary(list);
    DJMain::instance().mnu_File_Run_Click();
    sched.runFor(300);  // tick 1 opens player 2
    ASSERT_EQ(player(2).FileName(), songs[1].file);

    ScriptedDialogs boxes;                     // no box waits for an answer
    sched.runFor(50);                          // player 2 has opened
    frmViewer::instance().TimerViewer.fire();  // tick 2 finds player 3's files missing
    boxes.verifyDone();
    // The handler has returned and its window is still there; it goes with the next events.
    EXPECT_TRUE(frmViewer::isLoaded());
    EXPECT_FALSE(frmViewer::instance().TimerViewer.Enabled());
    EXPECT_EQ(state().Ld_Busy, 0);
    sched.settle();
    EXPECT_FALSE(frmViewer::isLoaded());
    EXPECT_EQ(player(1).PlayState(), media::kStopped);
    EXPECT_EQ(player(2).PlayState(), media::kStopped);
    sched.runFor(5000);
    EXPECT_FALSE(frmViewer::isLoaded());
    EXPECT_EQ(player(3).FileName(), QString());
}

TEST_F(RunJukeBoxTest, RemoteUseIsRefusedSilently) {
    makeLibrary(plainSongs(50));
    state().Run_Mode = 1;
    ScriptedDialogs boxes;  // any box fails the test
    DJMain::instance().mnu_File_Run_Click();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(engineCalls, 0);
    EXPECT_FALSE(frmViewer::isLoaded());
    EXPECT_EQ(state().Sl_Table.Sl_State[1], 0);
}

TEST_F(RunJukeBoxTest, SongWaitingBehindItsChartIntroTakesSlot1AndKeepsItsLead) {
    makeLibrary(plainSongs(50));
    SlotTable& t = state().Sl_Table;
    t.Sl_File[13] = songs[40].file;
    t.Sl_Title[13] = "Waiting - Band";
    t.Sl_MixOut[13] = 4;
    t.Sl_State[13] = 1;
    t.Sl_Done[13] = 0;
    t.Sl_Special[1] = 1;  // not copied: keeps what it held
    DJMain::instance().mnu_File_Run_Click();

    EXPECT_EQ(engineCalls, 5);
    EXPECT_EQ(t.Sl_Title[1], "Waiting - Band");
    EXPECT_EQ(t.Sl_MixOut[1], 4);
    EXPECT_EQ(t.Sl_Special[1], 1);
    EXPECT_EQ(t.Sl_State[13], 0);
    EXPECT_EQ(t.Sl_Title[2], "Song 1 - Band");
    EXPECT_EQ(t.Sl_MixOut[2], 1);
    EXPECT_FALSE(frmViewer::instance().Label1(21).Visible());
    EXPECT_EQ(frmLoding::instance().Label(1).Caption(), "DJ 1 - Waiting - Band");
}

TEST_F(RunJukeBoxTest, SecondRunAsksBeforeStoppingTheJukebox) {
    makeLibrary(plainSongs(50));
    DJMain::instance().mnu_File_Run_Click();
    sched.runFor(300 * 12);
    ASSERT_EQ(player(1).PlayState(), media::kPlaying);

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbCancel, "UNLOAD WARNING");
    DJMain::instance().mnu_File_Run_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].text, "This Will unload and STOP the Wave Players! Are You Sure you want to do this?");
    EXPECT_EQ(engineCalls, 6);
    EXPECT_EQ(player(1).PlayState(), media::kPlaying);
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());

    boxes.answerMsgBox(vbOK, "UNLOAD WARNING");
    DJMain::instance().mnu_File_Run_Click();
    boxes.verifyDone();
    EXPECT_EQ(engineCalls, 12);
    EXPECT_EQ(state().Sl_Table.Sl_Title[1], "Song 7 - Band");
    EXPECT_EQ(player(1).FileName(), songs[6].file);
    EXPECT_EQ(player(2).PlayState(), media::kStopped);
}

TEST_F(RunJukeBoxTest, SettingsThatMatchTheButtonsPressNone) {
    makeLibrary(plainSongs(50));
    state().Ply7_Mode = false;  // "M7" already
    DJMain::instance().mnu_File_Run_Click();
    frmViewer& viewer = frmViewer::instance();
    EXPECT_EQ(viewer.CmdSc.Caption(), "M7");
    EXPECT_EQ(viewer.VidButt.Caption(), "Video Off");
    EXPECT_EQ(viewer.CDButt.Caption(), "View CD");
    EXPECT_FALSE(QFile::exists(home.filePath("djbp.ini")));
}

// djbp.ini records the CD panel as shown and this machine has no drive: the
// operator's Run says so in one box, the automatic start only in the log;
// both play.
TEST_F(RunJukeBoxTest, ACdPanelWithoutADriveIsSaidOnceAtTheOperatorsStartAndNotAtTheAutomaticOne) {
    EnvGuard simulated{"SNV_SIMULATED_CD", "1"};
    SimCdDrive drive;
    drive.setDrivePresent(false);
    setSimCdDrive(&drive);
    makeLibrary(plainSongs(50));
    for (bool automatic : {false, true}) {
        SCOPED_TRACE(automatic ? "automatic start" : "the operator's Run");
        resetAllForms();
        Snv1State& st = state();
        st.CD_Shown = true;
        ScriptedDialogs boxes;  // any other box fails the test
        if (!automatic) boxes.answerMsgBox(vbOK, "no CD drive was found");
        if (automatic) {
            st.Run_Mode = 2;
            Request::instance().TimerMar_Timer();
        } else {
            DJMain::instance().mnu_File_Run_Click();
        }
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), automatic ? 0u : 1u);
        EXPECT_FALSE(st.CD_Shown);
        EXPECT_EQ(frmViewer::instance().CDButt.Caption(), "View CD");
        ASSERT_TRUE(sched.runUntil([this] { return player(1).PlayState() == media::kPlaying; }, 10'000));
    }
    setSimCdDrive(nullptr);
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// The selection engine itself chooses the first set from a music database.
TEST_F(RunJukeBoxTest, SelectionEngineFillsTheFirstSetFromTheLibrary) {
    QString error;
    ASSERT_TRUE(selection::fixtures::makeMusicDatabase(state().DB_Path, &error)) << error.toStdString();
    Database db = Database::open(state().DB_Path);
    QDir().mkpath(home.filePath("music"));
    for (int i = 1; i <= 60; ++i) {
        selection::SongRow row = selection::fixtures::playableSong(clock.now(), QStringLiteral("Tune %1").arg(i),
                                                                   QStringLiteral("Artist %1").arg(i));
        const QString file = home.filePath(QStringLiteral("music/tune%1.wav").arg(i));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SimMediaItem item;
        item.duration = 120;
        SimMediaPlayer::catalogue().add(file, item);
        row[song::LongTitle] = Value(file);
        ASSERT_GT(selection::fixtures::addSong(db, row), 0);
    }
    setAutoRun({});  // the program's engine

    DJMain::instance().mnu_File_Run_Click();

    const SlotTable& t = state().Sl_Table;
    QSet<QString> titles;
    for (int n = 1; n <= 6; ++n) {
        EXPECT_TRUE(t.Sl_Title[n].startsWith("Tune ")) << n << " " << t.Sl_Title[n].toStdString();
        EXPECT_TRUE(QFile::exists(t.Sl_File[n])) << n;
        EXPECT_EQ(t.Sl_MixOut[n], 1) << n;
        titles.insert(t.Sl_Title[n]);
    }
    EXPECT_EQ(titles.size(), 6);
    EXPECT_EQ(frmLoding::instance().Label(2).Caption(), "DJ 2 - " + t.Sl_Title[2]);
    sched.runFor(300 * 12);
    EXPECT_EQ(player(1).PlayState(), media::kPlaying);
    EXPECT_EQ(player(1).FileName(), t.Sl_File[1]);
    EXPECT_EQ(t.Sl_State[1], 3);
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

// An item whose start point lies past its end is skipped with a log line naming it.
TEST_F(RunJukeBoxTest, ItemStartingPastItsEndIsSkippedWithALogLine) {
    auto list = plainSongs(50);
    list[1].start = 100, list[1].end = 50;
    makeLibrary(list);
    DJMain::instance().mnu_File_Run_Click();
    ASSERT_TRUE(sched.runUntil([this] { return player(1).PlayState() == media::kPlaying; }, 300 * 12));
    EXPECT_EQ(logFile().toStdString(), (QByteArray("ERROR START PAST END >> 12:00:03 PM  ") + songs[1].file.toUtf8() +
                                        QByteArray(" Song 2 - Band\r\n"))
                                           .toStdString());
    // Player 2 stops as it starts; player 3 follows within a tick or two.
    ASSERT_TRUE(sched.runUntil([this] { return player(2).PlayState() == media::kPlaying; }, 200'000) ||
                player(3).PlayState() == media::kPlaying);
    const long long twoStarted = sched.nowMs();
    ASSERT_TRUE(sched.runUntil([this] { return player(3).PlayState() == media::kPlaying; }, 2'000));
    EXPECT_LE(sched.nowMs() - twoStarted, 600);
}

// Items that never open do not hold the load cycle for good: when no item of
// the set has opened by its end, the cycle waits 30 s for a first one, then
// each slot whose item is still opening gets another, named in the log.
TEST_F(RunJukeBoxTest, ItemsThatNeverOpenAreReplacedAfterAWhileWhenNoneOfTheSetIsReady) {
    makeLibrary(plainSongs(50));
    SimMediaItem slow;
    slow.openLatencyMs = 3'600'000;
    for (int i = 0; i < 6; ++i) SimMediaPlayer::catalogue().add(songs[static_cast<std::size_t>(i)].file, slow);
    const long long t0 = sched.nowMs();
    DJMain::instance().mnu_File_Run_Click();

    // Opened one per tick; the end of the cycle (tick 11) finds none ready
    // and waits a tick at a time.
    const long long giveUp = t0 + 300 * (10 + frmViewer::kOpenTicks);
    sched.runFor(giveUp - t0 - 10);
    EXPECT_EQ(player(3).FileName(), songs[2].file);
    EXPECT_EQ(state().Ld_Busy, 1);
    sched.runFor(10);  // the tick that gives up on them
    const SlotTable& t = state().Sl_Table;
    for (int n = 1; n <= 6; ++n) {
        EXPECT_EQ(t.Sl_Title[n], slotTitle(songs[static_cast<std::size_t>(n + 5)])) << n;
        EXPECT_EQ(callTime(n, "Open " + songs[static_cast<std::size_t>(n + 5)].file), giveUp) << n;
    }
    EXPECT_EQ(logFile().count("ERROR FILE TOO SLOW TO OPEN >> 12:00:3"), 6) << logFile().toStdString();
    EXPECT_TRUE(sched.runUntil([this] { return player(1).PlayState() == media::kPlaying; }, 300 * 2));
}

// An item its player cannot play (a damaged file, a text file named .mp3):
// the player's error marks the slot failed at once, the log names the file,
// the next tick takes another item, and no box opens.
TEST_F(RunJukeBoxTest, UnplayableItemIsLoggedAndReplacedOnTheNextTick) {
    makeLibrary(plainSongs(50));
    SimMediaItem broken;
    broken.failsToOpen = true;
    broken.errorText = "Cannot play this file.";
    SimMediaPlayer::catalogue().add(songs[2].file, broken);
    ScriptedDialogs boxes;
    const long long t0 = sched.nowMs();
    DJMain::instance().mnu_File_Run_Click();

    // Tick 2 opens player 3, its error comes 50 ms later, tick 3 replaces it
    // and opens player 4.
    sched.runFor(300 * 3);
    const SlotTable& t = state().Sl_Table;
    EXPECT_EQ(t.Sl_Title[3], "Song 7 - Band");
    EXPECT_EQ(player(3).FileName(), songs[6].file);
    EXPECT_EQ(logFile().toStdString(), (QByteArray("ERROR FILE CANNOT BE PLAYED >> 12:00:01 PM  ") +
                                        songs[2].file.toUtf8() + QByteArray(" Song 3 - Band\r\n"))
                                           .toStdString());
    EXPECT_TRUE(sched.runUntil([this] { return player(1).PlayState() == media::kPlaying; }, 300 * 12));
    EXPECT_EQ(callTime(4, "Open "), t0 + 300 * 3);
    boxes.verifyDone();
}

}  // namespace
}  // namespace snv::testing

namespace snv::testing {
namespace {

TEST_F(RunJukeBoxTest, ItemPathInTheProgramsFormOpensWhereItLiesHere) {
    makeLibrary(plainSongs(50));
    const QString native = songs[0].file;
    songs[0].file = "C:\\KTRVSNV\\music\\song1.mp3";  // the install folder, any case
    DJMain::instance().mnu_File_Run_Click();
    EXPECT_EQ(engineCalls, 6);
    EXPECT_EQ(state().Sl_Table.Sl_File[1], songs[0].file);
    EXPECT_EQ(player(1).FileName(), native);
    EXPECT_EQ(logFile(), "<missing>");
}

}  // namespace
}  // namespace snv::testing
