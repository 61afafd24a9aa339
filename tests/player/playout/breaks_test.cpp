// Scheduled breaks on virtual time: an order in djsm.ini is taken by the
// tick's poll, starts the break at its start time with the request page's
// Break, pauses the chain at the marked player, and ends it with Resume;
// restart and reboot orders end the program a few seconds into the break.
#include "player/playout/breaks.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "platform/cd_sim.h"
#include "platform/color.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/playout/form1.h"
#include "player/playout/next_set.h"
#include "player/settings/bp_ini.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/settings/setup_schema.h"
#include "player/settings/snviis_ini.h"
#include "shared/break_order.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/test_services.h"
#include "tests/support/text_lines.h"

namespace snv::testing {
namespace {

class BreakTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        makeLibrary(plainSongs(12));  // 180 s each
        state().Log_Mode = 2;
        setSimCdDrive(&drive);
        ASSERT_TRUE(CreateSetupDatabase(home.filePath("Setup.mdb")));  // the CD button reaches the setup window
        frmViewer::instance().Show();
        Request::instance();  // loaded at start-up
    }
    void TearDown() override {
        JukeboxTest::TearDown();
        setSimCdDrive(nullptr);
    }

    // A station started again for one case of a table: no windows, start
    // values, this folder's library, logging off, normal use, the playout
    // window and the request page loaded.
    void freshStation() {
        resetAllForms();
        resetState();
        Snv1State& st = state();
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
        st.Log_Mode = 2;
        st.Run_Mode = 0;
        viewer().Show();
        Request::instance();
        QFile::remove(MapPath(HeldBreakPath()));
    }

    static frmViewer& viewer() { return frmViewer::instance(); }
    static Timer& tick() { return viewer().TimerViewer; }
    static Request& page() { return Request::instance(); }

    // Slot n holds song i, opened in its player as the load cycle leaves it.
    void openSlot(int n, int song) {
        state().Sl_Table.Sl_End[n] = -1;
        state().Sl_Table.Sl_MixOut[n] = 2;
        JukeboxTest::openSlot(n, song);
    }

    // A stand-in for the playout tick: the break steps where the tick calls
    // them, then a mix-out scan of the player on air (a break holds it back
    // unless the order's set-end switch is on; the player to pause at starts
    // muted) and the background fill at once after each start.
    void installTick() {
        tick().setHandler([] {
            Snv1State& st = state();
            if (Brk_TimeStep()) return;
            if (Brk_PauseStep()) return;
            tick().setEnabled(false);
            const int n = st.Ply_Now;
            MediaPlayer& p = Ply_Objs(n);
            const double end = p.SelectionEnd() > 0 ? p.SelectionEnd() : p.Duration();
            if (n < 6 && p.PlayState() == media::kPlaying && end - p.CurrentPosition() <= st.Sl_Table.Sl_MixOut[n] &&
                (st.Brk_Phase != 2 || st.Sm_SetEnd)) {
                st.Ply_Now = n + 1;
                MediaPlayer& next = Ply_Objs(st.Ply_Now);
                next.setMute(false);
                next.play();
                if (st.Ply_Pause == st.Ply_Now) next.setMute(true);
                st.Ply_Ld = st.Ply_Now + 6;
                st.Ld_Pend = 1;
            }
            if (st.Ld_Pend == 1) Load_Up();
            tick().setEnabled(true);
        });
    }

    // Player 1 of a set of three plays from `at` (time of day) on, the tick
    // runs; slot 2 starts at 4 s.
    void playSet(double at) {
        for (int n = 1; n <= 3; ++n) openSlot(n, n - 1);
        clock.set(DatePart(clock.now()) + at);
        state().Sl_Table.Sl_Start[2] = 4;
        state().Ply_Now = 1;
        installTick();
        Ply_Objs(1).play();
        startMs_ = clock.monotonicMs();
        tick().setEnabled(true);
    }
    // The order of a break today from `start` to `end` (times of day).
    BreakOrder order(double start, double end) const {
        BreakOrder o;
        o.Sm_BrkStart = start;
        o.Sm_BrkEnd = end;
        o.Sm_BrkDate = DatePart(clock.now());
        o.Sm_BlkSongs = 2;
        return o;
    }
    // Seconds since player 1 started.
    double elapsed() const { return static_cast<double>(clock.monotonicMs() - startMs_) / 1000.0; }
    bool runUntil(const std::function<bool()>& done, double maxSeconds) {
        return sched.runUntil(done, static_cast<long long>(maxSeconds * 1000));
    }
    QByteArray homeFile(const QString& name) const {
        QFile f(home.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static double at(int h, int m, double s) { return TimeSerial(h, m, 0) + s / 86400.0; }

    SimCdDrive drive;
    EnvGuard simulatedCd{"SNV_SIMULATED_CD", "1"};
    long long startMs_ = 0;
};

// Moments are checked to the tick: the first tick after a moment comes
// within 300 ms of it.
#define EXPECT_WITHIN_A_TICK_AFTER(seconds, moment) \
    do {                                            \
        EXPECT_GT((seconds), (moment)-0.001);       \
        EXPECT_LT((seconds), (moment) + 0.301);     \
    } while (0)

TEST_F(BreakTest, OrderArmsStartsWithBreakPausesAtTheMarkedPlayerAndEndsWithResume) {
    Snv1State& st = state();
    playSet(at(12, 0, 0));
    BreakOrder o = order(at(12, 1, 0), at(12, 5, 0));
    o.Sm_SetEnd = true;  // player 1 mixes into player 2, which then pauses
    ASSERT_TRUE(WriteBreakOrder(o));

    // The first tick takes the order and deletes the file.
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 1; }, 60));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 0.0);
    EXPECT_FALSE(QFile::exists(MapPath(BreakOrderPath())));
    EXPECT_EQ(page().Command7.Caption(), "Break");

    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 60));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 60.0);
    EXPECT_EQ(page().Command7.Caption(), "Resume");
    EXPECT_EQ(st.Ply_Pause, 2);
    EXPECT_EQ(Ply_Objs(1).PlayState(), media::kPlaying) << "no fade: the item on air plays on";

    // At player 1's mix point (178 s) player 2 starts muted; the next tick
    // pauses it at its start point, unmuted. The tick stays on for the break.
    ASSERT_TRUE(runUntil([&] { return Ply_Objs(2).PlayState() == media::kPaused; }, 130));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 178.3);
    EXPECT_DOUBLE_EQ(Ply_Objs(2).CurrentPosition(), 4);
    EXPECT_FALSE(Ply_Objs(2).Mute());
    EXPECT_TRUE(tick().Enabled());
    // Requests are held while the break runs (the fill after the start).
    EXPECT_EQ(st.Req_Hold, 1);
    EXPECT_EQ(page().Command8.BackColor(), Request::kYellow);

    // Ended by the tick more than a second after 12:05:00, with Resume.
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 0; }, 130));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 301.0);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    EXPECT_NEAR(Ply_Objs(2).CurrentPosition(), 4, 0.01) << "plays on from its start point";
    EXPECT_EQ(page().Command7.Caption(), "Break");
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_EQ(st.Sm_Loaded, 0) << "the next order may be read";
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_EQ(page().Command8.BackColor(), vbButtonFace);
    EXPECT_EQ(Ply_Objs(3).PlayState(), media::kStopped);
}

// The order of the next break waits unopened while a break is held. At
// that break's end, a next break starting there (or within two ticks) is
// taken and carries over: the break goes on under the new order's settings
// and end, Resume is not pressed, nothing is started or faded; Resume comes
// at the end of the last. A break starting later is taken at Resume and
// starts at its own time, the chain playing in between.
TEST_F(BreakTest, AtABreaksEndTheNextStartingThereCarriesOverAndALaterOneIsTakenAtResume) {
    const struct {
        const char* name;
        double nextStart;  // seconds after 12:00
        bool carried;
    } cases[] = {
        {"where the first ends", 120, true},
        {"a second after", 121, true},
        {"five seconds after", 125, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStation();
        SimMediaPlayer::clearCallLog();
        Snv1State& st = state();
        playSet(at(12, 0, 0));
        ASSERT_TRUE(WriteBreakOrder(order(at(12, 1, 0), at(12, 2, 0))));
        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 70));
        BreakOrder next = order(at(12, 0, c.nextStart), at(12, 4, 0));
        next.Sm_Fade = true;
        next.Sm_BlkPty = true;
        next.Sm_BlkSongs = 5;
        ASSERT_TRUE(WriteBreakOrder(next));
        const double firstStart = st.Sm_BrkStartAt;
        const std::size_t callsBefore = SimMediaPlayer::callLog().size();
        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase != 2 || st.Sm_BrkStartAt != firstStart; }, 70));
        EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 121.0);
        EXPECT_FALSE(QFile::exists(MapPath(BreakOrderPath())));
        EXPECT_NEAR(st.Sm_BrkStart, next.Sm_BrkStart, 1e-9);
        if (c.carried) {
            EXPECT_EQ(st.Brk_Phase, 2);
            EXPECT_EQ(page().Command7.Caption(), "Resume") << "Resume not pressed";
            EXPECT_EQ(st.Ply_Pause, 2);
            EXPECT_EQ(st.Blk_Songs, 5);
            EXPECT_TRUE(st.TwoFor_On);
            EXPECT_FALSE(st.Sl_Table.Sl_FadeOut[1]) << "nothing faded";
            EXPECT_EQ(Ply_Objs(1).PlayState(), media::kPlaying) << "the song on air plays on";
            QStringList calls;
            for (std::size_t i = callsBefore; i < SimMediaPlayer::callLog().size(); ++i)
                calls << SimMediaPlayer::callLog()[i].call;
            EXPECT_TRUE(calls.filter("play").isEmpty()) << calls.join(", ").toStdString();
            // The last break's end: Resume.
            ASSERT_TRUE(runUntil([&] { return st.Brk_Phase != 2; }, 130));
            EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 241.0);
            EXPECT_EQ(page().Command7.Caption(), "Break");
        } else {
            EXPECT_EQ(st.Brk_Phase, 1) << "taken at Resume";
            EXPECT_EQ(page().Command7.Caption(), "Break");
            ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 10));
            EXPECT_WITHIN_A_TICK_AFTER(elapsed(), c.nextStart);
        }
        EXPECT_EQ(st.Sm_Loaded, c.carried ? 0 : 1);
    }
}

// An order is taken on the tick it comes, whenever that is: not only at a
// poll every 45 s counted from the jukebox's start or the last break's
// start. One that comes ahead of its break starts it at its time; one that
// comes after its break's start (its end not yet come) starts it at once,
// and the log says how late and when the order came.
TEST_F(BreakTest, AnOrderIsTakenOnTheTickItComes) {
    const struct {
        const char* name;
        double firstStart, firstEnd;  // a break before, seconds after 12:00 (none when equal)
        double writtenAt;             // the order is written so many seconds after 12:00
        double start, end;            // for a break from and to so many seconds after 12:00
        bool late;                    // it starts within a tick of the order, else of its start
    } cases[] = {
        {"ahead of its start", 0, 0, 50, 70, 120, false},
        {"after its start", 0, 0, 50, 40, 120, true},
        {"after the break before has ended", 20, 30, 40, 35, 120, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStation();
        Snv1State& st = state();
        playSet(at(12, 0, 0));
        if (c.firstEnd > c.firstStart) {
            ASSERT_TRUE(WriteBreakOrder(order(at(12, 0, c.firstStart), at(12, 0, c.firstEnd))));
            ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 30));
            ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 0; }, 30));
        }
        ASSERT_TRUE(runUntil([&] { return elapsed() >= c.writtenAt; }, 60));
        SkipLog log;
        ASSERT_TRUE(WriteBreakOrder(order(at(12, 0, c.start), at(12, 0, c.end))));
        const double written = elapsed();
        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 1 || st.Brk_Phase == 2; }, 60));
        EXPECT_WITHIN_A_TICK_AFTER(elapsed(), written);
        const double takenAt = clock.now();
        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 60));
        EXPECT_WITHIN_A_TICK_AFTER(elapsed(), c.late ? written : c.start);
        EXPECT_EQ(page().Command7.Caption(), "Resume");
        const QStringList late = log.entries().filter(" late");
        if (c.late) {
            ASSERT_EQ(late.size(), 1) << log.entries().join('\n').toStdString();
            EXPECT_TRUE(late[0].contains(QStringLiteral("starts %1.").arg(static_cast<int>(c.writtenAt - c.start))))
                << late[0].toStdString();
            EXPECT_TRUE(late[0].endsWith("its order came at " + CDateText(takenAt))) << late[0].toStdString();
        } else {
            EXPECT_TRUE(late.isEmpty()) << late.join('\n').toStdString();
        }
    }
}

// The held-break file that cannot be read is said once, though it is
// looked at on every tick; a change of its fault is said again. A folder in
// its place, which cannot be removed, read or written, is said to be there
// (not to be let go), once, and a break held and ended meanwhile adds
// nothing of it. A file that cannot be read is let go. Orders are still
// taken.
TEST_F(BreakTest, AnUnreadableHeldBreakFileIsSaidOnceUntilItChanges) {
    Snv1State& st = state();
    const QString held = MapPath(HeldBreakPath());
    ASSERT_TRUE(QDir().mkpath(held));
    SkipLog log;
    playSet(at(12, 0, 0));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 1, 0), at(12, 1, 30))));
    const auto said = [&] { return log.entries().filter("the held break").size(); };
    sched.runFor(180000);
    EXPECT_EQ(said(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("a folder is in its place").size(), 1) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("let go").size(), 0) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("held-break file").size(), 0) << log.entries().join('\n').toStdString();
    EXPECT_EQ(st.Brk_Phase, 0) << "the break ran and ended";

    // Another fault: a file cut short, let go (removed) and said.
    ASSERT_TRUE(QDir(held).removeRecursively());
    ASSERT_TRUE(WriteBytes(held, "[SysBoot]\r\nFalse\r\n"));
    sched.runFor(1000);
    EXPECT_EQ(said(), 2) << log.entries().join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(held));

    // The folder again, once more said once; an order is still taken.
    ASSERT_TRUE(QDir().mkpath(held));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 5, 0), at(12, 6, 0))));
    sched.runFor(60000);
    EXPECT_EQ(said(), 3) << log.entries().join('\n').toStdString();
    EXPECT_EQ(st.Brk_Phase, 1);
    EXPECT_DOUBLE_EQ(st.Sm_BrkStart, at(12, 5, 0));
    ASSERT_TRUE(QDir(held).removeRecursively());
}

// An armed break whose end comes while the tick is held (the operator's
// pause) is dropped with a log line when the tick runs again, never a Break
// and Resume of no length; the order waiting behind it is taken.
TEST_F(BreakTest, AnArmedBreakWhoseEndPassedWhileTheTickWasHeldIsDropped) {
    Snv1State& st = state();
    playSet(at(12, 0, 0));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 1, 0), at(12, 2, 0))));
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 1; }, 50));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 5, 0), at(12, 6, 0))));
    tick().setEnabled(false);
    sched.runFor(150000);  // 12:03:15
    SkipLog log;
    tick().setEnabled(true);
    sched.runFor(1000);
    EXPECT_EQ(log.entries().filter("reached its end before it could start; it is dropped").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_EQ(page().Command7.Caption(), "Break") << "no Break was pressed";
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_EQ(st.Brk_Phase, 1) << "the waiting order is armed";
    EXPECT_DOUBLE_EQ(st.Sm_BrkStart, at(12, 5, 0));
}

// The operator's Break and Resume while a scheduled break is held but not
// started leave it held as it was (its end too), the order of the next
// waiting behind it, and it starts at its time.
TEST_F(BreakTest, TheOperatorsResumeLeavesAHeldBreakThatHasNotStartedHeld) {
    Snv1State& st = state();
    playSet(at(12, 0, 0));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 5, 0), at(12, 6, 0))));
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 1; }, 50));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 10, 0), at(12, 11, 0))));
    const double endAt = st.Sm_BrkEndAt;
    page().Command7_Click();
    ASSERT_EQ(page().Command7.Caption(), "Resume");
    SkipLog log;
    page().Command7_Click();
    EXPECT_EQ(page().Command7.Caption(), "Break");
    EXPECT_EQ(st.Ply_Pause, 0);
    EXPECT_EQ(st.Brk_Phase, 1);
    EXPECT_EQ(st.Sm_Loaded, 1);
    EXPECT_EQ(st.Sm_BrkEndAt, endAt);
    EXPECT_TRUE(QFile::exists(MapPath(HeldBreakPath())));
    EXPECT_TRUE(QFile::exists(MapPath(BreakOrderPath()))) << "the next order waits";
    EXPECT_TRUE(log.entries().isEmpty()) << log.entries().join('\n').toStdString();
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 300));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 300.0);
}

TEST_F(BreakTest, WithoutSetEndTheItemOnAirPlaysOutAndResumeStartsTheNextPlayer) {
    Snv1State& st = state();
    playSet(at(12, 0, 0));
    ASSERT_TRUE(WriteBreakOrder(order(at(12, 1, 0), at(12, 5, 0))));

    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 70));
    ASSERT_TRUE(runUntil([&] { return elapsed() > 300; }, 300));
    EXPECT_EQ(Ply_Objs(1).PlayState(), media::kStopped);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kStopped) << "the chain holds during the break";
    EXPECT_EQ(st.Ply_Now, 1);

    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 0; }, 5));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 301.0);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    EXPECT_EQ(st.Req_Hold, 0);
}

TEST_F(BreakTest, FadeSetEndCdPanelAndBlockPartyAtTheStart) {
    Snv1State& st = state();
    playSet(at(12, 0, 0));
    BreakOrder o = order(at(12, 1, 0), at(12, 5, 0));
    o.Sm_Fade = true;
    o.Sm_SetEnd = true;
    o.Sm_CD = true;
    o.Sm_BlkPty = true;
    o.Sm_BlkSongs = 3;
    ASSERT_TRUE(WriteBreakOrder(o));

    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 70));
    // Faded and skipped without a question: ten more seconds, mixing at once.
    EXPECT_NEAR(Ply_Objs(1).SelectionEnd(), 70, 0.5);
    EXPECT_TRUE(st.Sl_Table.Sl_FadeOut[1]);
    // The CD panel is shown.
    EXPECT_TRUE(st.CD_Shown);
    EXPECT_TRUE(Form1::isLoaded() && Form1::instance().Visible());
    EXPECT_EQ(viewer().CDButt.Caption(), "Hide CD");
    // The block-party values are in use and saved.
    EXPECT_TRUE(st.TwoFor_On);
    EXPECT_EQ(st.Blk_Songs, 3);
    const QList<QByteArray> bp = homeFile("djbp.ini").split('\n');
    ASSERT_GE(bp.size(), 3);
    EXPECT_EQ(bp[0].trimmed(), "1");
    EXPECT_EQ(bp[2].trimmed(), "3");

    // The pause comes at the player after the skipped one, right away.
    ASSERT_TRUE(runUntil([&] { return Ply_Objs(2).PlayState() == media::kPaused; }, 2));
    EXPECT_DOUBLE_EQ(Ply_Objs(2).CurrentPosition(), 4);
    ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 0; }, 250));
    EXPECT_WITHIN_A_TICK_AFTER(elapsed(), 301.0);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
}

TEST_F(BreakTest, CdSwitchShowsOrClosesThePanelOnlyWhenItDiffers) {
    const struct {
        const char* name;
        bool smCd, shownBefore, shownAfter;
    } cases[] = {
        {"on, hidden: shown", true, false, true},
        {"on, shown: stays", true, true, true},
        {"off, shown: closed", false, true, false},
        {"off, hidden: nothing", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStation();
        Snv1State& st = state();
        if (c.shownBefore) viewer().CDButt_Click();
        ASSERT_EQ(st.CD_Shown, c.shownBefore);
        // An order held since a second before now, ending in ten minutes.
        st.Sm_CD = c.smCd;
        st.Sm_BrkStartAt = clock.now() - 1.0 / 86400;
        st.Sm_BrkEndAt = clock.now() + 600.0 / 86400;
        st.Sm_Loaded = 1;
        st.Brk_Phase = 1;

        EXPECT_FALSE(Brk_TimeStep());
        EXPECT_EQ(st.Brk_Phase, 2);
        EXPECT_EQ(st.CD_Shown, c.shownAfter);
        EXPECT_EQ(Form1::isLoaded() && Form1::instance().Visible(), c.shownAfter);
    }
}

TEST_F(BreakTest, RestartOrRebootEndsTheProgramOnTheTenthTickEvenWhenTheChainPausedFirst) {
    const struct {
        const char* name;
        bool boot, restart, intakeShown, pausesEarly;
    } cases[] = {
        {"restart, chain paused on the third tick, intake window shown", false, true, true, true},
        {"reboot, chain playing", true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(MapPath(SnviisIniPath()));
        freshStation();
        Snv1State& st = state();
        if (c.intakeShown) Mailfrm::instance().Show();
        TestProgramEnd ended;

        playSet(at(12, 0, 0));
        // With the set-end switch the chain reaches the player to pause at:
        // player 1's mix point is half a second into the break.
        if (c.pausesEarly) st.Sl_Table.Sl_MixOut[1] = 119.5;
        BreakOrder o = order(at(12, 1, 0), at(12, 5, 0));
        o.Sm_Boot = c.boot;
        o.Sm_Restart = c.restart;
        o.Sm_SetEnd = true;
        ASSERT_TRUE(WriteBreakOrder(o));

        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 70));
        const double startedAt = elapsed();
        ASSERT_TRUE(runUntil([&] { return ended.calls > 0; }, 10));
        // The tenth tick counting the start tick: nine ticks later.
        EXPECT_NEAR(elapsed() - startedAt, 2.7, 0.01);
        if (c.pausesEarly) {
            EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPaused);
        }
        EXPECT_EQ(QFile::exists(MapPath(SnviisIniPath())), c.intakeShown);
        // Once only, though the test's timers run on.
        sched.runFor(3000);
        EXPECT_EQ(ended.calls, 1);
    }
}

TEST_F(BreakTest, BreaksOverMidnightAndTo235959EndAtTheirEnd) {
    const struct {
        const char* name;
        double startOfDay;  // when the set starts playing
        double brkStart, brkEnd;
        bool useEndDate;
        int endDay;        // days after the start day of the date line
        double endsAfter;  // seconds after the start day's midnight
    } cases[] = {
        {"23:00 to 01:00, written on the start day", at(22, 59, 0), at(23, 0, 0), at(1, 0, 0), false, 0, 86400 + 3601},
        {"23:00 to 01:00, end date the next day", at(22, 59, 0), at(23, 0, 0), at(1, 0, 0), true, 1, 86400 + 3601},
        {"23:50 to 23:59:59", at(23, 49, 0), at(23, 50, 0), at(23, 59, 59), false, 0, 86400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshStation();
        Snv1State& st = state();

        playSet(c.startOfDay);
        const double day = DatePart(clock.now());
        BreakOrder o = order(c.brkStart, c.brkEnd);
        o.UseEndDate = c.useEndDate;
        o.Sm_BrkDate = day + c.endDay;
        ASSERT_TRUE(WriteBreakOrder(o));

        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 2; }, 120));
        ASSERT_TRUE(runUntil([&] { return st.Brk_Phase == 0; }, 2.5 * 3600));
        EXPECT_WITHIN_A_TICK_AFTER((clock.now() - day) * 86400.0, c.endsAfter);
        EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    }
}

// ---- The pause point by itself

// The tick runs on while the chain is held, whoever holds it, so that a
// break starts and ends at its times meanwhile.
TEST_F(BreakTest, PausePointPausesUnmutesRewindsAndLeavesTheTickOn) {
    const struct {
        const char* name;
        int brkPhase, pressed;
        double position;  // where player 2 stands when the tick reaches it
        bool seeks;
    } cases[] = {
        {"the operator's hold", 0, kBreakOperator, 1.5, true},
        {"scheduled break", 2, kBreakScheduled, 1.5, true},
        {"already at its start point", 0, kBreakOperator, 4, false},
        {"armed, not started yet", 1, kBreakOperator, 1.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        resetState();
        Snv1State& st = state();
        st.Log_Mode = 2;
        viewer().Show();
        openSlot(2, 1);
        st.Sl_Table.Sl_Start[2] = 4;
        MediaPlayer& p = Ply_Objs(2);
        p.setCurrentPosition(c.position);
        p.setMute(true);
        p.play();
        st.Ply_Now = 2;
        st.Ply_Pause = 2;
        st.Brk_Phase = c.brkPhase;
        st.Brk_Pressed = c.pressed;
        tick().setEnabled(true);
        SimMediaPlayer::clearCallLog();

        EXPECT_TRUE(Brk_PauseStep());
        EXPECT_EQ(p.PlayState(), media::kPaused);
        EXPECT_FALSE(p.Mute());
        EXPECT_DOUBLE_EQ(p.CurrentPosition(), 4);
        EXPECT_EQ(player(2).calls().contains("CurrentPosition=4"), c.seeks);
        EXPECT_TRUE(tick().Enabled());

        // Held on the following ticks without sending anything again.
        SimMediaPlayer::clearCallLog();
        sched.runFor(300);
        EXPECT_TRUE(Brk_PauseStep());
        EXPECT_EQ(p.PlayState(), media::kPaused);
        EXPECT_TRUE(player(2).calls().filter(QRegularExpression("^(pause|Mute|CurrentPosition=)")).isEmpty());

        // Not the player to pause at: the tick goes on.
        st.Ply_Pause = 3;
        EXPECT_FALSE(Brk_PauseStep());
        st.Ply_Pause = 0;
        EXPECT_FALSE(Brk_PauseStep());
    }
}

}  // namespace
}  // namespace snv::testing
