#include "player/playout/frm_loding.h"

namespace snv {

frmLoding::frmLoding() {
    setCaption(QStringLiteral("Sonvare Music System"));
    Move(0, 0, 6000, 3000);
    Frame1.Move(120, 60, 5760, 2700);
    lblCompanyProduct.setCaption(QStringLiteral("Loading Next Selection "));
    lblCompanyProduct.Move(120, 240, 3600, 255);
    Label3.setCaption(QStringLiteral("Searching"));
    Label3.Move(3840, 240, 1800, 255);
    Label2.setCaption(QStringLiteral("Coming up Next Set"));
    Label2.Move(120, 600, 3600, 255);
    Label.setup([](int i, snv::Label& line) { line.Move(120, 600 + 360 * i, 5520, 255); });
    Frame1.Click = [this] { Frame1_Click(); };
}

void frmLoding::Form_KeyPress(int& KeyAscii) { Unload(); }

void frmLoding::Frame1_Click() { Unload(); }

}  // namespace snv
