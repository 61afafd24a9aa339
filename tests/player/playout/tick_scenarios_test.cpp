// Scheduled breaks, the seventh player and the operator's Pause through the
// real playout tick: "Run Juke Box" switches TimerViewer on under the virtual
// scheduler, the simulated players play the fixture library, and the tick
// itself polls djsm.ini, starts and ends the break, hands over to player 7
// and changes sets.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <QRegularExpression>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/library/demo_library.h"
#include "player/playout/breaks.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/mp_fm.h"
#include "player/playout/seventh_player.h"
#include "player/playout/video_window.h"
#include "player/startup/dj_main.h"
#include "player/requests/request.h"
#include "shared/break_order.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv::testing {
namespace {

constexpr long long kTickMs = 300;

class TickScenarioTest : public JukeboxTest {
protected:
    // One item as it played.
    struct Play {
        int player = 0;
        int set = 0;
        long long startMs = 0, endMs = -1;
        double lead = 0;  // Sl_MixOut of its slot when it started
        QString title;    // its slot's title when it started
    };

    void SetUp() override {
        JukeboxTest::SetUp();
        Request::instance();  // loaded at start-up; its Break / Resume and Hold are pressed by the break
    }
    void TearDown() override {
        setPly7FaderStep({});
        JukeboxTest::TearDown();
    }

    static frmViewer& viewer() { return frmViewer::instance(); }
    static Timer& tick() { return viewer().TimerViewer; }
    static Request& page() { return Request::instance(); }

    // Songs of `seconds` each.
    void library(int count, double seconds, double mixOut = 0) {
        auto list = plainSongs(count);
        for (FixtureSong& s : list) s.duration = seconds, s.mixOut = mixOut;
        makeLibrary(list);
    }
    void startJukebox() {
        t0 = sched.nowMs();
        DJMain::instance().mnu_File_Run_Click();
        observe();
    }

    // Notes which players (1..7) started and stopped at this moment.
    void observe() {
        const long long now = sched.nowMs();
        for (int n = 1; n <= 7; ++n) {
            const bool playing = Ply_Objs(n).PlayState() == media::kPlaying;
            if (playing && !wasPlaying[n]) {
                if (n == 1) ++sets;
                current[n] = static_cast<int>(plays.size());
                const SlotTable& t = state().Sl_Table;
                plays.push_back(Play{n, sets, now, -1, n <= 6 ? t.Sl_MixOut[n] : 0, t.Sl_Title[PlayerSlot(n)]});
            }
            if (!playing && wasPlaying[n]) plays[static_cast<std::size_t>(current[n])].endMs = now;
            wasPlaying[n] = playing;
        }
    }
    bool run(long long ms, const std::function<bool()>& until = {}) {
        return sched.runUntil(
            [&] {
                observe();
                return until && until();
            },
            ms);
    }
    // Today at h:m:s.
    double today(int h, int m, int s) const { return DatePart(clock.now()) + TimeSerial(h, m, s); }
    BreakOrder order(double start, double end) const {
        BreakOrder o;
        o.Sm_BrkStart = start;
        o.Sm_BrkEnd = end;
        o.Sm_BrkDate = DatePart(clock.now());
        return o;
    }
    void endsTheProgramThreeSecondsIntoTheBreak(bool boot, bool pausesFirst);
    void seventhItemsBetweenSets(bool s7, double mixOut);

    // The daily log's "Complete at:" lines, in order, as "DJ <player> > <title>".
    QStringList completedLines() const {
        static const QRegularExpression line(QStringLiteral("^Complete at:.*- DJ ?(\\d) > (.*)$"));
        QStringList out;
        for (const QString& text : QString::fromUtf8(logFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QRegularExpressionMatch m = line.match(text);
            if (m.hasMatch()) out << QStringLiteral("DJ %1 > %2").arg(m.captured(1), m.captured(2));
        }
        return out;
    }

    // A station of its own for one case of a table, at `hour`:00 today, with
    // its own music database and no held break.
    // A station of its own playing three-minute songs that holds a minute's
    // break with Fade Out from breakAt seconds after the run.
    void jukeboxWithAFadingBreak(int hour, int breakAt) {
        stationOfItsOwn(hour);
        library(60, 180);
        startJukebox();
        const double start = today(hour, 0, breakAt);
        BreakOrder o = order(start, start + 60 / kDaySeconds);
        o.Sm_Fade = true;
        EXPECT_TRUE(WriteBreakOrder(o));
        EXPECT_TRUE(run(1'000, [&] { return state().Brk_Phase == 1; }));
    }
    void stationOfItsOwn(int hour) {
        resetAllForms();
        resetState();
        clock.set(DatePart(clock.now()) + TimeSerial(hour, 0, 0));
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.Log_Mode = 2;
        st.DB_Path = home.filePath(QStringLiteral("dj%1.mdb").arg(hour));
        QFile::remove(MapPath(HeldBreakPath()));
        SimMediaPlayer::catalogue().clear();
        plays.clear();
        sets = 0;
        std::fill(std::begin(wasPlaying), std::end(wasPlaying), false);
        nextSong = 0;
        Request::instance();
    }

    // Milliseconds of virtual time since the run.
    long long sinceRun() const { return sched.nowMs() - t0; }

    std::vector<Play> plays;
    int sets = 0;
    bool wasPlaying[8] = {};
    int current[8] = {};
    long long t0 = 0;
};

TEST_F(TickScenarioTest, OrderIsTakenAtTheNextTickBreaksAtItsStartPausesAtTheMarkedPlayerAndResumesAfterItsEnd) {
    Snv1State& st = state();
    library(60, 180);
    // Run at 12:00:00; player 1 starts 3.3 s later and reaches its mix
    // point (1 s lead) at 12:03:02.3, inside the break.
    BreakOrder o = order(today(12, 1, 0), today(12, 5, 0));
    o.Sm_SetEnd = true;  // the chain still reaches player 2, which then pauses
    startJukebox();
    // Written after the start (one written before is taken at the start).
    ASSERT_TRUE(WriteBreakOrder(o));

    // The tick's order look reads the file on its next tick and deletes it.
    ASSERT_TRUE(run(60'000, [&] { return st.Brk_Phase == 1; }));
    EXPECT_EQ(sinceRun(), kTickMs);
    EXPECT_FALSE(QFile::exists(MapPath(BreakOrderPath())));
    EXPECT_EQ(page().Command7.Caption(), "Break");

    // Break pressed on the first tick after 12:01:00.
    ASSERT_TRUE(run(60'000, [&] { return st.Brk_Phase == 2; }));
    EXPECT_GT(sinceRun(), 60'000);
    EXPECT_LE(sinceRun(), 60'000 + kTickMs);
    EXPECT_EQ(page().Command7.Caption(), "Resume");
    EXPECT_EQ(st.Ply_Pause, 2);
    EXPECT_EQ(Ply_Objs(1).PlayState(), media::kPlaying);

    // At player 1's mix point player 2 starts muted and is paused at its
    // start point on the next tick; the tick stays on for the break.
    // (Players 2 to 6 wait paused at their cue points until they start.)
    ASSERT_TRUE(run(200'000, [&] { return plays.size() == 2; }));
    EXPECT_TRUE(Ply_Objs(2).Mute());
    ASSERT_TRUE(run(kTickMs, [&] { return Ply_Objs(2).PlayState() == media::kPaused; }));
    EXPECT_EQ(plays[1].endMs, sched.nowMs());
    EXPECT_FALSE(Ply_Objs(2).Mute());
    EXPECT_TRUE(tick().Enabled());

    // Player 2 stays paused and nothing else starts until the end time.
    ASSERT_TRUE(run(400'000, [&] { return st.Brk_Phase != 2; }));
    EXPECT_EQ(plays.size(), 3u) << "player 2 played on once, nothing else";
    EXPECT_GT(sinceRun(), 301'000);
    EXPECT_LE(sinceRun(), 301'000 + kTickMs);
    EXPECT_EQ(st.Brk_Phase, 0);
    EXPECT_EQ(page().Command7.Caption(), "Break");
    EXPECT_EQ(st.Req_Hold, 0);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    EXPECT_EQ(plays[2].player, 2);
    EXPECT_EQ(plays[2].startMs, sched.nowMs());

    // Play goes on: player 3 at player 2's mix point (180 s - 1 s lead).
    ASSERT_TRUE(run(200'000, [&] { return plays.size() == 4; }));
    EXPECT_EQ(plays[3].player, 3);
    EXPECT_NEAR(static_cast<double>(plays[3].startMs - plays[2].startMs), 179'000, kTickMs);
}

// A break with Fade Out skips the song on air; the song fades from the skip,
// however long it had played: two breaks a moment apart (the song Resume
// started at the first one's end is skipped about a second in, in its intro
// or not) as a break in the middle of a song, a song with less than ten
// seconds left fades over what is left, and a song fades so while the chain
// holds the next player at its start ("End Of Set"). Judged by the skipped player's
// volume tick by tick: lower within a second of the break's start, never
// rising again, heard a while and faded out (not cut at a level), and silent
// ten seconds on.
TEST_F(TickScenarioTest, ABreakFadesTheSongOnAirOverTenSecondsHoweverLongItHadPlayed) {
    const struct {
        const char* name;
        double mixIn;  // the songs' intro
        int gap;       // seconds from the first break's end to the second's start
        double length = 180;
        long long heardMs = 3'000;  // at least, while it fades
        bool setEnd = false;        // the chain goes on to the next player, which it holds at its start
    } cases[] = {
        {"a second into its play", 0, 2},
        {"a second into its play, in a 10-s intro", 10, 2},
        {"in its middle", 0, 90},
        {"with four seconds left", 0, 2, 5, 1'500},
        {"in its middle, the next player held meanwhile", 0, 90, 180, 3'000, true},
    };
    int hour = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A station of its own, an hour after the case before.
        stationOfItsOwn(hour);
        Snv1State& st = state();
        auto list = plainSongs(60);
        for (FixtureSong& song : list) song.mixIn = c.mixIn, song.duration = c.length;
        makeLibrary(list);
        startJukebox();

        // 10 s to 20 s after the run, then the second; each fades the song on air.
        const double first = today(hour, 0, 10), second = today(hour, 0, 20 + c.gap);
        BreakOrder o = order(first, today(hour, 0, 20));
        o.Sm_Fade = true;
        o.Sm_SetEnd = c.setEnd;
        ASSERT_TRUE(WriteBreakOrder(o));
        ASSERT_TRUE(run(1'000, [&] { return st.Brk_Phase == 1; }));
        o = order(second, second + 30 / kDaySeconds);
        o.Sm_Fade = true;
        o.Sm_SetEnd = c.setEnd;
        ASSERT_TRUE(WriteBreakOrder(o));  // waits while the first is held
        ASSERT_TRUE(run(200'000, [&] { return st.Brk_Phase == 2 && st.Sm_BrkStartAt == second; }));
        const long long breakMs = sched.nowMs();
        // The song skipped (with End Of Set the next player has started, muted, to be held).
        int skipped = st.Ply_Now;
        for (int n = 1; n <= 6; ++n) {
            if (st.Sl_Table.Sl_Skipped[n] && Ply_Objs(n).PlayState() == media::kPlaying && !Ply_Objs(n).Mute())
                skipped = n;
        }
        MediaPlayer& p = Ply_Objs(skipped);
        ASSERT_EQ(p.PlayState(), media::kPlaying);
        EXPECT_NEAR(p.CurrentPosition(), c.gap - 1, 0.5) << "played so long when skipped";

        // Tick by tick over the next 12 s.
        int before = 0;
        for (long long at = kTickMs; at <= 12'000; at += kTickMs) {
            run(kTickMs);
            if (p.PlayState() != media::kPlaying) continue;
            const int volume = p.Volume();
            EXPECT_LE(volume, before) << "rose again at " << at << " ms";
            if (at >= 900) {
                EXPECT_LE(volume, -300) << "still loud at " << at << " ms";
            }
            before = volume;
        }
        // It faded out (stopped by the fader near -20 dB), not cut at a level.
        EXPECT_EQ(p.PlayState(), media::kStopped);
        EXPECT_LE(p.Volume(), -1900);
        auto* sim = static_cast<SimMediaPlayer*>(&p);
        EXPECT_GE(sim->audibleMs(breakMs, breakMs + 10'000), c.heardMs) << "faded, not cut";
        EXPECT_TRUE(SimMediaPlayer::audibleDuring(breakMs + 10'000, breakMs + 12'000).empty());
        ++hour;
    }
}

// The operator's Break 90 s before a scheduled break and Resume 15 s later
// (the chain's pause still to come, or reached meanwhile) leave the break
// held: it starts at its time, fades the song on air, nothing is heard from
// ten seconds into it to its end, and play goes on after it.
TEST_F(TickScenarioTest, TheOperatorsBreakAndResumeBeforeAScheduledBreakLeaveItToRunAtItsTime) {
    const struct {
        const char* name;
        int breakAt;  // seconds after the run; player 1 plays from 3.3 s to 183.3 s
        bool paused;  // the chain paused at player 2 before Resume
    } cases[] = {
        {"the pause still to come", 150, false},
        {"the chain paused meanwhile", 270, true},
    };
    int hour = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jukeboxWithAFadingBreak(hour, c.breakAt);
        ASSERT_FALSE(HasFailure());
        Snv1State& st = state();

        ASSERT_TRUE(run(300'000, [&] { return sinceRun() >= (c.breakAt - 90) * 1000; }));
        page().Command7.setValue(true);  // Break
        ASSERT_EQ(page().Command7.Caption(), "Resume");
        run(15'000);
        EXPECT_EQ(Ply_Objs(2).PlayState() == media::kPaused && st.Ply_Now == 2, c.paused);
        page().Command7.setValue(true);  // Resume
        EXPECT_EQ(page().Command7.Caption(), "Break");
        EXPECT_EQ(st.Brk_Phase, 1) << "still held";
        EXPECT_TRUE(QFile::exists(MapPath(HeldBreakPath())));

        ASSERT_TRUE(run(120'000, [&] { return st.Brk_Phase == 2; }));
        EXPECT_GT(sinceRun(), c.breakAt * 1000);
        EXPECT_LE(sinceRun(), c.breakAt * 1000 + kTickMs);
        const long long breakMs = sched.nowMs();
        auto* onAir = static_cast<SimMediaPlayer*>(&Ply_Objs(st.Ply_Now));
        ASSERT_EQ(onAir->PlayState(), media::kPlaying);
        run(1'000);
        EXPECT_LE(onAir->Volume(), -300) << "fading";
        ASSERT_TRUE(run(70'000, [&] { return st.Brk_Phase != 2; }));
        EXPECT_TRUE(SimMediaPlayer::audibleDuring(breakMs + 10'000, sched.nowMs()).empty());
        EXPECT_GE(sinceRun(), (c.breakAt + 61) * 1000);
        run(2'000);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty()) << "plays again";
        ++hour;
    }
}

// The operator's Break pressed before a scheduled break starts stays the
// operator's: while the song on air plays (the break fades it and the chain
// holds at the next player) or once the chain has held for it, the break
// runs at its times, its end lets go of the break alone (the log says the
// hold stands), nothing plays until the operator's Resume, and that
// Resume plays at once. Resume pressed during the break still ends it early.
// The request page loaded again meanwhile (as the library editor does) shows
// the Break that stands and changes nothing of it.
TEST_F(TickScenarioTest, TheOperatorsBreakBeforeAScheduledBreakHoldsTheChainPastItsEndUntilResume) {
    const struct {
        const char* name;
        int breakAt;          // seconds after the run; player 1 plays from 3.3 s to 183.3 s
        int pressAt;          // the operator's Break
        bool held;            // the chain held at player 2 before the break's start
        int resumeInto;       // the operator's Resume this many seconds into the break; 0: after its end
        bool reload = false;  // the request page loaded again after the Break
    } cases[] = {
        {"Break 5 s before, the song on air", 60, 55, false, 0},
        {"Break with the chain held before it", 240, 100, true, 0},
        {"Resume during the break", 60, 55, false, 20},
        {"Break 5 s before, the request page loaded again since", 60, 55, false, 0, true},
    };
    int hour = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        jukeboxWithAFadingBreak(hour, c.breakAt);
        ASSERT_FALSE(HasFailure());
        Snv1State& st = state();

        ASSERT_TRUE(run(300'000, [&] { return sinceRun() >= c.pressAt * 1000; }));
        page().Command7.setValue(true);  // Break
        ASSERT_EQ(page().Command7.Caption(), "Resume");
        if (c.reload) {
            Forms::unload<Request>();
            EXPECT_EQ(page().Command7.Caption(), "Resume") << "the Break stands";
        }
        if (c.held) {
            ASSERT_TRUE(run(120'000, [&] { return st.Ply_Now == 2 && Ply_Objs(2).PlayState() == media::kPaused; }));
            ASSERT_LT(sinceRun(), c.breakAt * 1000);
        }
        ASSERT_TRUE(run(120'000, [&] { return st.Brk_Phase == 2; })) << "the break starts at its time";
        EXPECT_LE(sinceRun(), c.breakAt * 1000 + kTickMs);
        const long long breakMs = sched.nowMs();
        const std::size_t played = plays.size();

        SkipLog log;
        if (c.resumeInto > 0) {
            run(c.resumeInto * 1000);
            page().Command7.setValue(true);  // Resume
            EXPECT_EQ(page().Command7.Caption(), "Break");
            EXPECT_EQ(st.Brk_Phase, 0) << "the break ends now";
            EXPECT_FALSE(QFile::exists(MapPath(HeldBreakPath())));
            run(kTickMs);
            EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - kTickMs, sched.nowMs()).empty());
            // Its end time passes with nothing more to do.
            run(60'000);
            EXPECT_EQ(page().Command7.Caption(), "Break");
            EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty());
            ++hour;
            continue;
        }

        ASSERT_TRUE(run(70'000, [&] { return st.Brk_Phase != 2; }));
        EXPECT_GE(sinceRun(), (c.breakAt + 61) * 1000);
        run(30'000);
        EXPECT_EQ(plays.size(), played) << "no player starts after the break's end";
        EXPECT_TRUE(SimMediaPlayer::audibleDuring(breakMs + 10'000, sched.nowMs()).empty());
        EXPECT_EQ(page().Command7.Caption(), "Resume") << "the operator's Break stands";
        EXPECT_EQ(st.Brk_Phase, 0);
        EXPECT_EQ(st.Req_Hold, 0);
        EXPECT_FALSE(QFile::exists(MapPath(HeldBreakPath()))) << "the break itself is let go";
        for (const BreakTake& take : ReadBreakTakes()) EXPECT_FALSE(take.dropped) << "the break ran";
        EXPECT_EQ(log.entries().filter("the operator's hold stands: the chain stays held until").size(), 1)
            << log.entries().join('\n').toStdString();

        page().Command7.setValue(true);  // Resume
        EXPECT_EQ(page().Command7.Caption(), "Break");
        run(kTickMs);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - kTickMs, sched.nowMs()).empty()) << "plays again";
        EXPECT_EQ(plays.size(), played + 1);
        ++hour;
    }
}

// The chain holds for a break at the player after the one on air: the main
// window goes on naming the song that is heard (and then the last one heard)
// until the held player plays, whatever redraws the page meanwhile.
TEST_F(TickScenarioTest, DuringABreakTheMainWindowNamesTheSongOnTheAirNotTheNextOne) {
    Snv1State& st = state();
    library(60, 180);
    startJukebox();
    ASSERT_TRUE(run(10'000, [&] { return plays.size() == 1; }));
    const QString first = OnAirMainCaption(plays[0].title);
    EXPECT_EQ(DJMain::instance().Caption(), first);
    page().Command7.setValue(true);  // Break
    ASSERT_EQ(st.Ply_Pause, 2);

    // Player 2 starts muted at player 1's mix point and is paused a tick later.
    ASSERT_TRUE(run(200'000, [&] { return plays.size() == 2; }));
    EXPECT_EQ(DJMain::instance().Caption(), first) << "player 2 is silent";
    EXPECT_EQ(viewer().Caption(), NextUpCaption(plays[1].title)) << "player 2 comes next";
    ASSERT_TRUE(run(kTickMs, [&] { return Ply_Objs(2).PlayState() == media::kPaused; }));
    ASSERT_TRUE(run(10'000, [&] { return plays[0].endMs >= 0; }));
    // As every redraw of the page does (this library has no request list to time).
    Skip("Show_Page: queue times", [] { page().CheckTime(); });
    EXPECT_EQ(DJMain::instance().Caption(), first) << "nothing has played since";
    EXPECT_EQ(viewer().Label1(2).Caption(), plays[1].title) << "the player's own line still names its song";

    page().Command7.setValue(true);  // Resume
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    EXPECT_EQ(DJMain::instance().Caption(), OnAirMainCaption(plays[1].title));
    EXPECT_EQ(viewer().Caption(), NextUpCaption(st.Sl_Table.Sl_Title[3]));
}

// A restart or reboot order: the program ends itself on the tenth tick of
// the break, counting the one it started in; with `pausesFirst` the chain
// has paused at player 2 within the break's first ticks.
void TickScenarioTest::endsTheProgramThreeSecondsIntoTheBreak(bool boot, bool pausesFirst) {
    TestProgramEnd ended;
    library(60, 180);
    startJukebox();
    ASSERT_TRUE(run(10'000, [&] { return plays.size() == 1; }));

    // With the set-end switch the chain goes on to player 2 at player 1's
    // mix point; the break starts at most a second before it.
    const long long mixMs = plays[0].startMs + 179'000 - t0;
    const int startSecond = static_cast<int>(pausesFirst ? (mixMs - 100) / 1000 : 60);
    BreakOrder o = order(today(12, 0, 0) + startSecond / 86400.0, today(12, 10, 0));
    o.Sm_Restart = !boot;
    o.Sm_Boot = boot;
    o.Sm_SetEnd = true;
    ASSERT_TRUE(WriteBreakOrder(o));

    ASSERT_TRUE(run(400'000, [&] { return state().Brk_Phase == 2; }));
    const long long startedAt = sched.nowMs();
    ASSERT_TRUE(run(10'000, [&] { return ended.calls > 0; }));
    EXPECT_EQ(sched.nowMs() - startedAt, 9 * kTickMs);
    EXPECT_EQ(plays.size(), pausesFirst ? 2u : 1u) << "player 2 started in the break";
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPaused);
    run(3'000);
    EXPECT_EQ(ended.calls, 1);
}

TEST_F(TickScenarioTest, RestartOrderEndsTheProgramThreeSecondsIntoTheBreakThoughTheChainPausedFirst) {
    endsTheProgramThreeSecondsIntoTheBreak(false, true);
}

TEST_F(TickScenarioTest, RebootOrderEndsTheProgramThreeSecondsIntoTheBreak) {
    endsTheProgramThreeSecondsIntoTheBreak(true, false);
}

// A restart or reboot break under the operator's Break (pressed before the
// break started), or ended by the operator's Resume before its tenth tick,
// never ends the program: its restart is let go, said, and recorded as a
// break that ran with its restart let go, for the station manager (which
// then neither waits nor reboots, and calls nothing missed);
// under the operator's Break nothing plays from the end of the break's fade
// until the operator's Resume, which still stands past the break's end.
TEST_F(TickScenarioTest, ARestartBreakNeverEndsTheProgramUnderTheOperatorsBreakNorAfterTheOperatorsResume) {
    const struct {
        const char* name;
        bool boot;
        bool breakFirst;         // the operator's Break 15 s before the break
        long long resumeIntoMs;  // the operator's Resume so long into the break; 0: after its end
    } cases[] = {
        {"a restart under the operator's Break", false, true, 0},
        {"a reboot under the operator's Break", true, true, 0},
        {"the operator's Resume a second into a restart break", false, false, 1'000},
    };
    int hour = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stationOfItsOwn(hour++);
        Snv1State& st = state();
        library(60, 180);
        TestProgramEnd ended;
        SkipLog log;
        startJukebox();
        // From 100 s to 120 s after the run, fading the song on air.
        const double start = today(hour - 1, 1, 40);
        BreakOrder o = order(start, start + 20 / kDaySeconds);
        o.Sm_Fade = true;
        o.Sm_Restart = !c.boot;
        o.Sm_Boot = c.boot;
        ASSERT_TRUE(WriteBreakOrder(o));
        ASSERT_TRUE(run(1'000, [&] { return st.Brk_Phase == kBrkArmed; }));
        if (c.breakFirst) {
            ASSERT_TRUE(run(100'000, [&] { return sinceRun() >= 85'000; }));
            page().Command7.setValue(true);  // Break
            ASSERT_EQ(page().Command7.Caption(), "Resume");
        }
        ASSERT_TRUE(run(100'000, [&] { return st.Brk_Phase == kBrkOn; }));
        const long long breakMs = sched.nowMs();
        if (c.resumeIntoMs > 0) {
            run(c.resumeIntoMs);
            page().Command7.setValue(true);  // Resume
            EXPECT_EQ(page().Command7.Caption(), "Break");
            run(60'000);
            EXPECT_EQ(ended.calls, 0) << "the program ended itself";
            EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty()) << "plays on";
        } else {
            ASSERT_TRUE(run(60'000, [&] { return st.Brk_Phase != kBrkOn; }));
            run(30'000);
            EXPECT_EQ(ended.calls, 0) << "the program ended itself";
            EXPECT_TRUE(SimMediaPlayer::audibleDuring(breakMs + 10'000, sched.nowMs()).empty())
                << "music over the hold";
            EXPECT_EQ(page().Command7.Caption(), "Resume") << "the operator's Break stands";
            page().Command7.setValue(true);  // Resume
            run(kTickMs);
            EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - kTickMs, sched.nowMs()).empty())
                << "plays again";
            EXPECT_EQ(ended.calls, 0);
        }
        // snv1's record: the order taken, then the break run with its restart let go.
        const std::vector<BreakTake> takes = ReadBreakTakes();
        ASSERT_GE(takes.size(), 2u);
        EXPECT_TRUE(takes[0].restartLetGo);
        EXPECT_FALSE(takes[0].dropped);
        EXPECT_TRUE(SameBreakOrder(takes[0].order, o));
        EXPECT_FALSE(takes[1].dropped);
        EXPECT_FALSE(takes[1].restartLetGo);
        EXPECT_TRUE(SameBreakOrder(takes[1].order, o));
        EXPECT_EQ(log.entries()
                      .filter(QRegularExpression("the break from .* ran, its (restart|reboot) let go: the "
                                                 "operator's (hold stood|Resume ended the break first)"))
                      .size(),
                  1)
            << log.entries().join('\n').toStdString();
        EXPECT_EQ(log.entries().filter("did not run").size(), 0) << log.entries().join('\n').toStdString();
    }
}

// The request page's Break and Resume and the on-air window's Pause At End
// and Resume are one hold, pressed in any order around a break of a minute
// (fading the song on air) and a restart break: a hold let go before the
// break leaves the break its own (it ends with the music back, a restart
// ends the program); a hold standing when the break starts stays the
// operator's, whichever window set it (nothing plays after the break's end
// until the operator's Resume, from either window, and a restart is let go,
// recorded as a break that ran); a Resume from either window inside the
// break ends it at once. Nothing says a break did not run.
TEST_F(TickScenarioTest, TheTwoWindowsHoldButtonsInAnyOrderAroundABreakAreOneHold) {
    enum Press { PageBreak, PageResume, OnAirPause, OnAirResume };
    struct Case {
        const char* name;
        bool restart;
        std::vector<std::pair<int, Press>> presses;  // seconds after the run; the break runs from 150 s to 210 s
        bool ends;                                   // the program ends itself for the restart
        double musicBack;                            // seconds after the run the music is heard again
        std::optional<Press> release = {};           // the operator's Resume at musicBack
    };
    const Case cases[] = {
        {"page Break, on-air Resume, break", false, {{100, PageBreak}, {110, OnAirResume}}, false, 211},
        {"page Break, on-air Resume, restart break", true, {{100, PageBreak}, {110, OnAirResume}}, true, 0},
        {"on-air Pause At End, page Resume, break", false, {{100, OnAirPause}, {110, PageResume}}, false, 211},
        {"on-air Pause At End, page Resume, restart break", true, {{100, OnAirPause}, {110, PageResume}}, true, 0},
        {"on-air Pause At End, break, page Resume after its end", false, {{100, OnAirPause}}, false, 230, PageResume},
        {"on-air Pause At End, restart break, on-air Resume after its end",
         true,
         {{100, OnAirPause}},
         false,
         230,
         OnAirResume},
        {"page Break, break, on-air Resume after its end", false, {{100, PageBreak}}, false, 230, OnAirResume},
        {"page Break, restart break, on-air Resume after its end", true, {{100, PageBreak}}, false, 230, OnAirResume},
        {"break, on-air Resume inside it", false, {{170, OnAirResume}}, false, 170},
        {"restart break, on-air Resume a second into it", true, {{151, OnAirResume}}, false, 151},
        {"on-air Pause At End, break, on-air Resume inside it",
         false,
         {{100, OnAirPause}, {170, OnAirResume}},
         false,
         170},
    };
    // False when the page's button does not offer the press.
    const auto press = [](Press p) {
        switch (p) {
        case PageBreak:
        case PageResume:
            if (page().Command7.Caption() != (p == PageBreak ? "Break" : "Resume")) {
                ADD_FAILURE() << "the request page's button reads " << page().Command7.Caption().toStdString();
                return false;
            }
            page().Command7.setValue(true);
            break;
        case OnAirPause: FrmOnAir::instance().Command1.setValue(true); break;
        case OnAirResume: FrmOnAir::instance().Command2.setValue(true); break;
        }
        return true;
    };
    int hour = 12;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stationOfItsOwn(hour);
        Snv1State& st = state();
        library(60, 180);
        TestProgramEnd ended;
        SkipLog log;
        startJukebox();
        // Player 1 plays from 3.3 s; the break fades it from 150 s.
        const double start = today(hour, 2, 30);
        BreakOrder o = order(start, start + 60 / kDaySeconds);
        o.Sm_Fade = true;
        o.Sm_Restart = c.restart;
        ASSERT_TRUE(WriteBreakOrder(o));
        ASSERT_TRUE(run(1'000, [&] { return st.Brk_Phase == kBrkArmed; }));
        ++hour;
        bool pressed = true;
        for (const auto& [at, p] : c.presses) {
            ASSERT_TRUE(run(300'000, [&] { return sinceRun() >= at * 1000LL; }));
            pressed = pressed && press(p);
        }
        if (!pressed) continue;
        if (c.ends) {
            EXPECT_TRUE(run(120'000, [&] { return ended.calls > 0; })) << "the restart did not run";
            EXPECT_LT(sinceRun(), 150'000 + 15'000) << "ended within the break";
            continue;
        }
        const long long back = static_cast<long long>(c.musicBack * 1000);
        ASSERT_TRUE(run(300'000, [&] { return sinceRun() >= back; }));
        if (c.release) {
            EXPECT_EQ(st.Brk_Pressed, kBreakOperator) << "the operator's hold stands past the break's end";
            EXPECT_EQ(page().Command7.Caption(), "Resume");
            if (!press(*c.release)) continue;
        }
        run(2'000);
        EXPECT_EQ(ended.calls, 0) << "the program ended itself";
        // Silent from the end of the fade to the music's return, heard after it.
        EXPECT_TRUE(SimMediaPlayer::audibleDuring(t0 + 162'000, t0 + back - 500).empty()) << "music over the hold";
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(t0 + back + 1'000, t0 + back + 2'000).empty()) << "no music back";
        EXPECT_EQ(st.Brk_Pressed, kBreakOff);
        EXPECT_EQ(st.Ply_Pause, 0);
        EXPECT_EQ(page().Command7.Caption(), "Break");
        run(60'000);
        EXPECT_EQ(ended.calls, 0);
        EXPECT_EQ(st.Brk_Phase, kBrkNone);
        if (c.restart) {
            const std::vector<BreakTake> takes = ReadBreakTakes();
            ASSERT_FALSE(takes.empty());
            EXPECT_TRUE(takes[0].restartLetGo) << "recorded as run, its restart let go";
            EXPECT_TRUE(SameBreakOrder(takes[0].order, o));
            EXPECT_EQ(log.entries().filter(QRegularExpression("ran, its restart let go")).size(), 1)
                << log.entries().join('\n').toStdString();
        }
        EXPECT_EQ(log.entries().filter("did not run").size(), 0) << log.entries().join('\n').toStdString();
    }
}

// A restart break that fades the song on air ends the program once the fade
// is over (some seconds in), not three seconds in with the song cut off at a
// level.
TEST_F(TickScenarioTest, ARestartBreakEndsTheProgramOnceItsFadeIsOver) {
    Snv1State& st = state();
    TestProgramEnd ended;
    library(60, 180);
    startJukebox();
    ASSERT_TRUE(run(10'000, [&] { return plays.size() == 1; }));
    BreakOrder o = order(today(12, 1, 0), today(12, 5, 0));
    o.Sm_Restart = true;
    o.Sm_Fade = true;
    ASSERT_TRUE(WriteBreakOrder(o));
    ASSERT_TRUE(run(100'000, [&] { return st.Brk_Phase == kBrkOn; }));
    const long long breakMs = sched.nowMs();
    auto* faded = static_cast<SimMediaPlayer*>(&Ply_Objs(1));
    ASSERT_EQ(faded->PlayState(), media::kPlaying);

    // The fader stops the song at the end of its fade; the program ends at
    // the next tick.
    ASSERT_TRUE(run(20'000, [&] { return ended.calls > 0 || faded->PlayState() != media::kPlaying; }));
    EXPECT_EQ(ended.calls, 0) << "the fade was cut at " << faded->Volume();
    EXPECT_LE(faded->Volume(), -1900);
    EXPECT_GE(faded->audibleMs(breakMs, breakMs + 10'000), 3'000) << "faded, not cut";
    const long long fadedMs = sched.nowMs();
    ASSERT_TRUE(run(2'000, [&] { return ended.calls > 0; }));
    EXPECT_LE(sched.nowMs() - fadedMs, kTickMs);
    run(3'000);
    EXPECT_EQ(ended.calls, 1);
}

// A restart break whose program was held (its tick stopped) from its first
// second to past its end: within a minute of the end the program still ends
// itself at its next tick (the station manager waits for it); later nobody
// waits to start it again, so it lets the restart go, says why, records the
// break as run with its restart let go, ends the break and plays on.
TEST_F(TickScenarioTest, ARestartBreakHeldPastItsEndEndsTheProgramOnlyWhileTheStationManagerStillWaits) {
    const struct {
        const char* name;
        int heldPastEnd;  // seconds
        bool ends;
    } cases[] = {
        {"held until 30 s past the end", 30, true},
        {"held until 70 s past the end", 70, false},
    };
    int hour = 12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stationOfItsOwn(hour++);
        Snv1State& st = state();
        library(60, 180);
        TestProgramEnd ended;
        SkipLog log;
        startJukebox();
        const double start = today(hour - 1, 1, 40);
        BreakOrder o = order(start, start + 20 / kDaySeconds);
        o.Sm_Restart = true;
        ASSERT_TRUE(WriteBreakOrder(o));
        ASSERT_TRUE(run(110'000, [&] { return st.Brk_Phase == kBrkOn; }));
        tick().setEnabled(false);
        run((20 + c.heldPastEnd) * 1000);
        ASSERT_EQ(ended.calls, 0);
        tick().setEnabled(true);
        run(kTickMs);
        EXPECT_EQ(ended.calls, c.ends ? 1 : 0);
        if (c.ends) continue;
        run(5'000);
        EXPECT_EQ(ended.calls, 0);
        EXPECT_EQ(st.Brk_Phase, kBrkNone);
        EXPECT_FALSE(SimMediaPlayer::audibleDuring(sched.nowMs() - 1'000, sched.nowMs()).empty()) << "plays on";
        const std::vector<BreakTake> takes = ReadBreakTakes();
        ASSERT_FALSE(takes.empty());
        EXPECT_TRUE(takes[0].restartLetGo) << "the break ran";
        EXPECT_EQ(log.entries().filter("the station manager no longer waits").size(), 1)
            << log.entries().join('\n').toStdString();
    }
}

// The seventh player between sets in a change-over mode (`s7`: Ply7_Mode,
// the caption "S7"; else "M7"): player 6 hands over to player 7 at its mix
// point, and the next set's player 1 follows without stalling, set after set.
// The songs have a Mix Out of `mixOut`.
void TickScenarioTest::seventhItemsBetweenSets(bool s7, double mixOut) {
    Snv1State& st = state();
    st.Ply7_On = 1;
    st.Ply7_Mode = s7;
    library(60, 60, mixOut);
    startJukebox();
    EXPECT_EQ(viewer().CmdSc.Caption(), QString::fromLatin1(s7 ? "S7" : "M7"));
    ASSERT_TRUE(run(3'600'000, [&] { return sets == 4; }));
    ASSERT_TRUE(run(60'000, [&] { return Ply_Objs(7).PlayState() != media::kPlaying; }));

    // 1..6, 7, 1..6, 7, 1..6, 7, 1.
    std::vector<int> order;
    for (const Play& p : plays) order.push_back(p.player);
    const std::vector<int> set = {1, 2, 3, 4, 5, 6, 7};
    std::vector<int> expected;
    for (int k = 0; k < 3; ++k) expected.insert(expected.end(), set.begin(), set.end());
    expected.push_back(1);
    EXPECT_EQ(order, expected);

    for (std::size_t i = 0; i + 1 < plays.size(); ++i) {
        const Play& p = plays[i];
        const Play& next = plays[i + 1];
        SCOPED_TRACE(i);
        if (p.player == 6) {
            // Player 7 at player 6's mix point, within a tick (the first
            // set mixes 1 s before the end; later sets at the song's Mix
            // Out, in M7 0.5 s; a Mix Out of 0 at the end of player 6).
            const long long mixMs = 60'000 - static_cast<long long>(p.lead * 1000);
            EXPECT_EQ(p.lead, p.set == 1 ? 1 : (s7 ? mixOut : 0.5));
            EXPECT_GE(next.startMs - p.startMs, mixMs);
            EXPECT_LE(next.startMs - p.startMs, mixMs + kTickMs);
        }
        if (p.player != 7) continue;
        ASSERT_GE(p.endMs, 0);
        if (s7) {
            // The tick comes back Ply7_Mix (7 s) before the end, to a second;
            // the set change and the load cycle take a few seconds, so player
            // 1 starts under the seventh item.
            EXPECT_LT(next.startMs, p.endMs);
            EXPECT_GE(next.startMs, p.endMs - 8'000);
        } else {
            // After the stop, to a second, then the set change and the load cycle.
            EXPECT_GE(next.startMs, p.endMs);
            EXPECT_LE(next.startMs - p.endMs, 1'000 + 14 * kTickMs);
        }
    }
    EXPECT_TRUE(tick().Enabled());

    // Each of player 6's items is in the daily log once, though both the
    // hand-over and the fader (when player 6 stopped under player 7) report it.
    QStringList sixes;
    for (const Play& p : plays)
        if (p.player == 6) sixes << p.title;
    EXPECT_EQ(sixes.size(), 3);
    EXPECT_EQ(completedBy(6), sixes);

    // Every item that has ended, the seventh ones too, has exactly one
    // "Complete at:" line, in the order they played: no line is dropped while
    // another waits to be written with the tick off. The last line is written
    // by the next tick.
    run(2'000);
    QStringList played;
    for (const Play& p : plays)
        if (p.endMs >= 0) played << QStringLiteral("DJ %1 > %2").arg(p.player).arg(p.title);
    EXPECT_EQ(played.size(), 21);
    EXPECT_EQ(completedLines().join(u'\n').toStdString(), played.join(u'\n').toStdString());
}

TEST_F(TickScenarioTest, S7SeventhItemPlaysBetweenSetsAndTheNextSetMixesInUnderIt) { seventhItemsBetweenSets(true, 3); }

TEST_F(TickScenarioTest, S7SeventhItemPlaysAfterEverySetWhenTheSongsHaveNoMixOut) { seventhItemsBetweenSets(true, 0); }

TEST_F(TickScenarioTest, M7SeventhItemPlaysBetweenSetsAndTheNextSetFollowsItsStop) {
    seventhItemsBetweenSets(false, 3);
}

TEST_F(TickScenarioTest, OperatorsPauseStaysPausedWhileTheSeventhPlayersTimerRuns) {
    Snv1State& st = state();
    st.Ply7_On = 1;
    st.Ply7_Mode = false;  // M7
    library(60, 60);
    startJukebox();
    // The second set runs after a seventh item; its timer runs on.
    ASSERT_TRUE(run(3'600'000, [&] { return sets == 2 && plays.size() == 9; }));
    ASSERT_TRUE(MpFm7::instance().APlayer7.Enabled());
    ASSERT_EQ(Ply_Objs(7).PlayState(), media::kStopped);
    ASSERT_EQ(st.Ply_Now, 2);

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "PAUSE");
    DJMain::instance().Ply_Pse();
    boxes.verifyDone();
    ASSERT_EQ(Ply_Objs(2).PlayState(), media::kPaused);
    const double position = Ply_Objs(2).CurrentPosition();

    run(120'000);
    EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPaused);
    EXPECT_EQ(Ply_Objs(2).CurrentPosition(), position);
    EXPECT_FALSE(tick().Enabled());
    EXPECT_EQ(plays.size(), 9u);

    // Pause again plays on, and the chain goes on.
    DJMain::instance().Ply_Pse();
    EXPECT_TRUE(tick().Enabled());
    ASSERT_TRUE(run(120'000, [&] { return plays.size() == 11; }));
    EXPECT_EQ(plays[10].player, 3);
}

// The whole program stands still (SIGSTOP and SIGCONT, a swap storm) while
// the song on air plays; its players stop with it, and afterwards the sound
// output's reported position runs ahead of the sound by the length of the
// stop (PulseAudio's stream does so, media_sim.h). The song on air goes on
// from where it stopped, alone, to its end; the next song starts at its mix
// point and overlaps it only by the lead. Cases: a stop longer than the rest
// of the song (the position would read its end at once), one shorter, and a
// short one near the mix point.
TEST_F(TickScenarioTest, AfterTheProgramStoodStillTheSongOnAirGoesOnAloneAndTheNextStartsAtItsMixPoint) {
    struct Case {
        long long playedMs;  // of the 80-s song on player 1 when the program stops
        long long stopMs;
    };
    const Case cases[] = {{30'000, 60'000}, {30'000, 20'000}, {70'000, 3'000}};
    int hour = 9;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "played " << c.playedMs << " ms, stopped " << c.stopMs << " ms");
        stationOfItsOwn(hour++);
        library(60, 80);
        startJukebox();
        ASSERT_TRUE(run(60'000, [&] { return !plays.empty(); }));
        ASSERT_EQ(plays[0].player, 1);
        run(c.playedMs - (sched.nowMs() - plays[0].startMs));
        sched.stopProgram(c.stopMs);
        const long long resumed = sched.nowMs();
        ASSERT_TRUE(run(120'000, [&] { return plays.size() >= 2 && plays[0].endMs >= 0; }));

        // Player 1 goes on from where it stopped and ends with its song: the
        // stop only put off its end.
        const long long left = 80'000 - c.playedMs;
        EXPECT_NEAR(static_cast<double>(plays[0].endMs - resumed), static_cast<double>(left), kTickMs);
        // Player 2 at player 1's mix point (the first set's 1-s lead), within a tick.
        ASSERT_EQ(plays[1].player, 2);
        EXPECT_GE(plays[1].startMs - resumed, left - 1'000);
        EXPECT_LE(plays[1].startMs - resumed, left - 1'000 + kTickMs);
        // Two songs are heard together only for the lead.
        EXPECT_LE(plays[0].endMs - plays[1].startMs, 1'000);
        EXPECT_EQ(Ply_Objs(2).PlayState(), media::kPlaying);
    }
}

// Libraries of short songs with the seventh player on, in both change-over
// modes, for half an hour each. A song of a minute or less is too short for
// the next set to be filled while it plays, so the next set (and with it the
// next seventh item) is chosen only at the set change. The chain goes on set
// after set with no silence longer than a set change's; every seventh item
// plays whole and none twice in a row (where the next one is not chosen yet,
// none plays); every item that ended has its one line in the daily log.
// The demonstration install's library (S7, its songs' Mix In and Mix Out of
// 2 s) is one of the cases.
TEST_F(TickScenarioTest, ShortSongsWithTheSeventhPlayerPlayOnSetAfterSetEachSeventhItemWholeAndLogged) {
    struct Case {
        const char* name;
        std::vector<double> lengths;  // of the songs in library order, repeated
        bool s7;
        double mixIn = 0, mixOut = 0;
        // From the third set on every player 6 is followed by a seventh item.
        // Not so after a set of longer songs: the seventh item its fill chose
        // has played, and a set of short songs gets the next one only at its
        // set change.
        bool everySet = true;
    };
    std::vector<double> longThenShort(60, 20);
    std::fill_n(longThenShort.begin(), 6, 180);  // the first set only
    std::vector<double> demo;
    for (const DemoSong& d : DemoSongs()) demo.push_back(d.seconds);
    const Case cases[] = {
        {"20 s, S7", {20}, true},
        {"20 s, M7", {20}, false},
        {"45 s, S7", {45}, true},
        {"45 s, M7", {45}, false},
        {"a long first set, then 20 s, S7", longThenShort, true, 0, 0, false},
        {"a long first set, then 20 s, M7", longThenShort, false, 0, 0, false},
        {"the demonstration library", demo, true, 2, 2},
        // Long and short songs, the long ones sometimes on player 6, whose
        // lead of 0 ends it before the hand-over.
        {"20 s to 240 s, S7", {20, 180, 45, 70, 30, 240, 50}, true},
    };
    constexpr long long kRunMs = 30 * 60'000;
    constexpr long long kSetChangeMs = 1'000 + 14 * kTickMs;
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stationOfItsOwn(hour++);
        Snv1State& st = state();
        st.Log_Mode = 0;
        st.Log_Path = LogFileName(clock.now());
        QFile::remove(home.filePath(LogFileName(clock.now()).mid(QStringLiteral("C:\\ktrvsnv\\").size())));
        st.Ply7_On = 1;
        st.Ply7_Mode = c.s7;
        auto list = plainSongs(60);
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].duration = c.lengths[i % c.lengths.size()];
            list[i].mixIn = c.mixIn;
            list[i].mixOut = c.mixOut;
        }
        makeLibrary(list);
        const auto lengthOf = [&](const QString& title) {
            for (const FixtureSong& s : songs)
                if (slotTitle(s) == title) return s.duration;
            return -1.0;
        };
        startJukebox();
        run(kRunMs);
        ASSERT_FALSE(plays.empty());

        // No silence longer than a set change's, and none at the end.
        long long heardTo = plays.front().startMs;
        long long longest = 0;
        for (const Play& p : plays) {
            longest = std::max(longest, p.startMs - heardTo);
            heardTo = std::max(heardTo, p.endMs < 0 ? sched.nowMs() : p.endMs);
        }
        longest = std::max(longest, sched.nowMs() - heardTo);
        EXPECT_LE(longest, kSetChangeMs);

        QString lastSeventh;
        for (std::size_t i = 0; i < plays.size(); ++i) {
            const Play& p = plays[i];
            SCOPED_TRACE(::testing::Message()
                         << "play " << i << ": player " << p.player << ", " << p.title.toStdString());
            if (c.everySet && p.player == 6 && p.set >= 3 && i + 1 < plays.size()) {
                EXPECT_EQ(plays[i + 1].player, 7);
            }
            if (p.player != 7) continue;
            EXPECT_NE(p.title, lastSeventh);
            lastSeventh = p.title;
            if (p.endMs >= 0) {
                EXPECT_GE(p.endMs - p.startMs, static_cast<long long>(lengthOf(p.title) * 1000) - 1);
            }
        }

        run(2'000);
        QStringList played;
        for (const Play& p : plays)
            if (p.endMs >= 0) played << QStringLiteral("DJ %1 > %2").arg(p.player).arg(p.title);
        EXPECT_EQ(completedLines().join(u'\n').toStdString(), played.join(u'\n').toStdString());
    }
}

// ---- Every hold button in every moment

// What the listener hears whatever the operator presses: each button (File >
// Pause, the request page's Break or Resume, the on-air window's Pause At End
// or Resume, as each reads then) pressed in each moment of the chain. Judged
// by what is audible (a player playing, not muted, above the floor): nothing
// while a break or hold stands; after its release exactly one song, the next
// one, from its start, never one heard before. File > Pause where nothing
// holds the chain pauses what plays and plays on exactly that.
class HoldScenarioTest : public TickScenarioTest {
protected:
    enum class Moment {
        BreakFade,       // a break with Fade Out, 3 s into its fade of the song on air
        Break,           // the same break, its fade over: the chain stands
        RestartBreak,    // a restart break, a second into its fade
        OperatorsHold,   // the page's Break has held the chain at player 2
        PlayerSix,       // player 6 on air, no seventh player
        SixBeforeSeven,  // player 6 on air, a seventh item (S7) to follow it
        SeventhS7,       // the seventh item on air, change-over "S7"
        SeventhM7,       // the seventh item on air, change-over "M7"
        Mix,             // players 1 and 2 both heard, at player 1's mix point
    };
    enum class Button { FilePause, Page, OnAir };
    struct Case {
        Moment moment;
        Button button;
    };

    static const char* nameOf(Moment m) {
        switch (m) {
        case Moment::BreakFade: return "a break's fade";
        case Moment::Break: return "a break";
        case Moment::RestartBreak: return "a restart break";
        case Moment::OperatorsHold: return "the operator's hold";
        case Moment::PlayerSix: return "player 6";
        case Moment::SixBeforeSeven: return "player 6 before a seventh item";
        case Moment::SeventhS7: return "the seventh item, S7";
        case Moment::SeventhM7: return "the seventh item, M7";
        case Moment::Mix: return "a mix";
        }
        return "";
    }
    static const char* nameOf(Button b) {
        switch (b) {
        case Button::FilePause: return "File > Pause";
        case Button::Page: return "the page's button";
        case Button::OnAir: return "the on-air window's button";
        }
        return "";
    }
    static bool breakMoment(Moment m) {
        return m == Moment::BreakFade || m == Moment::Break || m == Moment::RestartBreak;
    }

    // The players (1..7) heard at some time within [fromMs, toMs).
    static std::set<int> heard(long long fromMs, long long toMs) {
        std::set<int> out;
        for (SimMediaPlayer* p : SimMediaPlayer::audibleDuring(fromMs, toMs))
            for (int n = 1; n <= 7; ++n)
                if (p == &Ply_Objs(n)) out.insert(n);
        return out;
    }
    static SimMediaPlayer& simPlayer(int n) { return static_cast<SimMediaPlayer&>(Ply_Objs(n)); }
    static std::string text(const std::set<int>& players) {
        std::string out = "{";
        for (int n : players) out += " " + std::to_string(n);
        return out + " }";
    }

    // The press of one button as it reads now; false when it is not offered.
    bool press(Button b) {
        switch (b) {
        case Button::FilePause: {
            // It asks before it pauses what plays; not before it plays on.
            ScriptedDialogs boxes;
            bool plays = false;
            for (int n = 1; n <= 7; ++n) plays = plays || Ply_Objs(n).PlayState() == media::kPlaying;
            if (plays && !filePaused) boxes.answerMsgBox(vbOK, "PAUSE");
            DJMain::instance().mnu_File_Pause_Click();
            boxes.verifyDone();
            filePaused = filePaused || plays;
            return true;
        }
        case Button::Page: page().Command7.setValue(true); return true;
        case Button::OnAir: {
            FrmOnAir& w = FrmOnAir::instance();
            w.Show();
            CommandButton& button = w.Command1.Visible() ? w.Command1 : w.Command2;
            if (!button.Visible()) {
                ADD_FAILURE() << "the on-air window offers no button";
                return false;
            }
            button.setValue(true);
            return true;
        }
        }
        return false;
    }
    // The Resume of the window that took the hold, as that window offers it.
    bool release(Button b) {
        if (b == Button::Page) {
            EXPECT_EQ(page().Command7.Caption(), "Resume");
            page().Command7.setValue(true);
            return true;
        }
        if (!FrmOnAir::isLoaded() || !FrmOnAir::instance().Visible() || !FrmOnAir::instance().Command2.Visible()) {
            ADD_FAILURE() << "the on-air window no longer offers Resume";
            return false;
        }
        FrmOnAir::instance().Command2.setValue(true);
        return true;
    }

    // Brings a station of its own to the moment; its break, if any, starts
    // 20 s after the run. breakMs and fadeEndMs are set for a break.
    bool reach(Moment m) {
        Snv1State& st = state();
        st.Air_State = 1;  // the on-air window comes up around the mix points
        const bool seventh = m == Moment::SixBeforeSeven || m == Moment::SeventhS7 || m == Moment::SeventhM7;
        st.Ply7_On = seventh ? 1 : 0;
        st.Ply7_Mode = m != Moment::SeventhM7;
        // Songs over a minute: the next set, and its seventh item, are chosen
        // while player 6 plays (20 s into it).
        library(60, m == Moment::Mix ? 40 : 70);
        startJukebox();
        const auto until = [&](long long ms, const std::function<bool()>& what, const char* name) {
            if (run(ms, what)) return true;
            ADD_FAILURE() << "the moment was not reached: " << name;
            return false;
        };
        if (breakMoment(m)) {
            const double start = today(hour, 0, 20);
            BreakOrder o = order(start, start + 60 / kDaySeconds);
            o.Sm_Fade = true;
            o.Sm_Restart = m == Moment::RestartBreak;
            if (!WriteBreakOrder(o) || !until(
                                           300'000, [&] { return st.Brk_Phase == kBrkOn; }, "the break"))
                return false;
            breakMs = sched.nowMs();
            fadeEndMs = breakMs + 10'000 + kTickMs;
            run(m == Moment::Break ? 15'000 : m == Moment::BreakFade ? 3'000 : 1'000);
            return true;
        }
        switch (m) {
        case Moment::OperatorsHold:
            run(10'000);
            page().Command7.setValue(true);  // Break
            if (!until(
                    300'000, [&] { return plays.size() == 2 && plays[0].endMs >= 0; }, "the hold"))
                return false;
            run(5'000);
            return true;
        case Moment::PlayerSix:
        case Moment::SixBeforeSeven:
            if (!until(
                    900'000, [&] { return st.Ply_Now == 6 && Ply_Objs(6).PlayState() == media::kPlaying; }, "player 6"))
                return false;
            run(20'000);
            return true;
        case Moment::SeventhS7:
        case Moment::SeventhM7:
            if (!until(
                    900'000, [&] { return Ply_Objs(7).PlayState() == media::kPlaying; }, "the seventh item"))
                return false;
            run(5'000);
            return true;
        case Moment::Mix:
            return until(
                300'000, [&] { return heard(sched.nowMs() - 1, sched.nowMs() + 1).size() == 2; }, "a mix");
        default: return false;
        }
    }
    // The player that plays next after this moment's hold.
    static int nextPlayer(Moment m) {
        switch (m) {
        case Moment::PlayerSix:
        case Moment::SeventhS7:
        case Moment::SeventhM7: return 1;  // the next set's first
        case Moment::SixBeforeSeven: return 7;
        case Moment::Mix: return 3;  // after player 2, which the mix started
        default: return 2;
        }
    }

    // After the release at releaseMs: exactly one song heard (besides a song a
    // break faded, until its fade is over), `next`, started at the release
    // from its start, and not one heard before.
    void judgeNext(long long releaseMs, int next) {
        const long long from = std::max(releaseMs, fadeEndMs);
        run(from + 3'000 - sched.nowMs());
        EXPECT_EQ(text(heard(from, sched.nowMs())), text({next})) << "heard after the release";
        const auto last = std::find_if(plays.rbegin(), plays.rend(), [&](const Play& p) { return p.player == next; });
        ASSERT_NE(last, plays.rend()) << "player " << next << " never played";
        EXPECT_GE(last->startMs, releaseMs) << "it played before the release";
        EXPECT_LE(last->startMs, releaseMs + 2 * kTickMs) << "it came late";
        EXPECT_NEAR(Ply_Objs(next).CurrentPosition(), static_cast<double>(sched.nowMs() - last->startMs) / 1000, 0.5)
            << "not from its start";
        // (A player the chain started muted, to be held at its start, was not heard.)
        for (auto p = plays.begin(); p != std::prev(last.base()); ++p) {
            const long long endMs = p->endMs < 0 ? sched.nowMs() : p->endMs;
            if (p->title == last->title && simPlayer(p->player).audibleMs(p->startMs, endMs) > 0)
                ADD_FAILURE() << "heard again: " << p->title.toStdString();
        }
    }

    void holdCase(const Case& c) {
        SCOPED_TRACE(::testing::Message() << nameOf(c.button) << " in " << nameOf(c.moment));
        stationOfItsOwn(hour);
        fadeEndMs = 0;
        filePaused = false;
        TestProgramEnd ended;
        const bool reached = reach(c.moment);
        ++hour;
        if (!reached) return;
        Snv1State& st = state();
        const bool heldBefore = st.Brk_Pressed != kBreakOff || st.Brk_Phase == kBrkOn;
        // The chain stands still for a break or the operator's hold.
        const bool stands = breakMoment(c.moment) || c.moment == Moment::OperatorsHold;
        const std::set<int> before = heard(sched.nowMs() - 1, sched.nowMs() + 1);
        double positions[8] = {};
        for (int n : before) positions[n] = Ply_Objs(n).CurrentPosition();
        const long long pressMs = sched.nowMs();
        if (!press(c.button)) return;

        if (c.button == Button::FilePause && !stands) {
            // Nothing holds the chain: File > Pause pauses what plays, and
            // plays on exactly that from where it stood.
            ASSERT_FALSE(before.empty());
            run(10'000);
            EXPECT_EQ(text(heard(pressMs, sched.nowMs())), text({})) << "heard while paused";
            if (!press(c.button)) return;
            run(kTickMs);
            EXPECT_EQ(text(heard(sched.nowMs() - 1, sched.nowMs() + 1)), text(before)) << "played on";
            for (int n : before) {
                EXPECT_NEAR(Ply_Objs(n).CurrentPosition(), positions[n] + kTickMs / 1000.0, 0.05) << "player " << n;
            }
            return;
        }
        if (c.button == Button::FilePause) {
            // Inside a break or hold it plays nothing, pressed once or twice.
            run(5'000);
            if (!press(c.button)) return;
            run(5'000);
            EXPECT_EQ(text(heard(pressMs, sched.nowMs())), text({})) << "heard inside the hold";
            if (c.moment == Moment::RestartBreak) {
                EXPECT_TRUE(run(60'000, [&] { return ended.calls > 0; })) << "the restart did not run";
                EXPECT_EQ(text(heard(pressMs, sched.nowMs())), text({})) << "heard inside the break";
                return;
            }
            if (c.moment == Moment::OperatorsHold) {
                run(20'000);
                page().Command7.setValue(true);  // Resume
            } else {
                ASSERT_TRUE(run(120'000, [&] { return st.Brk_Phase != kBrkOn; })) << "the break did not end";
            }
            const long long releaseMs = sched.nowMs();
            EXPECT_EQ(text(heard(pressMs, releaseMs)), text({})) << "heard inside the hold";
            judgeNext(releaseMs, nextPlayer(c.moment));
            return;
        }
        if (heldBefore) {
            // The window's button reads Resume: the release.
            judgeNext(pressMs, nextPlayer(c.moment));
            EXPECT_EQ(ended.calls, 0) << "the program ended itself";
            return;
        }
        // Break or Pause At End: the songs heard play out, then nothing is
        // heard until the same window's Resume.
        EXPECT_EQ(page().Command7.Caption(), "Resume");
        ASSERT_TRUE(run(300'000, [&] { return heard(sched.nowMs() - kTickMs, sched.nowMs()).empty(); }))
            << "the chain did not stop";
        const long long quietMs = sched.nowMs();
        for (const Play& p : plays) {
            if (p.startMs > pressMs) {
                EXPECT_LT(p.startMs, quietMs) << "started after the press: player " << p.player;
            }
        }
        run(30'000);
        EXPECT_EQ(text(heard(quietMs, sched.nowMs())), text({})) << "heard under the hold";
        const long long releaseMs = sched.nowMs();
        if (!release(c.button)) return;
        judgeNext(releaseMs, nextPlayer(c.moment));
    }
    void holdCases(const std::vector<Case>& cases) {
        for (const Case& c : cases) holdCase(c);
    }

    int hour = 6;
    long long breakMs = 0, fadeEndMs = 0;
    bool filePaused = false;  // File > Pause paused something in this case
};

TEST_F(HoldScenarioTest, InABreakOrTheOperatorsHoldNothingIsHeardUntilItsEndOrResumeThenTheNextSongAlone) {
    std::vector<Case> cases;
    for (Moment m : {Moment::BreakFade, Moment::Break, Moment::RestartBreak, Moment::OperatorsHold})
        for (Button b : {Button::FilePause, Button::Page, Button::OnAir}) cases.push_back({m, b});
    holdCases(cases);
}

TEST_F(HoldScenarioTest, BreakAndPauseAtEndHoldAfterTheSongOnAirWhateverComesNext) {
    std::vector<Case> cases;
    for (Moment m : {Moment::PlayerSix, Moment::SixBeforeSeven, Moment::SeventhS7, Moment::SeventhM7, Moment::Mix})
        for (Button b : {Button::Page, Button::OnAir}) cases.push_back({m, b});
    holdCases(cases);
}

TEST_F(HoldScenarioTest, FilePauseWhereNothingHoldsTheChainPausesWhatPlaysAndPlaysOnOnlyThat) {
    std::vector<Case> cases;
    for (Moment m : {Moment::PlayerSix, Moment::SeventhS7, Moment::SeventhM7, Moment::Mix})
        cases.push_back({m, Button::FilePause});
    holdCases(cases);
}

}  // namespace
}  // namespace snv::testing
