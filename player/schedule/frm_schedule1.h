#pragma once
// The schedule editor window. It also carries the schedule evaluation
// Check_Sched and the data controls it works through, so it lives as one
// program-wide instance that start-up loads hidden.

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/dbgrid.h"
#include "platform/form.h"
#include "platform/tabcontrol.h"
#include "platform/updown.h"
#include "platform/dbcombo.h"
#include "platform/timer.h"
#include "player/schedule/mark_pass.h"

namespace snv {

class frmSchedule1 : public FormOf<frmSchedule1> {
public:
    frmSchedule1();
    // Gives the five data controls the music database and opens them.
    void Form_Load() override;

    // Evaluates the schedules once (schedule_eval.h): queue times,
    // rollovers, active categories and the Schedule Select flag of every
    // song, through this window's DataSched and MainDB, the setup window's
    // Data2, the category window's Data2 and the request page's CheckTime.
    void Check_Sched();
    // Goes on with the Schedule Select flags of a switch between the
    // evaluation's calls (mark_pass.h), a slice at a time, while it lasts.
    Timer MarksTimer;

    // The editor: the tab "Schedule" shows the current row of datPrimaryRS
    // (the rows by Name), the tab "Schedule Pick List" all rows in a grid
    // whose Power and Run Now cells switch with one press each.
    void Form_Unload(int& Cancel) override;
    void chkFields_Click(int Index);
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);
    void datPrimaryRS_Error(int DataErr, int* Response);
    void grdDataGrid_ButtonClick(int ColIndex);
    void SSTab1_Click(int PreviousTab);
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdRefresh_Click();
    void cmdUpdate_Click();
    void cmdClose_Click();

    // Tab 0 "Schedule", tab 1 "Schedule Pick List".
    SSTab SSTab1{this, {QStringLiteral("Schedule"), QStringLiteral("Schedule Pick List")}};
    // On the tab "Schedule": captions, then the bound boxes.
    ControlArray<Label> lblLabels{this};
    // (0) ID, (1) Name, (6) the day of month; (2), outside the tabs, Name once more.
    ControlArray<TextBox> txtFields{this};
    UpDown UpDown1{SSTab1.page(0)};
    // (0) and (2) Run Now, (3) Power, (4) Use PL, (5) DOMALL, (7) DOWALL, (8)..(14) Mo..Su.
    ControlArray<CheckBox> chkFields{this};
    DBCombo DBCombo1{SSTab1.page(0)};
    ComboBox Combo2{SSTab1.page(0)};
    ComboBox Combo5{SSTab1.page(0)};
    // The weight limiter's state, written by the evaluation.
    Label Label1{this};
    PictureBox picButtons{this};
    CommandButton cmdAdd{&picButtons};
    CommandButton cmdDelete{&picButtons};
    CommandButton cmdRefresh{&picButtons};
    CommandButton cmdUpdate{&picButtons};
    CommandButton cmdClose{&picButtons};

    DataControl Data2{this};
    DataControl datPrimaryRS{this};
    DataControl datSecondaryRS{this};
    DataControl DataSched{this};
    DataControl MainDB{this};

    // The pick list, on tab 1.
    DBGrid grdDataGrid{SSTab1.page(1), &datPrimaryRS};

private:
    void buildEditor();
    void placeEditor();
    void bindEditor();
    // Switches a yes/no field of the current row and writes it at once; null stays.
    void toggleFlag(const QString& field);
    // Delete is offered on the tab "Schedule" while a stored row is current
    // (not a new one waiting for its Update, nor an empty table).
    void showDelete();

    void MarksTimer_Timer();

    std::vector<std::unique_ptr<BoundControl>> bindings_;
    // What is known of the flags between evaluations, and the pass under way.
    schedule::SelectableMarks marks_;
};

}  // namespace snv
