#include "player/startup/form1.h"

namespace snv {

Form1::Form1() {
    setCaption(QStringLiteral("Sonvare CD Player"));
    Move(0, 0, 6000, 3600);
}

// The CD device is opened and closed by the CD console, which comes with
// the CD player; until then the window holds no device to close.
void Form1::cmdClose_Click() {}

}  // namespace snv
