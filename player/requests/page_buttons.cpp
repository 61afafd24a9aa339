// The request page's Block Party, marquee and other page buttons.
#include "platform/color.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/requests/request.h"
#include "player/schedule/form2.h"
#include "player/schedule/main_window_calls.h"
#include "player/requests/placement.h"
#include "player/state.h"

namespace snv {

namespace {
// The video button's off look.
constexpr Color kVideoOffBlue = RGB(128, 128, 255);
}  // namespace

// The button is redrawn before the message box opens, so it already shows the new state behind it.
void Request::CmdBP_Click() {
    Snv1State& st = state();
    st.TwoFor_On = !st.TwoFor_On;
    blockPartyButton();
    if (st.TwoFor_On)
        MsgBox(QStringLiteral("Block Party will reset at midnight automatically"), vbOKOnly,
               QStringLiteral("Block Party Info"));
}

// Expects Mq_Page from 1 to kMarqueePages; page 3 gives snvhead3.htm. Command6_Click calls it only
// after ruling out the step past the last page.
void Request::reqbr() {
    Snv1State& st = state();
    st.Mq_Path = QStringLiteral("c:\\ktrvsnv\\manual\\snvhead") + NumText(st.Mq_Page) + QStringLiteral(".htm");
    // A page that cannot be opened shows whatever the browser shows.
    Skip("Request: marquee", [&] { Marquee.navigate(st.Mq_Path); });
}

void Request::Command6_Click() {
    Snv1State& st = state();
    st.Mq_Page = static_cast<int>(static_cast<qint16>(st.Mq_Page + 1));
    // From 0, ten presses show pages 1 to 10. The eleventh makes 11, which switches the marquee
    // off and returns to 0, so the next press starts at page 1.
    if (st.Mq_Page == kMarqueePages + 1) {
        st.Mq_Page = 0;
        st.Mq_Show = false;
        ReqBrowser1.setVisible(false);
        ReqBrowser1.setTag(QStringLiteral("0"));
    } else {
        st.Mq_Show = true;
        ReqBrowser1.setVisible(true);
        ReqBrowser1.setTag(QStringLiteral("1"));
        reqbr();
    }
}

// Changes only what is seen: the page number, Mq_Show and the tag stay, so the marquee returns on
// the same page.
void Request::Command12_Click() { ReqBrowser1.setVisible(!ReqBrowser1.Visible()); }

void Request::Command9_Click() {
    Form2& w = Form2::instance();
    PlaceStandard(w);
    w.Show();
}

void Request::Command13_Click() {
    MsgBox(QStringLiteral("This will create data for your web request pages (Published by the station manager).\n"
                          "NOTE -- The System automatically performs this task between 12am and 1am each day if "
                          "the Sonvare is running"),
           vbOKOnly);
    // The same call nightlyJob makes for the web list.
    wiz_it();
}

void Request::cmdClose_Click() { RunJukebox(); }

void Request::Image1_Click() {
    Frame4.setVisible(false);
    Image1.setVisible(false);
    Frame4.setToolTipText(QString());
    Image1.setToolTipText(QString());
    frmViewer& viewer = frmViewer::instance();
    viewer.VidButt.setBackColor(kVideoOffBlue);
    // nightlyJob compares this caption with "Video On" to decide whether Frame4 stays visible, so
    // the wording matters.
    viewer.VidButt.setCaption(QStringLiteral("Video Off"));
    const int onAir = state().Ply_Now;
    // Ply_Forms is asked only for players 1 to 7; with any other value no player window is hidden.
    if (onAir >= 1 && onAir <= 7) Ply_Forms(onAir).Hide();
}

}  // namespace snv
