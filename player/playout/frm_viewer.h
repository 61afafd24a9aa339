#pragma once
// The playout window: the operator's view of the jukebox (the titles and
// status lines of the seven players and of the next set, progress bars and
// five buttons), and the owner of the playout tick TimerViewer (300 ms, off
// until "Run Juke Box").
//
// This file holds the window, its load cycle (Load_It, Cue_Set, BKWait), the
// members other windows call (Duration_Fix, Skip_One, P_view) and the button
// handlers "Run Juke Box" brings in line with the settings. The tick's other
// duties (mix-out, set change, fader, background fill, breaks) are called
// from TimerViewer_Timer as they are added.

#include "platform/color.h"
#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/timer.h"

namespace snv {

class frmViewer : public FormOf<frmViewer> {
public:
    // Button colours that carry state: off or hidden, on or shown, silent change-over.
    static constexpr Color kLightBlue = 16744576;  // &HFF8080
    static constexpr Color kLightGreen = snv::kLightGreen;
    static constexpr Color kGrey = 12632256;  // &HC0C0C0
    // Ticks (30 s) the load cycle waits at its end for a first item of the
    // set to be ready before it asks for other items for the slots whose
    // items are still opening.
    static constexpr int kOpenTicks = 100;

    frmViewer();
    void Form_Load() override;
    // A shown window asks before it stops the players; a hidden one unloads quietly.
    void Form_Unload(int& Cancel) override;

    // The playout tick.
    void TimerViewer_Timer();

    // One step of the load cycle: opens the players of a set one per tick,
    // then cues those that are ready and starts the first of them; the items
    // before it that are still opening are passed over, those after it are
    // cued when they come (cueLate). An item that could not be opened gets
    // another at once. Runs while Ld_Busy is 1.
    void Load_It();
    // Player n (1..6) whose item came after the load cycle ended: cued now
    // when it is ready. True when the player is cued (or never waited).
    bool cueLate(int n);
    // Holds the user-interface thread for the given seconds (the anti-skip wait).
    void BKWait(double seconds);

    // The captions that tell what plays and what comes next.
    void P_view();
    // Stores the length that player n (1..7) measured for the item it has
    // just started in the item's song row, and pulls its end point to the end
    // of the media when they are less than a second apart.
    void Duration_Fix(int player);
    // Skips the item on air (the operator's Skip/Eject, a closed player window).
    void Skip_One();

    // Buttons.
    void CDButt_Click();
    void Cmd7th_Click();
    void CmdSc_Click();
    void VidButt_Click();
    void Command7_Click();
    // Button k (1..6) of ClrCue: after the operator confirms, empties slot
    // k + 6 of the next set, its title line and the button; the next fill
    // chooses again for that slot.
    void ClrCue_Click(int Index);

    // Title lines 1-6 of players 1 to 6, 7-12 of the next set, 13 of the
    // seventh item; status lines 14-19 of players 1 to 6, 20 of player 7;
    // 0 the next-set heading; 21 the first-set notice.
    ControlArray<Label> Label1{this, 0, 21};
    ControlArray<ProgressBar> ProgressBar1{this, 1, 7};
    // Button k removes the item chosen for slot k + 6.
    ControlArray<CommandButton> ClrCue{this, 1, 6};
    CommandButton Cmd7th{this};
    CommandButton CmdSc{this};
    CommandButton CDButt{this};
    CommandButton VidButt{this};
    CommandButton Command7{this};
    Timer TimerViewer;
    // The window's view of the song table (measured lengths).
    DataControl Data1{this};

private:
    // The cueing pass over players 1 to 6.
    void Cue_Set();
    // Cues player k's ready item: play range, start position, pre-roll (when
    // asked and the anti-skip mode has one), start volume, captions.
    void cueItem(int k, bool preRoll);
    // The items of the players opened so far that could not be opened (or
    // were lost since) get others. False when the loader gave up the start.
    bool replaceFailedItems();
    // Another item for slot n, opened in player n. False when the loader gave up.
    bool replaceItem(int n);
    // Whether an item of the set is ready to start it; while none is, after
    // kOpenTicks ticks the items still opening are replaced.
    bool setReady();
    // Ends a load cycle whose start the item loader gave up.
    void stopCycle();
    // The title line of player n: "DJ" n " " title.
    void showCued(int n);
};

}  // namespace snv
