#pragma once
// The seven player windows MpFm1 .. MpFm7, one window class per player,
// differing only in their number. Each holds one media player control;
// player n plays slot n, player 7 slot 14. They stay loaded and hidden for
// the whole run and are shown only as video windows.

#include <memory>

#include "platform/form.h"
#include "platform/media.h"

namespace snv {

template <int N>
class MpFm : public FormOf<MpFm<N>> {
public:
    MpFm();
    ~MpFm() override;

    // The player control (MediaPly1 .. MediaPly7).
    MediaPlayer& MediaPly() { return *player_; }

private:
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
