#include "player/startup/frm_viewer.h"

#include "player/state.h"

namespace snv {

frmViewer::frmViewer() {
    setCaption(QStringLiteral("Sonvare Players"));
    Move(0, 0, 9600, 6000);
    TimerViewer.setInterval(300);
}

void frmViewer::Form_Load() { state().Viewer_On = 1; }

void frmViewer::Form_Unload(int& Cancel) { state().Viewer_On = 0; }

// The CD panel comes with the CD player window; until then the button has
// nothing to show.
void frmViewer::CDButt_Click() {}

}  // namespace snv
