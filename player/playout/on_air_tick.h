#pragma once
// The playout tick's on-air step: keeps the on-air window (frm_on_air.h) up
// to date around the mix points of the item on air, P = Ply_Now.
//
// Runs only while the pop-up is enabled (Air_State 1) and no CD track is on
// air (CD_Mix not 2). With Mix_Left the seconds from the player's position
// to its mix point (Sl_End - Sl_MixOut), the window is due
//   1  when the mix point is less than 20 s ahead: "SOON", the seconds to
//      it ("Voice Over In:") and the talk time of the mix;
//   2  when the mix point has passed (less than 1 s ahead): "N O W" and the
//      talk time left of the mix ("Voice Over Remaining:");
//   3  while the item is still in its intro (position before Sl_MixIn; this
//      wins over 2): "N O W" and the intro seconds left.
// A due window is loaded and shown (beside the request page when that is on
// screen, else at the left edge), its titles filled with the item on air and
// the next three (the seventh item in its place when Ply7_On is 1). A
// window that is no longer due is unloaded, unless a hold stands (it offers
// its Resume then). Air_State is 1 again at the end.
// Counts are whole seconds rounded half to even; the big word changes colour
// each time the count it goes with changes.

namespace snv {

void OnAirTick();

}  // namespace snv
