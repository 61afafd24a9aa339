#pragma once
// The seven player windows MpFm1 .. MpFm7, one window class per player,
// differing only in their number. Each holds one media player control
// (MediaPly1 .. MediaPly7); player n plays slot n, player 7 slot 14. The
// windows stay loaded and hidden for the whole run and are shown only as
// video windows.
//
// Their event handlers are where the slot table learns that an item really
// started (state 3, measured length stored) or finished (done 1). While the
// load cycle runs (Ld_Busy) the state events are ignored, so opening and the
// silent pre-roll mark nothing. A player error goes to the item loader
// (Item_Failed: a log line, another item for a slot still loading; no box);
// closing a player window skips the item on air instead.

#include <memory>

#include "platform/form.h"
#include "platform/media.h"
#include "platform/timer.h"

namespace snv {

template <int N>
class MpFm : public FormOf<MpFm<N>> {
public:
    MpFm();
    ~MpFm() override;

    // The close request: skips the item on air without a question and keeps the window.
    void Form_Unload(int& Cancel) override;

    // The player control's events.
    void MediaPly_PlayStateChange();
    void MediaPly_Error();

    // The player control (MediaPly1 .. MediaPly7).
    MediaPlayer& MediaPly() { return *player_; }

    // The seventh player's one-second timer (window MpFm7 only; off until the
    // playout tick starts the seventh item).
    Timer APlayer7;
    void APlayer7_Timer();

private:
    // The seventh item's turn is over: hide, mark slot 14 done and empty, let the playout tick run.
    void KickOut();

    std::unique_ptr<MediaPlayer> player_;
};

using MpFm1 = MpFm<1>;
using MpFm2 = MpFm<2>;
using MpFm3 = MpFm<3>;
using MpFm4 = MpFm<4>;
using MpFm5 = MpFm<5>;
using MpFm6 = MpFm<6>;
using MpFm7 = MpFm<7>;

extern template class MpFm<1>;
extern template class MpFm<2>;
extern template class MpFm<3>;
extern template class MpFm<4>;
extern template class MpFm<5>;
extern template class MpFm<6>;
extern template class MpFm<7>;

}  // namespace snv
