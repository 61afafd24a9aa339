#pragma once
// The data control of a window: a database file, a record source (a table,
// a stored query - names in any case - or a query text such as
// "select * from [Setup]") and the recordset over it, with the controls of
// the window bound to fields of its current row. It needs no visible window.
//
// Refresh opens (or re-runs) the source and puts the cursor on the first row.
// Bound controls that were changed are written first, as on a move (Validate
// with the Close action): a refresh never drops what the operator typed. One
// whose row cannot be written refuses the refresh (false, refusedValues()
// naming what was refused): the rows, the row and the controls stay.
// Every change of the current row raises Reposition and shows the new row in
// the bound controls. Before the cursor leaves a row (a move, AddNew, Delete)
// or the window closes, Validate is raised with the action; when bound
// controls were changed the row is then written (Edit / Update, or the
// pending AddNew), unless the handler cleared *save or set *action to 0
// (which also cancels the move). A row being deleted is never written (save
// starts false).
//
// On a window, declare it after the controls bound to it:
//     TextBox txtFields{this};
//     DataControl Data1{this};
// It then writes the bound controls' changes when the window unloads, and
// shows its caption between the operator's arrow buttons (datanavigator.h).
//
// A bound control that holds what its field cannot take ("1:2x" in a length,
// "8.30 PM" in a time) keeps the row from being written: nothing of it is
// stored, the row stays the current one (the move, AddNew or Delete does not
// happen; UpdateRecord answers false) and every control keeps what it holds,
// still counted as changed, for the operator to correct (a window that
// unloads goes all the same, without the row). The control says so,
// naming each field, what it holds and what it takes ("Length: '1:2x' is not a
// length (h:mm:ss)"): in a box when the operator's own handler is running
// (event.h operatorEvent), and in the log, once while the same refusal stands
// (a tick that tries again adds nothing).
//
// When writing the row on the way out of it fails otherwise, Error is raised
// with the error number and a response that starts at kDataErrDisplay; a
// handler that sets it to kDataErrContinue (0) keeps the control's own notice
// out of the log. The move goes on either way and the row keeps its stored
// values.
//
// A path nobody at the window started (a tick, a set load, the nightly job)
// reads the rows again with refreshUnattended: while the operator has an edit
// standing in the window (a bound control changed, or a new row waiting, on a
// window on the screen), nothing is written and nothing re-read, so a box is
// never stored half-typed. The refresh is held and runs once the operator
// moves on to another control of the window (the edit is then written first,
// as by Refresh) or the edit ends otherwise: stored (a move, Update, the
// window's own code), undone (UpdateControls, the operator typing the stored
// value back) or refused and dropped (updateOrUndo).
//
// The main window's close stores the edits standing in the windows on the
// screen first (storeStandingEdits), each through the same all-or-nothing
// write as the window's own close.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/database.h"
#include "platform/databinding.h"
#include "platform/recordset.h"

class QWidget;

namespace snv {

class DataNavigator;
class Form;

// Responses of the Error event.
constexpr int kDataErrContinue = 0;
constexpr int kDataErrDisplay = 1;
// The error number Error reports for a row that could not be written.
constexpr int kDataErrWrite = 3197;

class DataControl : public QObject, private RecordsetObserver {
    Q_OBJECT
public:
    // A data control without a window.
    explicit DataControl(QObject* parent = nullptr);
    // A data control of a window.
    explicit DataControl(Form* window);
    ~DataControl() override;

    // The database file, in the program's form or native (mapped through
    // MapPath when opened).
    QString DatabaseName() const { return databaseName_; }
    void setDatabaseName(const QString& path);
    QString RecordSource() const { return recordSource_; }
    void setRecordSource(const QString& source) { recordSource_ = source; }
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Opens the database when needed and opens or re-runs the record source,
    // after writing the bound controls' changes (false, and nothing re-read,
    // when they cannot be written or Validate cancels).
    bool Refresh();
    // Installs a list opened separately: opens `source` (a table, a stored
    // query or a query text) as the control's rows, with the cursor on the
    // first row, while RecordSource and Tag stay as they are; the next
    // Refresh reopens the record source. The bound controls' changes are
    // written first, as by Refresh.
    bool showList(const QString& source);
    // Refresh for a path the operator did not start. Without an edit standing
    // (editStanding) it is Refresh, then `then` when the rows were read. With
    // one, nothing is written or read now (false): the refresh is held and
    // runs later, with `then` after it, once the operator moves from one
    // control of the window to another (the edit written first; one that
    // cannot be written is logged and keeps the refresh held) or the edit
    // ends otherwise: stored, undone (also by the operator typing the stored
    // value back) or refused and dropped (updateOrUndo). A later call
    // replaces `then`.
    bool refreshUnattended(std::function<void()> then = {});
    // Whether a refresh waits for an edit standing.
    bool refreshHeld() const { return held_; }
    // Whether the operator has an edit standing here: the window is on the
    // screen and a bound control holds a change or a new row waits.
    bool editStanding() const;
    // Writes the edit standing into its row as the window's close does
    // (Validate with the Unload action, then the all-or-nothing write),
    // while the window stays. False when it was kept: a value its field
    // cannot take (said as for any write, refusedValues() naming it) or
    // Validate cancelling. A write that fails otherwise is reported as on
    // the way out of a row and the edit is dropped.
    bool storeStandingEdit();
    // Stores the edit standing in each data control of the windows on the
    // screen, in the order the controls were made. `untilRefused` stops at
    // the first edit kept, leaving the others as they stand. Returns the
    // controls whose edits were kept.
    static std::vector<DataControl*> storeStandingEdits(bool untilRefused);
    // The window the control is on (null without one or once it is gone).
    Form* window() const { return window_; }

    // The source of the rows shown: the record source after Refresh, the
    // list given to showList after it; empty while none is open.
    QString shownList() const { return shown_; }
    // The current result (closed until the first successful Refresh).
    snv::Recordset& Recordset() { return rs_; }
    const snv::Recordset& Recordset() const { return rs_; }
    Database database() const { return db_; }
    QString lastError() const { return error_; }

    // Bound controls; the data control does not own them.
    void bind(BoundControl* control);
    void unbind(BoundControl* control);
    // Writes the bound controls' changes into the current row now.
    bool UpdateRecord();
    // UpdateRecord for a value the operator picks again rather than
    // corrects (a weight from its list): when a control holds what its field
    // cannot take, the refusal is said as for any write, that nothing of the
    // row was saved, and the controls then show the stored row again, so the
    // edit is over either way. False when nothing was written.
    bool updateOrUndo();
    // A value a bound control holds that its field cannot take.
    struct RefusedValue {
        QString field;
        QString text;
        QString expects;
    };
    // The values that kept the last write of the bound controls from
    // happening; empty when it was written or failed for another reason.
    const QList<RefusedValue>& refusedValues() const { return refused_; }
    // Shows the current row in the bound controls again, dropping their changes.
    void UpdateControls();
    // The window unloads: Validate with the Unload action, then the changes are written.
    bool closing();

    // The arrows and caption on the window (null without a window).
    DataNavigator* navigator() const { return nav_.get(); }
    bool Visible() const;
    void setVisible(bool on);
    void Move(double left, double top, double width = -1, double height = -1);

signals:
    void Reposition();
    void Validate(int* action, bool* save);
    void Error(int dataErr, int* response);
    void captionChanged(const QString& caption);
    // After every Refresh (grids reload here).
    void refreshed();
    // Just before a refusal is said in a box (the operator's own event): the
    // window brings forward what the box names (the tab its fields are on).
    void aboutToSayRefusal();

private slots:
    // The operator changed a bound control while a refresh is held.
    void boundEdited();

private:
    bool openSource(const QString& source);
    // `undoRefused`: see updateOrUndo.
    bool updateRow(bool undoRefused);
    // Shows the current row in the bound controls, dropping their changes.
    void showRow();
    bool aboutToLeaveRow(Action action) override;
    // `goesAnyway`: the row is left whatever is written (the window unloads).
    bool leaveRow(Action action, bool goesAnyway);
    // A held refresh looks again, once control is back in the event loop,
    // whether it may run; `movedOn`: the operator moved between controls.
    void settleLater(bool movedOn);
    void settle();
    void hold(std::function<void()> then);
    void releaseHold();
    void rowChanged() override;
    bool anyChanged() const;
    // `leaving`: what the controls hold goes whatever is written (the window
    // unloads, or the edit is undone), so a refusal says only that nothing
    // was saved.
    bool writeChanges(bool leaving);
    QList<RefusedValue> checkChanges() const;
    void sayRefused(bool leaving);
    void reportError(int dataErr);
    int ordinalOf(const BoundControl* c) const;

    QString databaseName_;
    QString recordSource_;
    QString caption_;
    QString tag_;
    QString shown_;
    QString error_;
    Database db_;
    snv::Recordset rs_;
    QList<BoundControl*> bound_;
    QList<RefusedValue> refused_;
    // The refusal last written to the log: the same one standing is logged once.
    QString refusalLogged_;
    QPointer<Form> window_;
    std::unique_ptr<DataNavigator> nav_;
    bool saving_ = false;
    bool repositionPending_ = false;
    // A refresh held for an edit standing, what runs after it, and the
    // watch on the operator's moves between the window's controls.
    bool held_ = false;
    bool movedOn_ = false;
    bool settlePosted_ = false;
    std::function<void()> heldThen_;
    QMetaObject::Connection focusWatch_;
    // The watch on the operator's changes to the bound controls.
    QList<QMetaObject::Connection> editWatch_;
};

}  // namespace snv
