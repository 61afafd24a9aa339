#pragma once
// The schedule editor window. It also carries the schedule evaluation
// Check_Sched and the data controls it works through, so it lives as one
// program-wide instance that start-up loads hidden.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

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

    // "Weight Limiter ON" or "Weight Limiter OFF", written by Check_Sched.
    Label Label1{this};

    DataControl Data2{this};
    DataControl datPrimaryRS{this};
    DataControl datSecondaryRS{this};
    DataControl DataSched{this};
    DataControl MainDB{this};
};

}  // namespace snv
