#include "platform/datacontrol.h"

#include "platform/datanavigator.h"
#include "platform/form.h"
#include "platform/errors.h"

namespace snv {

DataControl::DataControl(QObject* parent) : QObject(parent) { rs_.setObserver(this); }

DataControl::DataControl(Form* window) : QObject(nullptr), window_(window) {
    rs_.setObserver(this);
    if (window) {
        nav_ = std::make_unique<DataNavigator>(window, *this);
        window->onUnload(this, [this] { closing(); });
    }
}

DataControl::~DataControl() { rs_.setObserver(nullptr); }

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
    emit refreshed();
    return ok;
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

// Writes the changed bound controls into the current row (or the new row of
// a pending AddNew). A value that does not fit its field fails the write and
// leaves the row as it was.
bool DataControl::writeChanges() {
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
    if (!ok) {
        error_ = rs_.lastError();
        rs_.CancelUpdate();
    }
    for (BoundControl* c : bound_) c->setDataChanged(false);
    saving_ = false;
    return ok;
}

bool DataControl::aboutToLeaveRow(Action action) {
    if (saving_) return true;
    const bool adding = rs_.editMode() == snv::Recordset::EditMode::AddNew;
    if (!rs_.hasCurrentRow() && !adding) return true;
    int act = static_cast<int>(action);
    bool save = anyChanged();
    emit Validate(&act, &save);
    if (act == static_cast<int>(Action::Cancel)) return false;
    if (save && (anyChanged() || adding)) {
        if (!writeChanges()) reportError(kDataErrWrite);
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

void DataControl::rowChanged() {
    if (saving_) {
        repositionPending_ = true;
        return;
    }
    for (BoundControl* c : bound_) {
        c->showFieldValue(rs_.value(ordinalOf(c)));
        c->setDataChanged(false);
    }
    emit Reposition();
}

bool DataControl::UpdateRecord() {
    const bool adding = rs_.editMode() == snv::Recordset::EditMode::AddNew;
    if (!anyChanged() && !adding) return true;
    repositionPending_ = false;
    const bool ok = writeChanges();
    if (repositionPending_) {
        repositionPending_ = false;
        rowChanged();
    }
    return ok;
}

void DataControl::UpdateControls() {
    for (BoundControl* c : bound_) {
        c->showFieldValue(rs_.value(ordinalOf(c)));
        c->setDataChanged(false);
    }
}

bool DataControl::closing() {
    if (!rs_.isOpen()) return true;
    return aboutToLeaveRow(Action::Unload);
}

}  // namespace snv
