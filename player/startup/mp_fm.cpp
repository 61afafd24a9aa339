/*
 * Defines the player window template outside its header, so a player number missing from the
 * instantiations at the end would fail to link.
 */
#include "player/startup/mp_fm.h"

#include "platform/text.h"

namespace snv {

template <int N>
MpFm<N>::MpFm() {
    this->setCaption(QStringLiteral("Player") + NumText(N));
    this->Move(0, 0, 4800, 3600);
    player_ = CreateMediaPlayer(this->containerWidget());
}

template <int N>
MpFm<N>::~MpFm() = default;

template class MpFm<1>;
template class MpFm<2>;
template class MpFm<3>;
template class MpFm<4>;
template class MpFm<5>;
template class MpFm<6>;
template class MpFm<7>;

}  // namespace snv
