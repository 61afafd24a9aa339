#pragma once
// The loading window, shown while "Run Juke Box" and the next-set fill
// choose songs: one line per slot in the label array Label (1 to 5). A key
// press in it or a click on its frame closes it.

#include "platform/controls.h"
#include "platform/form.h"

namespace snv {

class frmLoding : public FormOf<frmLoding> {
public:
    frmLoding();
    void Form_KeyPress(int& KeyAscii) override;
    void Frame1_Click();

    Frame Frame1{this};
    snv::Label lblCompanyProduct{&Frame1};
    snv::Label Label3{&Frame1};
    snv::Label Label2{&Frame1};
    ControlArray<snv::Label> Label{&Frame1, 1, 5};
};

}  // namespace snv
