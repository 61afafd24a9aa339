#include "player/playout/breaks.h"

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/color.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/media.h"
#include "platform/paths.h"
#include "player/playout/form1.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/mp_fm.h"
#include "player/playout/operator_pause.h"
#include "player/playout/player_set.h"
#include "player/playout/playout_tick.h"
#include "player/playout/seventh_player.h"
#include "player/settings/bp_ini.h"
#include "player/playout/playout_link.h"
#include "player/playout/video_window.h"
#include "player/state.h"
#include "shared/break_order.h"

namespace snv {

namespace {

// The break's start and end as a text for the log.
QString breakSpan(const BreakWindow& w) { return CDateText(w.start) + QStringLiteral(" to ") + CDateText(w.end); }

// The held-break file's place is taken by something that is not a file (a
// folder): it cannot be read, written or removed while it is there.
bool heldPlaceTaken(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

// What is wrong with the held-break file, said once until it changes.
void sayHeldFault(const QString& line) {
    Snv1State& st = state();
    if (line != st.Sm_HeldUnread) Notice("SM_Check", line);
    st.Sm_HeldUnread = line;
}

QString heldPlaceLine(const QString& path) {
    return QStringLiteral("the held break in ") + path +
           QStringLiteral(
               " cannot be read or kept: a folder is in its place; a break held is not kept for a later "
               "start of the program until it is removed");
}

// Keeps the order held in the held-break file for a later start: its lines
// as in djsm.ini, line 25 saying whether the break has started.
void keepHeldBreak(const BreakOrder& o, bool started) {
    const QString path = MapPath(HeldBreakPath());
    if (heldPlaceTaken(path)) {
        sayHeldFault(heldPlaceLine(path));
        return;
    }
    const QStringList lines = HeldBreakLines(o, started);
    Skip("Break order: held-break file", [&] {
        if (!WriteLines(path, lines, ItemWriter::Mode::Replace, /*atomic=*/true))
            Fail(QStringLiteral("the held break cannot be kept in ") + path);
    });
}

// The order taken: held (Sm_Loaded 1, Brk_Phase 1) in the program's state and
// kept in the held-break file for a later start.
void holdOrder(const BreakOrder& o, const BreakWindow& window, double takenAt, bool started = false) {
    Snv1State& st = state();
    st.Sm_TakenAt = takenAt;
    st.Sm_Held = o;
    st.Sm_Boot = o.Sm_Boot;
    st.Sm_Restart = o.Sm_Restart;
    st.Sm_NewDb = o.Sm_NewDb;
    st.Sm_BrkStart = o.Sm_BrkStart;
    st.Sm_BrkEnd = o.Sm_BrkEnd;
    st.Sm_BrkDate = o.Sm_BrkDate;
    st.Sm_BrkStartAt = window.start;
    st.Sm_BrkEndAt = window.end;
    st.Sm_BlkPty = o.Sm_BlkPty;
    st.Sm_BlkSongs = o.Sm_BlkSongs;
    st.Sm_CD = o.Sm_CD;
    st.Sm_Fade = o.Sm_Fade;
    st.Sm_SelEnd = o.Sm_SelEnd;
    st.Sm_SetEnd = o.Sm_SetEnd;
    st.Sm_Loaded = 1;
    st.Brk_Phase = kBrkArmed;
    keepHeldBreak(o, started);
}

// The record of the take (or the drop, or the restart let go) that
// outlives the break, for the station manager; a take's is written before
// the order file is deleted.
void recordTake(const BreakOrder& o, bool dropped, double at, bool restartLetGo = false) {
    Skip("SM_Check: take record", [&] {
        if (!WriteBreakTake(BreakTake{o, dropped, at, restartLetGo}, MapPath(BreakTakePath())))
            Fail(QStringLiteral("the record of the break order taken cannot be written to ") +
                 MapPath(BreakTakePath()));
    });
}

void removeOrderFile() {
    Skip("SM_Check: djsm.ini", [] {
        if (!RemoveBreakOrder()) Fail(QStringLiteral("the break order file cannot be deleted"));
    });
}

// The break held when the program ended before (the held-break file is
// there while one is held): held again while its end has not come. One
// whose end has come is let go; when it had not started, it did not run,
// and the record of takes says so. True when it is held again.
bool recallHeldBreak() {
    const QString path = MapPath(HeldBreakPath());
    if (heldPlaceTaken(path)) {
        // Said once: the file is looked at on every tick while nothing is held.
        sayHeldFault(heldPlaceLine(path));
        return false;
    }
    const BreakOrderRead read = ReadBreakOrder(path);
    Snv1State& st = state();
    if (read.status == BreakOrderStatus::NotReady) {
        const bool removed = RemoveBreakOrder(path);
        sayHeldFault(QStringLiteral("the held break in ") + path + QStringLiteral(" cannot be read (") + read.problem +
                     (removed ? QStringLiteral("); it is let go") : QStringLiteral(") nor removed")));
        return false;
    }
    st.Sm_HeldUnread.clear();
    if (read.status == BreakOrderStatus::Missing) return false;
    const double now = Now();
    const BreakWindow window = BreakTimes(read.order, now);
    const bool started = HeldBreakStarted(path);
    if (BreakEndReached(window, now)) {
        Notice("SM_Check", QStringLiteral("the break from ") + breakSpan(window) +
                               (started ? QStringLiteral(" held when the program ended is over")
                                        : QStringLiteral(" held when the program ended is over; it had not started "
                                                         "and did not run")));
        if (!started) recordTake(read.order, true, now);
        RemoveBreakOrder(path);
        return false;
    }
    Notice("SM_Check", QStringLiteral("the break from ") + breakSpan(window) +
                           QStringLiteral(" was held when the program ended; it holds again, and nothing plays "
                                          "before its end"));
    holdOrder(read.order, window, st.Sm_TakenAt, started);
    return true;
}

}  // namespace

void SM_Check() {
    Snv1State& st = state();
    // Remote use: the break orders belong to the master computer.
    if (st.Run_Mode == 1) return;
    // An order is held: a newer file waits, unopened.
    if (st.Sm_Loaded == 1) return;
    // A break held when the program ended comes first; the order of the
    // next waits behind it.
    if (recallHeldBreak()) return;
    const BreakOrderRead read = ReadBreakOrder();
    if (read.status != BreakOrderStatus::Ready) return;

    const BreakOrder& o = read.order;
    const double now = Now();
    const BreakWindow window = BreakTimes(o, now);
    if (BreakEndReached(window, now)) {
        // Taken after its end (the program started late, or the order waited
        // behind a long break): it would break and resume at once. Dropped.
        const QString line = QStringLiteral("the break order for ") + breakSpan(window) +
                             QStringLiteral(" came after its end; it is dropped, no break is made");
        if (line != st.Sm_Dropped) {
            Notice("SM_Check", line);
            recordTake(o, true, now);
        }
        st.Sm_Dropped = line;
        removeOrderFile();
        return;
    }
    holdOrder(o, window, now);
    recordTake(o, false, now);
    removeOrderFile();
}

void LetGoRestart(const QString& why) {
    Snv1State& st = state();
    if (!st.Sm_Boot && !st.Sm_Restart) return;
    QStringList what;
    if (st.Sm_Boot) what << QStringLiteral("reboot");
    if (st.Sm_Restart) what << QStringLiteral("restart");
    Notice("Brk_TimeStep", QStringLiteral("the break from ") +
                               breakSpan(BreakWindow{st.Sm_BrkStartAt, st.Sm_BrkEndAt}) + QStringLiteral(" ran, its ") +
                               what.join(QStringLiteral(" and ")) + QStringLiteral(" let go: ") + why +
                               QStringLiteral("; the program does not end itself for it"));
    // The break held the air: the station manager reads the record as a
    // break that ran whose restart or reboot will not come, so it neither
    // waits for the program to end nor reboots, and calls nothing missed.
    const double now = Now();
    recordTake(st.Sm_Held, false, now, /*restartLetGo=*/true);
    st.Sm_Boot = false;
    st.Sm_Restart = false;
    BreakOrder without = st.Sm_Held;
    without.Sm_Boot = false;
    without.Sm_Restart = false;
    keepHeldBreak(without, st.Brk_Phase == kBrkOn);
}

void ReleaseHeldBreak() {
    state().Sm_Loaded = 0;
    const QString path = MapPath(HeldBreakPath());
    // A folder in its place holds no break (said when it was found).
    if (heldPlaceTaken(path)) return;
    Skip("Break: held-break file", [&path] {
        if (!RemoveBreakOrder(path)) Fail(QStringLiteral("the held-break file cannot be deleted"));
    });
}

namespace {

BreakWindow heldWindow() {
    const Snv1State& st = state();
    return BreakWindow{st.Sm_BrkStartAt, st.Sm_BrkEndAt};
}

// The request page's Break stands (Brk_Pressed; its button shows it).
bool breakStands() { return state().Brk_Pressed != kBreakOff; }

// The break starts: its settings apply. `fade`: the item on air may be
// faded out (as the order says); a break carried over or started before
// anything plays fades nothing.
void startBreak(bool fade) {
    Snv1State& st = state();
    // First: Skip_One skips without asking in phase 2, and the request page
    // takes a Break press after player 6 only from phase 2 on.
    st.Brk_Phase = kBrkOn;
    keepHeldBreak(st.Sm_Held, true);
    if (fade && st.Sm_Fade) Skip("Break start: fade", [] { frmViewer::instance().Skip_One(); });
    // A Break already standing is the operator's: it stays so, and the
    // break's end leaves it standing. One the break presses is its own.
    if (!breakStands()) {
        Skip("Break start: Break", [] { playoutLinkHooks().pressBreak(); });
        if (breakStands()) st.Brk_Pressed = kBreakScheduled;
    }
    if (st.Sm_CD && !st.CD_Shown) {
        Skip("Break start: show CD panel", [] {
            const CdPanelUnattended unattended;
            frmViewer::instance().CDButt_Click();
        });
    } else if (!st.Sm_CD && st.CD_Shown) {
        Skip("Break start: close CD panel", [] { Forms::unload<Form1>(); });
    }
    st.TwoFor_On = st.Sm_BlkPty;
    st.Blk_Songs = st.Sm_BlkSongs;
    Skip("Break start: djbp.ini", [] { BP_Ini(); });
    st.Tick_Cnt = 0;
}

// Ticks ahead of the clock within which a break that follows counts as
// starting where the one on air ends.
constexpr double kCarryLeadSeconds = 0.6;

// The break on air has ended. The order of the next waits unopened while
// one is held; when that break starts now (where this one ended, or by the
// next tick or two), it is taken first and the break goes on under its
// settings and end: the chain stays paused, nothing is faded or started.
// True when so.
bool carryOver() {
    Snv1State& st = state();
    if (st.Run_Mode == 1) return false;
    const BreakOrderRead read = ReadBreakOrder();
    if (read.status != BreakOrderStatus::Ready) return false;
    const double now = Now();
    const BreakWindow next = BreakTimes(read.order, now);
    if (!BreakStartDue(next, now + kCarryLeadSeconds / kDaySeconds) || BreakEndReached(next, now)) return false;
    const BreakWindow ended = heldWindow();
    holdOrder(read.order, next, now);
    recordTake(read.order, false, now);
    removeOrderFile();
    Notice("Brk_TimeStep", QStringLiteral("the break from ") + breakSpan(next) +
                               QStringLiteral(" follows the break that ended ") + CDateText(ended.end) +
                               QStringLiteral("; the chain stays paused"));
    startBreak(false);
    return true;
}

// The break is over while the operator's hold stands (the request page's
// Break or the on-air window's Pause At End, set before the break started):
// the break lets go of what is its own (its hold of the requests, the break
// held, its phase) and leaves the chain to the operator's Resume. A waiting
// order is taken.
void leaveTheOperatorsBreak() {
    Snv1State& st = state();
    Notice("Brk_TimeStep", QStringLiteral("the break from ") + breakSpan(heldWindow()) +
                               QStringLiteral(" is over; the operator's hold stands: the chain stays held until "
                                              "Resume is pressed"));
    ReleaseHeldBreak();
    st.Brk_Phase = kBrkNone;
    Skip("Break end: next order", [] { SM_Check(); });
}

void endBreak() {
    Snv1State& st = state();
    st.Brk_Phase = kBrkOver;
    st.Req_Hold = 0;
    Skip("Break end: Hold", [] { playoutLinkHooks().setHoldLit(false); });
    if (st.Brk_Pressed == kBreakScheduled) Skip("Break end: Resume", [] { playoutLinkHooks().pressBreak(); });
    else if (st.Brk_Pressed == kBreakOperator) leaveTheOperatorsBreak();
}

// An armed break whose end has come before it could start (the tick was
// held meanwhile) is let go with a log line instead of a break of no length,
// and recorded as dropped (it did not run); an order waiting behind it is
// taken at once.
void dropArmedBreak() {
    Snv1State& st = state();
    Notice("Brk_TimeStep",
           QStringLiteral("the break from ") + breakSpan(heldWindow()) +
               QStringLiteral(" reached its end before it could start; it is dropped, no break is made"));
    recordTake(st.Sm_Held, true, Now());
    ReleaseHeldBreak();
    st.Brk_Phase = kBrkNone;
    st.Req_Hold = 0;
    Skip("Break drop: Hold", [] { playoutLinkHooks().setHoldLit(false); });
    Skip("Break drop: next order", [] { SM_Check(); });
}

// The break on air asks the program to end itself (a restart or reboot).
bool restartBreak() {
    const Snv1State& st = state();
    return st.Sm_Boot || st.Sm_Restart;
}

// An item the break faded out (skipped with a fade) still fades.
bool fadeUnderWay() {
    const SlotTable& t = state().Sl_Table;
    for (int n = 1; n <= 6; ++n) {
        const int slot = PlayerSlot(n);
        if (t.Sl_Skipped[slot] && t.Sl_FadeOut[slot] &&
            Met("Break: fade under way", [n] { return Ply_Objs(n).PlayState() == media::kPlaying; }))
            return true;
    }
    return false;
}

// The station manager restarts the program or the computer at the break's
// end; the program goes now, asking nothing: true. Not under the
// operator's hold, which no restart may play over, nor when the program
// was held so long past the break's end that nobody waits to start it
// again: the restart is let go. Nor yet while a fade the break started
// runs (up to kFadeWaitTicks past the tenth tick).
bool endForRestart() {
    Snv1State& st = state();
    // Ended already: the process goes once the event loop has it back.
    if (programEnded()) return true;
    if (st.Brk_Pressed == kBreakOperator) {
        LetGoRestart(QStringLiteral("the operator's hold stood; the chain stays held until the operator's Resume"));
        return false;
    }
    const double late = (DateToLinear(Now()) - DateToLinear(st.Sm_BrkEndAt)) * kDaySeconds;
    if (late > kRestartLateSeconds) {
        LetGoRestart(QStringLiteral("the program was held until %1 s past the break's end, and the station manager "
                                    "no longer waits to start it again")
                         .arg(late, 0, 'f', 0));
        return false;
    }
    if (st.Tick_Cnt < kBreakEndTicks + kFadeWaitTicks && fadeUnderWay()) return false;
    Skip("Break: intake settings", [] { playoutLinkHooks().saveIntakeSettings(); });
    exitUnattended(st.Sm_Boot ? QStringLiteral("a reboot break") : QStringLiteral("a restart break"));
    return true;
}

// Seconds past its start from which a break's start is said to be late (it
// starts at the first tick past its start).
constexpr double kLateSeconds = 1.0;

// The break starts later than its time (its order came after it, or the tick
// was held): the log says by how much, and when the order came.
void sayLateStart() {
    const Snv1State& st = state();
    const double late = (DateToLinear(Now()) - DateToLinear(st.Sm_BrkStartAt)) * kDaySeconds;
    if (late < kLateSeconds) return;
    QString line = QStringLiteral("the break from ") + breakSpan(heldWindow()) +
                   QStringLiteral(" starts %1 s late").arg(late, 0, 'f', 1);
    if (st.Sm_TakenAt > st.Sm_BrkStartAt) line += QStringLiteral(": its order came at ") + CDateText(st.Sm_TakenAt);
    Notice("Brk_TimeStep", line);
}

// The look of every tick: the order file and the held-break file by the
// names the programs write, a stat each; only a file there is read
// (SM_Check), and a name in another case is found by the poll.
bool orderLookFinds() {
    const QString dir = InstallDir() + QLatin1Char('/');
    return QFileInfo::exists(dir + BreakOrderPath().section(QLatin1Char('\\'), -1)) ||
           QFileInfo::exists(dir + HeldBreakPath().section(QLatin1Char('\\'), -1));
}

}  // namespace

bool Brk_TimeStep() {
    Snv1State& st = state();
    // Nothing held: an order is taken on the tick it is there, so that one
    // written late starts at its time, or at once when that has passed.
    if (st.Sm_Loaded != 1 && st.Run_Mode != 1 && orderLookFinds()) Skip("Break: order look", [] { SM_Check(); });
    if (st.Brk_Phase == kBrkArmed) {
        // Not while the jukebox's first set is still loading (the playout
        // window not yet shown): the request page refuses a Break then.
        if (st.Sm_Loaded > 0 && frmViewer::instance().Visible() && BreakStartDue(heldWindow(), Now())) {
            if (BreakEndReached(heldWindow(), Now())) {
                dropArmedBreak();
            } else {
                sayLateStart();
                startBreak(true);
            }
        }
    } else if (st.Brk_Phase == kBrkOn) {
        // A restart or reboot break that reaches its end before its tenth
        // tick (its order came in its last seconds) ends the program now,
        // before the break would end; one still waiting to (for a fade) is
        // not ended meanwhile, one whose restart is let go ends as any.
        if (st.Sm_Loaded > 0 && restartBreak() && BreakEndReached(heldWindow(), Now()) && endForRestart()) return true;
        if (st.Sm_Loaded > 0 && !restartBreak() && BreakEndDue(heldWindow(), Now()) && !carryOver()) endBreak();
    }

    ++st.Tick_Cnt;
    if (st.Tick_Cnt >= kBreakEndTicks && st.Brk_Phase == kBrkOn && restartBreak() && endForRestart()) return true;
    if (st.Tick_Cnt >= kOrderPollTicks) {
        st.Tick_Cnt = 0;
        Skip("Break: order poll", [] { SM_Check(); });
    }
    return false;
}

void Brk_StartBeforePlay() {
    Snv1State& st = state();
    if (st.Brk_Phase != kBrkArmed || st.Sm_Loaded < 1 || !BreakStartDue(heldWindow(), Now())) return;
    if (BreakEndReached(heldWindow(), Now())) {
        dropArmedBreak();
        return;
    }
    startBreak(false);
    // The chain is held at the player that would start now, paused at its
    // start (the pause point), so that Resume starts it.
    if (st.Ply_Pause > 0) st.Ply_Pause = st.Ply_Now;
}

void ShowHold() {
    Skip("Hold: request page", [] { playoutLinkHooks().showBreak(); });
    if (FrmOnAir::isLoaded()) Skip("Hold: on-air window", [] { FrmOnAir::instance().showHold(); });
}

QString HoldRefusal() {
    const Snv1State& st = state();
    const QString notYet = QStringLiteral("Sorry, Not Yet");
    if (!frmViewer::isLoaded() || !frmViewer::instance().Visible()) return notYet;
    // A CD track in the mix: the CD panel hands back to the players itself.
    if (st.Brk_Phase < kBrkOn && st.CD_Mix == kCdMixPlaying) return notYet;
    return {};
}

int HoldPlayer() {
    const Snv1State& st = state();
    // A set being loaded (after player 6 or the seventh item): its player 1
    // is what the chain starts next.
    if (st.Ld_Busy == 1) return 1;
    if (st.Ply_Now < 6) return st.Ply_Now + 1;
    // Player 6 or the seventh item on air (the seventh player leaves Ply_Now at 6).
    const bool seventhOnAir = Met("Hold: seventh on air", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
    if (!seventhOnAir && Met("Hold: seventh due", [] { return Ply7_Due(); })) return kPauseSeventh;
    return 1;
}

void HoldAtEnd() {
    Snv1State& st = state();
    if (!breakStands()) {
        // The operator's, unless a scheduled break's start pressed it (it
        // says so after the press).
        st.Brk_Pressed = kBreakOperator;
        st.Ply_Pause = HoldPlayer();
    }
    ShowHold();
}

void PressHoldAtEnd() {
    // The scheduled break's press comes from the tick, and is never refused:
    // a break has started, and its playout window is shown.
    const QString refusal = HoldRefusal();
    if (!refusal.isEmpty()) {
        MsgBox(refusal, vbOKOnly);
        return;
    }
    HoldAtEnd();
}

bool ChainStands() {
    const Snv1State& st = state();
    if (st.Brk_Phase == kBrkOn) return true;
    if (st.Ply_Pause < 1) return false;
    if (st.Ply_Pause == st.Ply_Now) return true;
    return st.Ply_Pause == kPauseSeventh && st.Sl_Table.Sl_Done[6] == 1;
}

namespace {

// The seventh item plays with the playout tick off (in "M7" to its stop, in
// "S7" to its mix point): its own timer switches the tick on again.
bool seventhHoldsTick(frmViewer& viewer) {
    return !viewer.TimerViewer.Enabled() && MpFm7::isLoaded() && MpFm7::instance().APlayer7.Enabled() &&
           Met("Resume: seventh playing", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
}

// What the hold stopped for plays: the item on air, unless it is over.
void playOnAfterHold(frmViewer& viewer) {
    Snv1State& st = state();
    const int n = st.Ply_Now;
    if (n < 1 || n > 6) return;
    MediaPlayer& onAir = Ply_Objs(n);
    const int playState = onAir.PlayState();
    // A faded item (skipped, or faded out by a break) is over: never played
    // again from where it stands. One still fading goes on fading.
    const bool over = st.Sl_Table.Sl_Skipped[n];
    if (playState == media::kPlaying || (playState == media::kPaused && !over)) {
        onAir.play();
        NameLetGoPlayer(viewer);
        return;
    }
    if (playState == media::kPaused) Skip("Resume: stop the faded item", [&onAir] { onAir.Stop(); });
    StartNextAfterBreak(viewer);
}

}  // namespace

void ResumeHold() {
    Snv1State& st = state();
    st.Brk_Pressed = kBreakOff;
    // The player on air resumes where it stands (a paused one plays on, a
    // playing one goes on playing); when it has finished, the next one starts
    // and is the one on air. Either way the main window names it: nothing is
    // held any more.
    st.Ply_Pause = 0;
    ShowHold();
    frmViewer& viewer = frmViewer::instance();
    Skip("Resume: File > Pause", [] { LetPauseGo(); });
    playOnAfterHold(viewer);
    if (!seventhHoldsTick(viewer)) viewer.TimerViewer.setEnabled(true);
    // A scheduled break held but not started stays held and starts at its
    // time: the operator's Resume ends the operator's own pause, and only a
    // scheduled break that has started.
    if (st.Brk_Phase == kBrkArmed && st.Sm_Loaded > 0) return;
    // A restart or reboot break ended before it ended the program: its
    // restart does not come, and the station manager is told so.
    if (st.Brk_Phase == kBrkOn && st.Sm_Loaded > 0)
        Skip("Resume: restart", [] { LetGoRestart(QStringLiteral("the operator's Resume ended the break first")); });
    ReleaseHeldBreak();
    st.Brk_Phase = kBrkNone;
    // The break ends now, whatever the order said.
    const double now = Now();
    st.Sm_BrkDate = DatePart(now);
    st.Sm_BrkEnd = TimePart(now);
    st.Sm_BrkEndAt = now;
    // The order of a break that follows waits, unopened, while one is held:
    // taken now, it starts at its own time rather than at the next poll.
    Skip("Resume: break order", [] { SM_Check(); });
}

bool Brk_PauseStep() {
    Snv1State& st = state();
    if (st.Ply_Pause == kPauseSeventh && !Met("Pause point: seventh due", [] { return Ply7_Due(); })) {
        st.Ply_Pause = 1;
        Notice("Brk_PauseStep", QStringLiteral("the seventh item no longer waits to follow player 6: the chain holds "
                                               "at the next set's player 1"));
        ShowHold();
    }
    if (st.Ply_Pause < 1 || st.Ply_Pause != st.Ply_Now) return false;
    const int n = st.Ply_Now;
    Skip("Pause point: pause", [n] {
        MediaPlayer& p = Ply_Objs(n);
        if (p.PlayState() != media::kPaused) p.pause();
    });
    Skip("Pause point: unmute", [n] {
        MediaPlayer& p = Ply_Objs(n);
        if (p.Mute()) p.setMute(false);
    });
    Skip("Pause point: start point", [&st, n] {
        MediaPlayer& p = Ply_Objs(n);
        const double start = st.Sl_Table.Sl_Start[n];
        if (p.CurrentPosition() != start) p.setCurrentPosition(start);
    });
    // The tick runs on while the chain is held, so that a break order is
    // taken and a break starts and ends at its times; the hold waits for
    // Resume.
    return true;
}

}  // namespace snv
