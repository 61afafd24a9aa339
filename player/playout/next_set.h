#pragma once
// Filling the next set in the background. While a set plays, Load_Up asks the
// selection engine for every empty slot among the next set's slots 7 to 12
// (up to the slot the tick names in Ply_Ld), moves a song parked behind its
// chart intro (slot 13) into the first empty one instead, and on the way
// fills the seventh player's slot 14 and the CD slot 15. The playout tick
// decides when (Fill_Check): once the item on air is far enough in, during
// the second item of a set for slots 7 and 8, during the third for the rest.
//
// During a pass the playout tick is off, the loading window lists the titles
// as they are chosen and the request page shows a notice in place of its
// marquee; Ld_End is above 0 for exactly that time and keeps a second pass out.

#include <QString>

namespace snv {

// Playable seconds of an item (after its intro, before its mix point) at or
// below which no fill starts during it: Short_Sel is set instead.
constexpr double kShortItemSeconds = 55;
// A fill starts only once the item on air is this far past its intro ...
constexpr double kFillAfterIntro = 2;
// ... and past this position.
constexpr double kFillAfterPosition = 15;

// What the tick's fill step does for the item on air.
struct FillDecision {
    int shortSel = 0;     // the new Short_Sel: 1 when the item is too short for a fill
    bool loadUp = false;  // call Load_Up now
};

// The fill step for an item with the given end, mix-out lead and mix-in
// (seconds) at `position`, with `ldPend` 1 when a fill is due. An item whose
// end is not known (0 or below) is not a short one.
FillDecision fillDecision(double end, double mixOut, double mixIn, double position, int ldPend);

// The last slot a pass fills (its Ld_End) for Ply_Ld on entry: Ply_Ld itself,
// or 12 when it is above 8 (the rest of the next set).
int fillPassEnd(int plyLd);

// The loading window's search line at the start of a pass: "Searching Hot
// List" when the chart feature is on and its countdown is at 0, else the
// countdown ("Count =  3").
QString fillSearchLine(int twoXOn, int chartCnt);

// The playout tick's fill step for the item on air (player Ply_Now, 1 to 6):
// sets Short_Sel and calls Load_Up when a fill is due (Ld_Pend 1) and the
// item is far enough in. Reads the position of player Ply_Now.
void Fill_Check();

// One fill pass up to slot Ply_Ld (the caller sets it first). Does nothing
// while a pass runs. Ends with the playout tick on, Ld_Pend and Ld_End 0,
// the loading window hidden and the normal mouse pointer.
void Load_Up();

}  // namespace snv
