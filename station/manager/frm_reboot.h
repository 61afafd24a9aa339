#pragma once
// The reboot warning "REBOOT WARNING!": shown by the break end check while a
// warned reboot is pending, with the time left in Text1 ("hh:mm:ss" or
// "Over 1 day"). "Cancel Reboot" drops the pending end actions (the reboot
// and a restart of snv1 alike) and closes the window. It opens one window
// height below its design place.

#include "platform/controls.h"
#include "platform/form.h"

namespace snv::station {

class FrmReboot : public FormOf<FrmReboot> {
public:
    FrmReboot();
    void Form_Load() override;
    void Command1_Click();

    Frame Frame1{this};
    TextBox Text1{&Frame1};
    Label Label1{this};
    CommandButton Command1{this};
};

}  // namespace snv::station
