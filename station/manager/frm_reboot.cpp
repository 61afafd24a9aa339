/*
 * Warns of a coming reboot and lets the operator call it off. The main tick's break end check
 * shows the window and writes the countdown into Text1.
 */
#include "station/manager/frm_reboot.h"

#include "platform/layout.h"
#include "station/state.h"

namespace snv::station {

FrmReboot::FrmReboot() {
    setCaption(QStringLiteral("REBOOT WARNING!"));
    Move(3000, 2400, 6000, 1800);
    Place(Frame1, {120, 120, 1800, 840}, QStringLiteral("Time Remaining"));
    Place(Text1, {120, 360, 1560, 315});
    Text1.setLocked(true);
    Place(Label1, {2040, 120, 3720, 1080},
          QStringLiteral(
              "Warning! The Sonvare Music System Station Manager Will Reboot The system automatically once the "
              "time at the left reaches 0:00. Press Cancel to abort this operation."));
    Place(Command1, {120, 1080, 1800, 375}, QStringLiteral("Cancel Reboot"));
    Command1.Click = [this] { Command1_Click(); };
}

// From the design top of 2400 and height of 1800, the window opens at 4200.
void FrmReboot::Form_Load() { setTop(Top() + Height()); }

void FrmReboot::Command1_Click() {
    // The main tick runs the end check only while a break is pending, so this stops the actions
    // and keeps the warning from reappearing.
    state().Brk_State = 0;
    Unload();
}

}  // namespace snv::station
