/*
 * Carries out the buttons and data events that several windows share, on the DataControl each
 * caller passes in; it keeps no data of its own. Validation turns the hourglass on, and a row
 * change or closing turns it off. Refused values keep the operator on the row, while other
 * failures go through Fail to Skip.
 */
#include "player/schedule/data_form.h"

#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/recordset.h"
#include "platform/screen.h"

namespace snv {

void placeDataFormButtons(PictureBox& picButtons, CommandButton& cmdAdd, CommandButton& cmdDelete,
                          CommandButton& cmdRefresh, CommandButton& cmdUpdate, CommandButton& cmdClose, double top,
                          double width) {
    picButtons.Move(0, top, width, 420);
    // Button width 1095 plus a gap of 120. The fifth button starts at 60 + 4 * 1215 = 4920 and
    // ends at 6015, so the strip must be at least that wide.
    const double step = 1215;
    Place(cmdAdd, {60, 45, 1095, kButtonHeight + 15}, QStringLiteral("&Add"), QStringLiteral("Add Record"));
    Place(cmdDelete, {60 + step, 45, 1095, kButtonHeight + 15}, QStringLiteral("&Delete"),
          QStringLiteral("Delete Record"));
    Place(cmdRefresh, {60 + 2 * step, 45, 1095, kButtonHeight + 15}, QStringLiteral("&Refresh"),
          QStringLiteral("Refresh Data"));
    Place(cmdUpdate, {60 + 3 * step, 45, 1095, kButtonHeight + 15}, QStringLiteral("&Update"),
          QStringLiteral("Update"));
    Place(cmdClose, {60 + 4 * step, 45, 1095, kButtonHeight + 15}, QStringLiteral("&Close"),
          QStringLiteral("Close This Window"));
}

void dataFormAdd(DataControl& data) {
    // A row shown that cannot be written keeps the form on it; the data
    // control has said why.
    Skip("Data form: Add", [&] {
        if (!data.Recordset().AddNew() && data.refusedValues().isEmpty()) Fail(data.Recordset().lastError());
    });
}

void dataFormDelete(DataControl& data) {
    Recordset& rs = data.Recordset();
    Skip("Data form: Delete", [&] {
        if (!rs.Delete()) Fail(rs.lastError());
    });
    // Each step has its own Skip, so the moves are tried even when the deletion failed.
    Skip("Data form: Delete, next row", [&] {
        if (!rs.MoveNext()) Fail(rs.lastError());
    });
    Skip("Data form: Delete, first row", [&] {
        // After the last row is deleted the move ends past the rows, and the first row is taken
        // instead.
        if (rs.Eof() && !rs.MoveFirst()) Fail(rs.lastError());
    });
}

bool dataFormRefresh(DataControl& data) {
    bool kept = false;
    const bool ok = Skip("Data form: Refresh", [&] {
        if (data.Refresh()) return;
        // A row that cannot be written stays, as typed (the data control said why).
        kept = !data.refusedValues().isEmpty();
        if (!kept) Fail(data.lastError());
    });
    // A refusal leaves the lambda without Fail, so ok alone would report success; kept corrects
    // that.
    return ok && !kept;
}

void dataFormUpdate(DataControl& data) {
    // A row that cannot be written stays, as typed: the data control has
    // said why, once.
    Skip("Data form: Update", [&] {
        if (!data.UpdateRecord() && data.refusedValues().isEmpty()) Fail(data.lastError());
    });
    // Going to another row now would leave the one whose values still need correcting.
    if (!data.refusedValues().isEmpty()) return;
    Skip("Data form: Update, row last changed", [&] {
        Recordset& rs = data.Recordset();
        // No move when there is no bookmark to go to or the row is already current.
        if (rs.LastModified() < 0 || rs.bookmark() == rs.LastModified()) return;
        if (!rs.setBookmark(rs.LastModified())) Fail(rs.lastError());
    });
}

void dataFormClose(Form& window) {
    Screen::SetBusy(false);
    window.Unload();
}

void dataFormReposition(DataControl& data) {
    Screen::SetBusy(false);
    Skip("Data form: caption", [&] {
        // A new row not stored yet has no position.
        const Recordset& rs = data.Recordset();
        // AbsolutePosition counts from 0: the third row has 2 and shows "Record: 3".
        const long long shown = rs.editMode() == Recordset::EditMode::AddNew ? 0 : rs.AbsolutePosition() + 1;
        data.setCaption(QStringLiteral("Record: ") + QString::number(shown));
    });
}

void dataFormValidate() { Screen::SetBusy(true); }

// Response must point to a value, since it is written without a test.
void dataFormError(int* Response) { *Response = kDataErrContinue; }

}  // namespace snv
