#include "player/library/frm_type_lookup.h"

#include "player/state.h"

namespace snv {

frmTypeLookup::frmTypeLookup() {
    setCaption(QStringLiteral("Type / Genre Lookup"));
    Move(0, 0, 8400, 6000);
    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Type Lookup] Order by [Type]"));
    Data1.setRecordSource(QStringLiteral("DSearch"));
    Data2.setRecordSource(QStringLiteral("DSearch"));
    Frame1.setCaption(QStringLiteral("Programming Weight Monitor"));
    Frame1.setToolTipText(QStringLiteral("Advanced Scheduling Use Only"));
    Frame1.Move(4320, 120, 3840, 2400);
    Frame1.setVisible(false);
    Label2.setCaption(QStringLiteral("Currently Active"));
    Label2.Move(120, 3000, 1800, 255);
    Label3.Move(120, 3300, 8040, 600);
    Sync_Wts();
}

void frmTypeLookup::Form_Load() {
    for (DataControl* d : {&datPrimaryRS, &Data1, &Data2}) {
        d->setDatabaseName(state().DB_Path);
        d->Refresh();
    }
}

void frmTypeLookup::Form_Unload(int& Cancel) { Sync_Wts(); }

// The weights rows come with the category editor; until then the rows in
// the database stay as they are.
void frmTypeLookup::Sync_Wts() {}

}  // namespace snv
