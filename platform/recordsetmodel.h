#pragma once
// A read-only table model over a recordset, for the windows that show data
// grids: one row per row of the recordset in its order, one column per field,
// headed by the field names. Cells show values as text. The model reads rows
// by position without moving the recordset's cursor; call reload() after the
// recordset was re-run (or connect a data control with follow()).

#include <QAbstractTableModel>
#include <QPointer>
#include <vector>

#include "platform/value.h"

namespace snv {

class DataControl;
class Recordset;

class RecordsetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RecordsetModel(QObject* parent = nullptr);

    // The recordset stays owned by the caller and must outlive the model's use of it.
    void setRecordset(const Recordset* rs);
    // Shows the recordset of a data control and reloads after each of its Refreshes.
    void follow(DataControl* control);
    void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const Recordset* rs_ = nullptr;
    QPointer<DataControl> control_;
    QMetaObject::Connection followConn_;
    mutable long long cachedRow_ = -1;
    mutable quint64 cachedSerial_ = 0;
    mutable std::vector<Value> cache_;
};

}  // namespace snv
