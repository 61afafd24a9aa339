#pragma once
// The playout window: the operator's view of the jukebox, and the owner of
// the playout tick TimerViewer (300 ms, off until "Run Juke Box").

#include "platform/form.h"
#include "platform/timer.h"

namespace snv {

class frmViewer : public FormOf<frmViewer> {
public:
    frmViewer();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // The CD panel button: shows or hides the CD player window.
    void CDButt_Click();

    Timer TimerViewer;
};

}  // namespace snv
