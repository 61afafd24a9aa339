#pragma once
// What the two data forms (the schedule editor and the chart position
// editor) share: the button strip with "&Add", "&Delete", "&Refresh",
// "&Update" and "&Close" working on the window's datPrimaryRS, the caption
// "Record: " with the 1-based row position (0 without a current row), the
// hourglass before each data action and the data control's own messages
// suppressed. Every step of a button that fails is skipped without a message.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

// Places the strip at the window's foot and gives the buttons their captions and tool tips.
void placeDataFormButtons(PictureBox& picButtons, CommandButton& cmdAdd, CommandButton& cmdDelete,
                          CommandButton& cmdRefresh, CommandButton& cmdUpdate, CommandButton& cmdClose, double top,
                          double width);

// Add: a new empty row becomes current; it is stored by the next Update or row change.
void dataFormAdd(DataControl& data);
// Delete: the current row goes; the next row becomes current, the first when there is none.
void dataFormDelete(DataControl& data);
// Refresh: the bound controls' values go into the row, then the record source runs again and the
// first row becomes current; a row the data control refuses to write stays, and nothing is re-read.
// False when the rows were not read again.
bool dataFormRefresh(DataControl& data);
// Update: the bound controls' values go into the row, then the row last changed becomes current;
// a row the data control refuses to write (a box holding what its field cannot take) stays.
void dataFormUpdate(DataControl& data);
// Close: the normal pointer, and the window unloads.
void dataFormClose(Form& window);

// The row changed: the normal pointer and the caption "Record: " with the position.
void dataFormReposition(DataControl& data);
// Before each action of the data control: the hourglass.
void dataFormValidate();
// A data error: the control shows nothing of its own.
void dataFormError(int* Response);

// Wires a data form's five buttons and the events of its datPrimaryRS to the
// window's handlers of the same names.
template <class W>
void connectDataForm(W& w) {
    w.cmdAdd.Click = [&w] { w.cmdAdd_Click(); };
    w.cmdDelete.Click = [&w] { w.cmdDelete_Click(); };
    w.cmdRefresh.Click = [&w] { w.cmdRefresh_Click(); };
    w.cmdUpdate.Click = [&w] { w.cmdUpdate_Click(); };
    w.cmdClose.Click = [&w] { w.cmdClose_Click(); };
    QObject::connect(&w.datPrimaryRS, &DataControl::Reposition, &w, [&w] { w.datPrimaryRS_Reposition(); });
    QObject::connect(&w.datPrimaryRS, &DataControl::Validate, &w,
                     [&w](int* action, bool* save) { w.datPrimaryRS_Validate(action, save); });
    QObject::connect(&w.datPrimaryRS, &DataControl::Error, &w,
                     [&w](int dataErr, int* response) { w.datPrimaryRS_Error(dataErr, response); });
}

}  // namespace snv
