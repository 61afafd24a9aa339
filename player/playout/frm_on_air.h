#pragma once
// The on-air window: a small window for a live presenter. It shows what
// plays now and the next three items, counts the seconds to the next mix
// point and through the next intro, and offers "Pause At End" (the chain
// holds before the item after the one on air) and, once a hold stands,
// "Resume". The playout tick opens, fills and unloads it around the mix
// points (on_air_tick.h), and leaves it on screen while a hold stands; the
// pause itself happens in the tick when the marked player is reached. Its
// two buttons set and clear the same hold as the request page's Break and
// Resume, by the same rule (PressHoldAtEnd and ResumeHold, breaks.h).

#include "platform/controls.h"
#include "platform/form.h"

namespace snv {

class FrmOnAir : public FormOf<FrmOnAir> {
public:
    // Colours of the flashing big word: red, blue, light blue, in turn.
    static constexpr Color kRed = 0xFF;
    static constexpr Color kBlue = 0xFF0000;
    static constexpr Color kLightBlue = 0xFFFF00;

    FrmOnAir();
    // Shows the button that fits the hold (showHold).
    void Form_Load() override;

    // "Pause At End": the operator's hold, or the refusal the request page's
    // Break gives at the same moment (PressHoldAtEnd).
    void Command1_Click();
    // "Resume": lets the hold go (ResumeHold).
    void Command2_Click();

    // Called by other windows.
    // Shows the hold as it stands, whoever set it: while one stands (or a
    // pause is pending) "Resume" and the notice naming the player that
    // pauses, else "Pause At End" and a blank notice.
    void showHold();

    Frame Frame1{this};
    Label OnAir{&Frame1};
    Label Label1{&Frame1};  // "SOON" or "N O W"
    Label Label3{&Frame1};  // "PLAYING NOW"
    Label Label4{&Frame1};  // "COMING UP NEXT"
    // 0 the item on air, 1 to 3 the next three.
    ControlArray<Label> LblComing{&Frame1, 0, 3};
    // "Talk Time This Mix:" seconds "Sec".
    Label Label8{&Frame1};
    Label Label9{&Frame1};
    Label Label10{&Frame1};
    // "Voice Over In:" seconds "Sec".
    Label Label5{&Frame1};
    Label Label6{&Frame1};
    Label Label7{&Frame1};
    // "Voice Over Remaining:" seconds "Sec".
    Label Label2{&Frame1};
    Label Label11{&Frame1};
    Label Label12{&Frame1};
    // The pause notice.
    Label Label13{&Frame1};
    CommandButton Command1{&Frame1};
    CommandButton Command2{&Frame1};

private:
    void showPauseNotice();
};

}  // namespace snv
