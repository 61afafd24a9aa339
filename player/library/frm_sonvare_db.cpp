#include "player/library/frm_sonvare_db.h"

#include <QDateTime>
#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/paths.h"
#include "player/library/file_name_format.h"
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
    Combo6.Move(240, 1320, 1800, 315);
    Combo6.AddItem(QStringLiteral("Title"));
    Combo6.AddItem(QStringLiteral("Artist"));
    Combo6.setListIndex(0);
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

void frmSonvareDb::Asf_Add() {
    Snv1State& st = state();
    if (st.Auto_Mode != 1) return;
    const QFileInfo file(MapPath(st.Auto_File));
    if (!file.isFile()) {
        MsgBox(QStringLiteral("File open error."));
        return;
    }
    const SongName name = splitFileName(file.completeBaseName(), Combo6.Text() == QLatin1String("Artist"));
    const QDateTime when = file.lastModified();
    const double created = DateSerial(when.date().year(), when.date().month(), when.date().day()) +
                           TimeSerial(when.time().hour(), when.time().minute(), when.time().second());
    Recordset& rs = Data1.Recordset();
    const bool added = rs.AddNew() && rs.setValue(QStringLiteral("Long title"), ProgramPath(file.absoluteFilePath())) &&
                       rs.setValue(QStringLiteral("Title"), name.title) &&
                       rs.setValue(QStringLiteral("Artist"), name.artist) &&
                       rs.setValue(QStringLiteral("CreationDate"), Value::date(created)) && rs.Update();
    if (!added) {
        if (rs.editMode() != Recordset::EditMode::None) rs.CancelUpdate();
        MsgBox(QStringLiteral("File Load error. Please fix the problem on the Add Wizard and retry"));
    }
}

}  // namespace snv
