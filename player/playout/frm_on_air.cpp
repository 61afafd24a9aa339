#include "player/playout/frm_on_air.h"

#include <QFont>
#include <algorithm>

#include "platform/errors.h"
#include "platform/media.h"
#include "platform/text.h"
#include "player/playout/breaks.h"
#include "player/playout/player_set.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/video_window.h"
#include "player/schedule/main_window_calls.h"
#include "player/state.h"

namespace snv {

namespace {
void emphasise(Label& label, int pointSize) {
    QFont f = label.widget()->font();
    f.setBold(true);
    f.setPointSize(pointSize);
    label.widget()->setFont(f);
}

// One line of three labels: a heading, a count and its unit.
void placeLine(Label& heading, Label& count, Label& unit, const char* text, double top) {
    heading.setCaption(QString::fromLatin1(text));
    heading.Move(120, top, 2400, 255);
    count.setCaption(QStringLiteral("0"));
    count.Move(2580, top, 720, 255);
    unit.setCaption(QStringLiteral("Sec"));
    unit.Move(3360, top, 480, 255);
}
}  // namespace

FrmOnAir::FrmOnAir() {
    setCaption(QStringLiteral("Sonvare Is On The Air"));
    Move(0, 0, 4950, 4410);

    Frame1.Move(60, 0, 4740, 3960);
    OnAir.setCaption(QStringLiteral("ON THE AIR"));
    OnAir.Move(120, 180, 2520, 435);
    OnAir.setForeColor(kRed);
    emphasise(OnAir, 14);
    Label1.setCaption(QStringLiteral("NOW"));
    Label1.Move(2760, 180, 1860, 435);
    Label1.setForeColor(kRed);
    emphasise(Label1, 14);

    Label3.setCaption(QStringLiteral("PLAYING NOW"));
    Label3.Move(120, 720, 4500, 255);
    LblComing(0).Move(120, 975, 4500, 255);
    Label4.setCaption(QStringLiteral("COMING UP NEXT"));
    Label4.Move(120, 1290, 4500, 255);
    for (int k = 1; k <= 3; ++k) LblComing(k).Move(120, 1545 + (k - 1) * 255, 4500, 255);
    for (int k = 0; k <= 3; ++k) LblComing(k).setCaption(QStringLiteral("-"));

    placeLine(Label8, Label9, Label10, "Talk Time This Mix:", 2400);
    placeLine(Label5, Label6, Label7, "Voice Over In:", 2700);
    placeLine(Label2, Label11, Label12, "Voice Over Remaining:", 3000);

    Label13.setCaption(QString());
    Label13.Move(120, 3420, 2640, 375);
    Command1.setCaption(QStringLiteral("&Pause At End"));
    Command1.Move(2820, 3360, 1800, 435);
    Command1.Click = [this] { Command1_Click(); };
    Command2.setCaption(QStringLiteral("&Resume"));
    Command2.Move(2820, 3360, 1800, 435);
    Command2.Click = [this] { Command2_Click(); };
}

// A hold may have been set before the window came up (by the request
// page's Break, a scheduled break or an earlier Pause At End): the window
// then offers Resume.
void FrmOnAir::Form_Load() { showHold(); }

void FrmOnAir::showHold() {
    const Snv1State& st = state();
    const bool held = st.Brk_Pressed != kBreakOff || st.Ply_Pause != 0;
    Command1.setVisible(!held);
    Command2.setVisible(held);
    if (held) showPauseNotice();
    else Label13.setCaption(QStringLiteral(" "));
}

// "Plyr 3 will pause, Press", read together with the Resume button beside it.
void FrmOnAir::showPauseNotice() {
    Label13.setCaption(QStringLiteral("Plyr") + Str(state().Ply_Pause) + QStringLiteral(" will pause, Press"));
}

void FrmOnAir::Command1_Click() { PressHoldAtEnd(); }

// Clears the pending pause even when the tick has not reached the marked
// player yet; telling a playing player to play leaves it playing.
void FrmOnAir::Command2_Click() { ResumeHold(); }

}  // namespace snv
