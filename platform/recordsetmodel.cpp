/*
 * Serves a recordset to Qt views as a table, holding only the last row read. Cell requests are
 * answered from that row until another row is asked for or the database's write serial differs.
 * Switching recordsets and reloading both drop it inside a model reset, so views query counts and
 * cells afresh.
 */
#include "platform/recordsetmodel.h"

#include "platform/datacontrol.h"
#include "platform/recordset.h"

namespace snv {

RecordsetModel::RecordsetModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordsetModel::setRecordset(const Recordset* rs) {
    beginResetModel();
    rs_ = rs;
    cachedRow_ = -1;
    cache_.clear();
    endResetModel();
}

void RecordsetModel::follow(DataControl* control) {
    // Otherwise refreshes of the previously followed control would still reset this model.
    if (followConn_) disconnect(followConn_);
    control_ = control;
    if (!control) {
        setRecordset(nullptr);
        return;
    }
    followConn_ = connect(control, &DataControl::refreshed, this, &RecordsetModel::reload);
    setRecordset(&control->Recordset());
}

void RecordsetModel::reload() {
    beginResetModel();
    cachedRow_ = -1;
    cache_.clear();
    endResetModel();
}

int RecordsetModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children.
    if (parent.isValid() || !rs_) return 0;
    return static_cast<int>(rs_->RecordCount());
}

int RecordsetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || !rs_) return 0;
    return rs_->fieldCount();
}

QVariant RecordsetModel::data(const QModelIndex& index, int role) const {
    if (!rs_ || !index.isValid() || role != Qt::DisplayRole) return {};
    const quint64 serial = rs_->database().writeSerial();
    // Painting row 4 across six columns calls rowAt once while the serial holds.
    if (cachedRow_ != index.row() || cachedSerial_ != serial) {
        cache_ = rs_->rowAt(index.row());
        cachedRow_ = index.row();
        cachedSerial_ = serial;
    }
    const auto col = static_cast<size_t>(index.column());
    // A row that cannot be found comes back empty, so its cells show blank.
    if (col >= cache_.size() || cache_[col].isNull()) return {};
    return cache_[col].toText();
}

QVariant RecordsetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || !rs_) return {};
    if (orientation == Qt::Horizontal) return rs_->fieldName(section);
    return section + 1;
}

}  // namespace snv
