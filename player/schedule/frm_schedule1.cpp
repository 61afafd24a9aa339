#include "player/schedule/frm_schedule1.h"

#include "player/state.h"

namespace snv {

frmSchedule1::frmSchedule1() {
    setCaption(QStringLiteral("Sonvare Schedule"));
    Move(0, 0, 9600, 7200);
    Data2.setRecordSource(QStringLiteral("Type Lookup"));
    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Schedule] Order by [Name]"));
    datSecondaryRS.setRecordSource(QStringLiteral("PlayList Link"));
    DataSched.setRecordSource(QStringLiteral("Schedule"));
    MainDB.setRecordSource(QStringLiteral("Recordings1"));
    buildEditor();
}

void frmSchedule1::Form_Load() {
    // A control that cannot open its source stays closed; the window loads anyway.
    for (DataControl* d : {&Data2, &datPrimaryRS, &datSecondaryRS, &DataSched, &MainDB}) {
        d->setDatabaseName(state().DB_Path);
        d->Refresh();
    }
    cmdAdd.setVisible(false);
    cmdDelete.setVisible(false);
}

// The evaluation comes with the scheduler; until then the schedules leave
// every song as it is.
void frmSchedule1::Check_Sched() {}

}  // namespace snv
