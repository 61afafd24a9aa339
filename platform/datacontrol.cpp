#include "platform/datacontrol.h"

#include <QApplication>
#include <QMetaProperty>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/form.h"
#include "platform/screen.h"

namespace snv {

namespace {
// The data controls made on windows, in the order they were made.
std::vector<DataControl*>& windowControls() {
    static std::vector<DataControl*> controls;
    return controls;
}
}  // namespace

DataControl::DataControl(QObject* parent) : QObject(parent) { rs_.setObserver(this); }

DataControl::DataControl(Form* window) : QObject(nullptr), window_(window) {
    rs_.setObserver(this);
    if (window) {
        nav_ = std::make_unique<DataNavigator>(window, *this);
        window->onUnload(this, [this] { closing(); });
        windowControls().push_back(this);
    }
}

DataControl::~DataControl() {
    rs_.setObserver(nullptr);
    std::vector<DataControl*>& controls = windowControls();
    controls.erase(std::remove(controls.begin(), controls.end(), this), controls.end());
}

void DataControl::setDatabaseName(const QString& path) {
    if (path == databaseName_) return;
    databaseName_ = path;
    // The new file is opened at the next Refresh.
    rs_.close();
    db_.close();
}

void DataControl::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    if (nav_) nav_->showCaption(caption_);
    emit captionChanged(caption_);
}

bool DataControl::Visible() const { return nav_ && nav_->Visible(); }

void DataControl::setVisible(bool on) {
    if (nav_) nav_->setVisible(on);
}

void DataControl::Move(double left, double top, double width, double height) {
    if (nav_) nav_->Move(left, top, width, height);
}

bool DataControl::Refresh() { return openSource(recordSource_); }

bool DataControl::showList(const QString& source) { return openSource(source); }

bool DataControl::openSource(const QString& source) {
    error_.clear();
    refused_.clear();
    // What the bound controls hold is written first, as when the cursor
    // leaves the row; an edit that cannot be stored keeps the rows, the row
    // and the controls as they are, and the refresh does not happen.
    if (rs_.isOpen() && anyChanged() && !aboutToLeaveRow(Action::Close)) {
        if (error_.isEmpty()) error_ = QStringLiteral("The standing edit was kept; the rows were not read again.");
        return false;
    }
    if (!db_.isOpen()) {
        // The name may be in the program's Windows form (c:\ktrvsnv\dj1.mdb);
        // the engine maps it and tells a file on another computer by it.
        db_ = Database::open(databaseName_, &error_);
        if (!db_.isOpen()) {
            rs_.close();
            shown_.clear();
            return false;
        }
    }
    // Named before the rows come: the first row's display reads it.
    shown_ = source;
    const bool ok = rs_.open(db_, source);
    if (!ok) {
        error_ = rs_.lastError();
        shown_.clear();
    }
    // A refresh held for an edit is done by this one.
    if (ok) releaseHold();
    emit refreshed();
    return ok;
}

bool DataControl::editStanding() const {
    if (!window_ || !window_->Loaded() || !window_->Visible() || !rs_.isOpen()) return false;
    return anyChanged() || rs_.editMode() == snv::Recordset::EditMode::AddNew;
}

bool DataControl::refreshUnattended(std::function<void()> then) {
    if (editStanding()) {
        hold(std::move(then));
        return false;
    }
    if (!Refresh()) return false;
    if (then) then();
    return true;
}

void DataControl::hold(std::function<void()> then) {
    heldThen_ = std::move(then);
    if (held_) return;
    held_ = true;
    Notice("Data control", recordSource_ + QStringLiteral(": an edit stands in the window; the rows are read again "
                                                          "once it is stored or undone"));
    // The operator moving from one control of the window to another has
    // finished with the box (focus leaving the program or coming back to it
    // is no such move: the word may go on).
    const auto inWindow = [this](const QWidget* w) {
        const QWidget* top = window_ ? window_->widget() : nullptr;
        return w && top && (w == top || top->isAncestorOf(w));
    };
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        focusWatch_ = connect(qApp, &QApplication::focusChanged, this, [this, inWindow](QWidget* old, QWidget* now) {
            if (inWindow(old) && inWindow(now)) settleLater(true);
        });
    // The operator typing or picking the stored value back undoes the edit
    // without a move: every change the operator makes looks again. (A change
    // by code blocks the widget's notices; the code that undoes an edit so
    // calls UpdateControls.)
    const int slot = staticMetaObject.indexOfSlot("boundEdited()");
    for (const BoundControl* c : bound_) {
        QWidget* w = c->editor();
        if (!w) continue;
        const QMetaProperty value = w->metaObject()->userProperty();
        if (value.hasNotifySignal())
            editWatch_ << connect(w, value.notifySignal(), this, staticMetaObject.method(slot));
    }
}

void DataControl::releaseHold() {
    held_ = false;
    movedOn_ = false;
    heldThen_ = {};
    disconnect(focusWatch_);
    for (const QMetaObject::Connection& c : std::as_const(editWatch_)) disconnect(c);
    editWatch_.clear();
}

void DataControl::boundEdited() { settleLater(false); }

void DataControl::settleLater(bool movedOn) {
    if (!held_) return;
    movedOn_ = movedOn_ || movedOn;
    if (settlePosted_) return;
    settlePosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            settlePosted_ = false;
            settle();
        },
        Qt::QueuedConnection);
}

void DataControl::settle() {
    if (!held_) return;
    const bool movedOn = std::exchange(movedOn_, false);
    if (!movedOn && editStanding()) return;
    // Not under an open box: the handler that opened it goes on afterwards
    // with the rows as it left them. The next move or the next unattended
    // refresh tries again.
    if (QApplication::activeModalWidget()) return;
    std::function<void()> then = heldThen_;
    if (Refresh()) {
        if (then) then();
        return;
    }
    // Kept: the refusal is in the log, and the refresh waits for the next
    // move. Anything else ends the wait (a later refresh tries again).
    if (!refused_.isEmpty()) return;
    Notice("Data control", recordSource_ + QStringLiteral(": the held refresh failed: ") + error_);
    releaseHold();
}

void DataControl::bind(BoundControl* control) {
    if (!control || bound_.contains(control)) return;
    bound_.append(control);
    if (rs_.isOpen()) {
        control->showFieldValue(rs_.value(ordinalOf(control)));
        control->setDataChanged(false);
    }
}

void DataControl::unbind(BoundControl* control) { bound_.removeAll(control); }

int DataControl::ordinalOf(const BoundControl* c) const {
    return c->DataOrdinal() >= 0 ? c->DataOrdinal() : rs_.fieldOrdinal(c->DataField());
}

bool DataControl::anyChanged() const {
    for (const BoundControl* c : bound_)
        if (c->DataChanged()) return true;
    return false;
}

namespace {
// What a field of this kind takes, as a message names it.
QString kindExpected(ColumnType type) {
    switch (type) {
    case ColumnType::Date: return QStringLiteral("a date or time (m/d/yyyy h:mm:ss AM)");
    case ColumnType::Integer: return QStringLiteral("a whole number");
    case ColumnType::Real: return QStringLiteral("a number");
    case ColumnType::Bool: return QStringLiteral("yes or no");
    case ColumnType::Text:
    case ColumnType::Any: break;
    }
    return QStringLiteral("a value of its field");
}
}  // namespace

// The changed bound controls whose values their fields cannot take.
QList<DataControl::RefusedValue> DataControl::checkChanges() const {
    QList<RefusedValue> out;
    for (const BoundControl* c : bound_) {
        if (!c->DataChanged()) continue;
        const int ordinal = ordinalOf(c);
        // A field that is not there fails the write itself.
        if (ordinal < 0 || ordinal >= rs_.fieldCount()) continue;
        const ColumnType type = rs_.fieldType(ordinal);
        if (c->enteredReadable() && convertForColumn(type, c->enteredValue())) continue;
        out.append(
            {rs_.fieldName(ordinal), c->enteredText(), c->Expects().isEmpty() ? kindExpected(type) : c->Expects()});
    }
    return out;
}

void DataControl::sayRefused(bool leaving) {
    QStringList lines;
    for (const RefusedValue& r : refused_)
        lines << QStringLiteral("%1: '%2' is not %3").arg(r.field, r.text, r.expects);
    error_ = lines.join(QStringLiteral("; "));
    if (error_ != refusalLogged_)
        Notice("Data control: the row was not written", recordSource_ + QStringLiteral(": ") + error_);
    refusalLogged_ = error_;
    // The action the operator asked for did not happen: nothing is being worked on.
    Screen::SetBusy(false);
    if (!operatorEvent()) return;
    emit aboutToSayRefusal();
    QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\nNothing of this record was saved.");
    if (!leaving) text += QStringLiteral(" Correct the value and save again.");
    MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("Not Saved"));
}

// Writes the changed bound controls into the current row (or the new row of
// a pending AddNew). A value that its field cannot take writes nothing and
// leaves the controls as they are, still changed; a write that fails
// otherwise leaves the row as it was.
bool DataControl::writeChanges(bool leaving) {
    refused_ = checkChanges();
    if (!refused_.isEmpty()) {
        sayRefused(leaving);
        return false;
    }
    saving_ = true;
    bool ok = true;
    if (rs_.editMode() == snv::Recordset::EditMode::None) ok = rs_.Edit();
    if (ok)
        for (BoundControl* c : bound_)
            if (c->DataChanged() && !rs_.setValue(ordinalOf(c), c->enteredValue())) {
                ok = false;
                break;
            }
    if (ok) ok = rs_.Update();
    if (ok) refusalLogged_.clear();
    if (!ok) {
        error_ = rs_.lastError();
        rs_.CancelUpdate();
    }
    for (BoundControl* c : bound_) c->setDataChanged(false);
    saving_ = false;
    return ok;
}

bool DataControl::aboutToLeaveRow(Action action) { return leaveRow(action, action == Action::Unload); }

bool DataControl::leaveRow(Action action, bool goesAnyway) {
    if (saving_) return true;
    refused_.clear();
    const bool adding = rs_.editMode() == snv::Recordset::EditMode::AddNew;
    if (!rs_.hasCurrentRow() && !adding) return true;
    int act = static_cast<int>(action);
    // A row being deleted is not written first.
    bool save = anyChanged() && action != Action::Delete;
    emit Validate(&act, &save);
    if (act == static_cast<int>(Action::Cancel)) return false;
    if (save && (anyChanged() || adding)) {
        if (!writeChanges(goesAnyway)) {
            if (!refused_.isEmpty()) return false;
            reportError(kDataErrWrite);
        }
    } else {
        if (adding) {
            saving_ = true;
            rs_.CancelUpdate();
            saving_ = false;
        }
        for (BoundControl* c : bound_) c->setDataChanged(false);
    }
    repositionPending_ = false;
    return true;
}

void DataControl::reportError(int dataErr) {
    int response = kDataErrDisplay;
    emit Error(dataErr, &response);
    if (response != kDataErrContinue)
        Notice("Data control: the row was not written", recordSource_ + QStringLiteral(": ") + error_);
}

void DataControl::showRow() {
    for (BoundControl* c : bound_) {
        c->showFieldValue(rs_.value(ordinalOf(c)));
        c->setDataChanged(false);
    }
}

void DataControl::rowChanged() {
    if (saving_) {
        repositionPending_ = true;
        return;
    }
    refusalLogged_.clear();
    showRow();
    emit Reposition();
    settleLater(false);
}

bool DataControl::UpdateRecord() { return updateRow(false); }

bool DataControl::updateOrUndo() { return updateRow(true); }

bool DataControl::updateRow(bool undoRefused) {
    refused_.clear();
    const bool adding = rs_.editMode() == snv::Recordset::EditMode::AddNew;
    if (!anyChanged() && !adding) return true;
    repositionPending_ = false;
    // A refusal that is undone says only that nothing was saved.
    const bool ok = writeChanges(undoRefused);
    if (repositionPending_) {
        repositionPending_ = false;
        rowChanged();
    }
    if (!ok && undoRefused && !refused_.isEmpty()) {
        refusalLogged_.clear();
        showRow();
    }
    settleLater(false);
    return ok;
}

void DataControl::UpdateControls() {
    refusalLogged_.clear();
    showRow();
    settleLater(false);
}

bool DataControl::closing() {
    releaseHold();
    if (!rs_.isOpen()) return true;
    return aboutToLeaveRow(Action::Unload);
}

bool DataControl::storeStandingEdit() {
    refused_.clear();
    if (!editStanding()) return true;
    const bool stored = leaveRow(Action::Unload, false);
    settleLater(false);
    return stored;
}

std::vector<DataControl*> DataControl::storeStandingEdits(bool untilRefused) {
    std::vector<DataControl*> kept;
    // A copy: a Validate handler may make or drop windows.
    const std::vector<DataControl*> controls = windowControls();
    for (DataControl* c : controls) {
        const std::vector<DataControl*>& now = windowControls();
        if (std::find(now.begin(), now.end(), c) == now.end()) continue;
        if (c->storeStandingEdit()) continue;
        kept.push_back(c);
        if (untilRefused) break;
    }
    return kept;
}

}  // namespace snv
