#pragma once
// The chart position editor. The main window's Advanced Sched menu opens it.
//
// A grid of songs in one view (by one chart, by title or by artist) in which
// chart positions, titles, artists and categories are typed; each row is
// written when the grid leaves it or by Update. "Set" marks every position
// above 0 of one chart with 200, the operator types the new positions over
// the marks, and "Final" clears the 200s left. Songs with a role (a Source
// that is neither empty nor null) are never listed in the chart views and
// never marked or cleared.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/dbgrid.h"
#include "platform/form.h"

namespace snv {

class Advschedule : public FormOf<Advschedule> {
public:
    Advschedule();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Called by other windows.
    // Shows the view named by the tag of datPrimaryRS.
    void Set_n_Sort();

    // Handlers.
    void SetAll_Click(int Index);
    void grdDataGrid_HeadClick(int ColIndex);
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);
    void datPrimaryRS_Error(int DataErr, int* Response);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdUpdate_Click();
    void cmdClose_Click();

    // (0)..(2) Set T40, AC, Dance; (3)..(5) Final T40, AC, Dance.
    ControlArray<CommandButton> SetAll{this, 0, 5};
    PictureBox picButtons{this};
    CommandButton cmdAdd{&picButtons};
    CommandButton cmdDelete{&picButtons};
    CommandButton cmdRefresh{&picButtons};
    CommandButton cmdUpdate{&picButtons};
    CommandButton cmdClose{&picButtons};
    DataControl datPrimaryRS{this};
    DBGrid grdDataGrid{this, &datPrimaryRS};

private:
    bool keepTypedRow();
};

}  // namespace snv
