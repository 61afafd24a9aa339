#pragma once
// The scheduled-break steps of the playout tick. A break order read from
// djsm.ini (SM_Check) arms a break (Brk_Phase 1); these steps start
// it at its start time by pressing the request page's Break, so that the
// chain pauses at the next player, apply its settings, end the program
// itself a few seconds into a restart or reboot break, and press Resume once
// its end time has passed.
//
// The tick (frmViewer::TimerViewer_Timer) calls them near its beginning:
//
//     if (st.Ld_Busy == 1) Load_It();     // the load cycle step
//     if (Brk_TimeStep()) return;          // right after it
//     if (Brk_PauseStep()) return;         // next, before the button refresh
//     ...                                  // the button refresh, the Ld_Busy exit, ...
//
// Each returns true when the tick must end at once, with TimerViewer as the
// step left it; false lets the tick go on.
//
// The pause point leaves the tick on, so that these two steps keep running
// while the chain stands paused: the break still ends at its end time, a
// restart or reboot break still ends the program on its tenth tick when the
// chain paused within its first ticks, and while the operator's hold stands
// (the request page's Break or the on-air window's Pause At End, pressed
// before a break starts, or with none held) an order is taken and a break
// starts and ends at its times while the chain is held.

#include <QString>

#include "shared/break_order.h"

namespace snv {

// The break the program holds is kept in the held-break file
// (HeldBreakPath, shared/break_order.h) from its order's take to its release.

// The break order poll. An order is taken only whole: a file that is
// incomplete or invalid (the station manager may still be writing it) arms
// nothing and stays for the next poll. A taken order arms the break and the
// file is deleted; a file that cannot be deleted stays and is read again
// once the order just taken has been released. An order whose end has come
// (BreakEndReached) arms nothing: it is deleted and logged as dropped (once,
// should it stay). The main window's SM_Check forwards here.
//
// It runs on every tick while no break is held and the order file (or the
// held-break file) is there by the name the programs write, a stat each, so
// an order is taken on the tick it comes; besides, every kOrderPollTicks
// ticks (a name in another case), when the jukebox starts (an order written
// before is taken at once) and at every Resume (the order of the next break
// waits, unopened, while one is held).
//
// A taken order is also written to the held-break file (HeldBreakPath),
// marked once its break has started, and removed when the break is
// released. While nothing is held, that file comes first: the break held
// when the program ended (killed, crashed, restarted) is held again while
// its end has not come, logged, and the order file waits behind it; one
// whose end has come is removed, logged, and when it had not started it is
// recorded as dropped; one that cannot be read is let go, logged once until
// its fault changes. A folder in the file's place is said once (breaks are
// then held without it) and is not taken for a file anywhere else.
//
// Every order taken or dropped is recorded in djtaken.ini (BreakTakePath:
// the order, Taken or Dropped, the moment) before the order file is
// deleted; the record stays after the break, for the station manager. So is
// every break held and let go before it started (Dropped): its end came
// while the tick was held, or while the program was not running.
void SM_Check();

// Releases the break held (Sm_Loaded 0) and removes the held-break file:
// at Resume of a break that has started (or is over) and when a break is
// dropped.
void ReleaseHeldBreak();

// The restart or reboot of the break on air (it has started: it holds the
// air) will not come: the program will not end itself for it. Logged once
// with `why` as a break that ran with its restart let go, recorded so in
// djtaken.ini (Ran: the station manager then neither waits to start the
// program nor reboots, and calls the break run), and the break held on
// without it (the held-break file too, so a later start inside the break
// does not end the program either). Nothing when the break held asks for
// neither.
void LetGoRestart(const QString& why);

// The operator's hold of the chain. One hold, Brk_Pressed, set and cleared
// alike by the request page's Break and Resume and the on-air window's
// Pause At End and Resume; a scheduled break presses the page's button at
// its start and end. The page's button and the on-air window show it.
//
// Both windows take a hold by one rule (PressHoldAtEnd): wherever the chain
// can stop before the item after the one on air, the press is taken and the
// hold kept, whatever that item is (the next player, the seventh item, the
// next set's player 1); where it cannot, both refuse it with the same words.

// Why the chain cannot hold at the end of the item on air now, in the words
// both windows refuse a press with; empty when it can. Refused: before the
// jukebox has run (its playout window is not shown), and while a CD track
// plays in the mix, unless a scheduled break has started.
QString HoldRefusal();

// The player the chain holds at for a hold taken now: the one after the
// player on air; after player 6 the seventh item when one waits to follow it
// (kPauseSeventh), else player 1 of the next set, as during the seventh
// item and while a set is being loaded.
int HoldPlayer();

// Holds the chain at the end of the item on air: the player HoldPlayer
// names pauses at its start when the chain reaches it (Ply_Pause), or, held
// before the seventh item, nothing after player 6 starts. The hold is the
// operator's (kBreakOperator) unless the start of a scheduled break says it
// pressed it. A break that starts while it stands keeps it as the
// operator's. Nothing but the showing when a hold stands already.
void HoldAtEnd();

// Either window's press that takes a hold (the page's Break, the on-air
// window's Pause At End): refused with HoldRefusal's words in a box, else
// HoldAtEnd.
void PressHoldAtEnd();

// Lets the hold go: what the chain stopped for plays, one item: the player
// held at its start plays; the item on air plays on where it stands (a
// paused one plays, a playing one goes on); one that has finished, or was
// faded out (a skip, a break's fade), is never played again: it is stopped
// and the next one of the set starts (after player 6 the tick hands over to
// the seventh item or the next set). The players File > Pause paused go on
// with it (LetPauseGo). The tick runs again, unless the seventh item plays
// with the tick off (its timer gives the tick back at its mix point or
// stop). A scheduled break that has started (or is over) ends now: its
// restart or reboot, if it has not yet ended the program, is let go
// (LetGoRestart), and the order of the next is taken (SM_Check). A
// scheduled break held but not started stays held and starts at its time.
void ResumeHold();

// The chain stands still for a break or the operator's hold: a scheduled
// break has started, or the chain has reached the hold (the player it pauses
// at is on air, held at its start, or player 6 has finished before the
// seventh item held back). Nothing of the chain plays by itself then.
bool ChainStands();

// The request page's button and the on-air window show the hold as it stands.
void ShowHold();

// The load cycle calls this just before the first set's player 1 would
// start: an armed break whose start has come (a program started inside a
// break) starts now, fading nothing, and the chain is held at player 1,
// paused at its start, so nothing plays before the break's end and Resume
// starts player 1. One whose end has come is dropped as the timing step
// drops it.
void Brk_StartBeforePlay();

// Ticks into a restart or reboot break (counting the tick it started in) at
// which the program ends itself: 10 ticks of 300 ms, about 3 s.
constexpr int kBreakEndTicks = 10;
// Ticks past those that the program's end waits at most for a fade under
// way (a faded item ends within ten seconds).
constexpr int kFadeWaitTicks = 40;
// Ticks between two full polls of the break order (about 45 s).
constexpr int kOrderPollTicks = 150;

// The break timing step, in this order:
//  - the order look, while no break is held (see SM_Check).
//  - start test, while an order is armed (Brk_Phase 1, Sm_Loaded above 0),
//    the playout window is shown (the jukebox's first set has loaded) and
//    the clock is past the break's start (BreakStartDue). When the end
//    has come as well (the tick was held past it), the break is dropped with
//    a log line and its record (Dropped): released (Sm_Loaded 0, Brk_Phase
//    0, requests no longer held) and a waiting order taken (SM_Check). Otherwise: a start a second
//    or more past its time is logged, with how late and when its order
//    came (after its start); Brk_Phase 2;
//    Skip_One when the order fades (it skips without asking in phase 2);
//    Break pressed when no hold stands (the pause is then the break's own,
//    Brk_Pressed; a hold standing already, from the request page's Break or
//    the on-air window's Pause At End, stays the operator's); the CD panel shown or closed as the order says; the
//    order's block-party values into TwoFor_On and Blk_Songs and saved
//    (BP_Ini); Tick_Cnt 0.
//    The end test waits for the next tick.
//  - otherwise, in phase 2, a restart or reboot break whose end has come
//    ends the program (as on its tenth tick, below): one started in its last
//    seconds would otherwise end first; one whose restart waits for a fade
//    is not ended meanwhile. Then the end test, once the clock is
//    more than a second past the break's end (BreakEndDue). When the order of the next break
//    waits and that break's start has come (or comes within two ticks), it
//    is taken and the break carries over: phase 2 under the new order's
//    settings and end (CD panel, block party, restart or reboot, Tick_Cnt
//    0), nothing faded, Break not pressed again, requests still held, the
//    chain still paused; logged. Otherwise: Brk_Phase 3, requests no longer
//    held (Req_Hold 0, Hold back to the button face), Resume pressed when
//    the button says "Resume" and the break pressed Break itself (phase 0
//    again). A hold the operator set before the start stands: the
//    break is released (phase 0, a waiting order taken), logged, and the
//    chain stays held until the operator's Resume.
//  - Tick_Cnt counted; from the tenth tick of a restart or reboot break the
//    request intake settings are saved when that window is shown and the
//    program ends (EndProgram): true. Not while an item the break faded out
//    still fades (the fader ends it within ten seconds; waited for up to
//    kFadeWaitTicks more ticks), so the listener hears the fade to its end.
//    Under the operator's hold (set before the break started) the
//    program does not end at all: the restart or reboot is let go
//    (LetGoRestart), so that nothing plays over the operator's hold; nor
//    when the program was held past the break's end by more than
//    kRestartLateSeconds (the station manager no longer waits for it).
//  - every kOrderPollTicks ticks Tick_Cnt goes back to 0 and SM_Check polls
//    for a break order (as the look does, and by a name in any case).
// A failing statement is skipped; the step goes on with the next.
bool Brk_TimeStep();

// The pause point: when Ply_Pause names the player on air (Ply_Now), that
// player (started muted by the mix-out scan, or not started at all by the
// load cycle) is paused, unmuted and set back to its slot's start point, and
// the tick ends: true. The tick stays on, so that a break order is taken and
// a break starts and ends at its times while the chain is held (the hold
// stands: HoldAtEnd); the player is held so on the following ticks (commands
// it already obeys are not sent again) until Resume. False when the chain
// does not pause here. A hold before the seventh item whose item no longer
// waits to follow player 6 (the seventh player switched off, its item lost)
// becomes a hold at the next set's player 1.
bool Brk_PauseStep();

}  // namespace snv
