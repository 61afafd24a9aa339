#pragma once
// The seven player windows MpFm1 .. MpFm7, one window class per player,
// differing only in their number. They stay loaded and hidden for the whole
// run and are shown only as video windows.

#include "platform/form.h"

namespace snv {

template <int N>
class MpFm : public FormOf<MpFm<N>> {
public:
    MpFm();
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
