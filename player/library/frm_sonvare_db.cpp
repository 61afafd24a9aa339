#include "player/library/frm_sonvare_db.h"

#include "player/state.h"

namespace snv {

frmSonvareDb::frmSonvareDb() {
    setCaption(QStringLiteral("PROGRAM DIRECTOR Sonvare Music System"));
    Move(0, 0, 11400, 7800);
    SSTab1.Move(120, 120, 11040, 6600);
    DFrame.setCaption(QStringLiteral("Select Search"));
    DFrame.Move(240, 360, 4200, 2400);
    DFrame.setVisible(false);
    ContWiz.setCaption(QStringLiteral("Continue Wizard"));
    ContWiz.Move(240, 1800, 1800, 375);
    Label5.Move(120, 6840, 4800, 255);
    Data1.setRecordSource(QStringLiteral("Recordings1"));
    DataSearch.setRecordSource(QStringLiteral("Recordings1"));
}

void frmSonvareDb::Form_Load() {
    const QString& db = state().DB_Path;
    Data1.setDatabaseName(db);
    Data3.setDatabaseName(db);
    DataSearch.setDatabaseName(db);
    Data1.Refresh();
    DataSearch.Refresh();
}

// The import of a second database comes with the library editor; until then
// there is never one waiting.
void frmSonvareDb::DJ_Imp() {}

}  // namespace snv
