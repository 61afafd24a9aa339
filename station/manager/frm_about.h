#pragma once
// The station manager's About window: the splash of its start procedure and
// the About box of its main window.

#include "platform/controls.h"
#include "platform/form.h"

namespace snv::station {

class frmAbout : public FormOf<frmAbout> {
public:
    frmAbout();
    // Fills the caption, the version line and the notices.
    void Form_Load() override;
    void cmdOK_Click();

    PictureBox Picture1{this};
    Label lblTitle{this};
    Label lblVersion{this};
    Label Label3{this};
    Label lblDescription{this};
    Label Label4{this};
    Label Label1{this};
    Label lblDisclaimer{this};
    CommandButton cmdOK{this};
};

}  // namespace snv::station
