#pragma once
// The splash window shown during start-up, and the About box of the Help menu.

#include "platform/controls.h"
#include "platform/form.h"

namespace snv {

class frmAbout : public FormOf<frmAbout> {
public:
    frmAbout();
    // Fills the version line and the caption.
    void Form_Load() override;
    void cmdOK_Click();

    PictureBox Picture1{this};
    Label lblTitle{this};
    Label lblVersion{this};
    Label lblDescription{this};
    CommandButton cmdOK{this};
};

}  // namespace snv
