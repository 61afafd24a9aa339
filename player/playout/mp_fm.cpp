#include "player/playout/mp_fm.h"

#include "platform/errors.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/item_loader.h"
#include "player/playout/seventh_player.h"
#include "player/state.h"

namespace snv {

template <int N>
MpFm<N>::MpFm() {
    this->setCaption(QStringLiteral("Player") + NumText(N));
    this->setTag(QStringLiteral(" Player") + Str(N));
    this->Move(0, 0, 4800, 3600);
    player_ = CreateMediaPlayer(this->containerWidget());
    player_->setPlayStateChangeHandler([this](int, int) { MediaPly_PlayStateChange(); });
    player_->setErrorHandler([this] { MediaPly_Error(); });
    if constexpr (N == 7) {
        APlayer7.setInterval(1000);
        APlayer7.setHandler([this] { APlayer7_Timer(); });
    }
}

template <int N>
MpFm<N>::~MpFm() = default;

template <int N>
void MpFm<N>::MediaPly_PlayStateChange() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    constexpr int slot = N == 7 ? 14 : N;
    // Opening and the silent pre-roll of the load cycle mark nothing.
    if (st.Ld_Busy > 0) return;
    // Player 7 playing: its next stop ends the seventh item's turn.
    if constexpr (N == 7) {
        if (player_->PlayState() == media::kPlaying) st.Ply7_Played = 1;
    }
    if (player_->PlayState() == media::kPlaying && t.Sl_State[slot] != kSlPlaying) {
        t.Sl_State[slot] = kSlPlaying;
        // Without the playout window (torn down after a failed start) there is
        // no video switch and no length to measure.
        if (frmViewer::isLoaded()) {
            frmViewer& viewer = frmViewer::instance();
            if (viewer.VidButt.BackColor() != frmViewer::kLightBlue) this->Show();
            Screen::SetBusy(true);
            viewer.Duration_Fix(N);
            Screen::SetBusy(false);
        }
    }
    if (player_->PlayState() == media::kStopped) {
        if constexpr (N == 7) {
            KickOut();
        } else {
            this->Hide();
            t.Sl_Done[slot] = 1;
        }
    }
}

template <int N>
void MpFm<N>::MediaPly_Error() {
    // The seventh player reports only while it is enabled.
    if constexpr (N == 7) {
        if (state().Ply7_On != 1) return;
    }
    Item_Failed(N, player_->ErrorDescription() + this->Tag());
}

template <int N>
void MpFm<N>::Form_Unload(int& Cancel) {
    Snv1State& st = state();
    st.Skip_Quiet = 1;
    Skip("Player window: skip", [] { frmViewer::instance().Skip_One(); });
    st.Skip_Quiet = 0;
    Cancel = 1;
}

template <int N>
void MpFm<N>::KickOut() {
    Ply7_KickOut();
}

template <int N>
void MpFm<N>::APlayer7_Timer() {
    snv::APlayer7_Timer();
}

template class MpFm<1>;
template class MpFm<2>;
template class MpFm<3>;
template class MpFm<4>;
template class MpFm<5>;
template class MpFm<6>;
template class MpFm<7>;

}  // namespace snv
