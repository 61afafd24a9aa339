#pragma once
// One field of every row of a data control, in that control's order, as a
// list model for the data-bound lists (DBCombo, DBSearchList). The column is
// read in one pass when loaded (never one widget item per row, so it serves
// lists of any length) and kept until the next load; an empty field is "".

#include <QAbstractListModel>
#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace snv {

class DataControl;

class ColumnListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Reads the field at `ordinal` of the source's present rows; the list is
    // empty without a source, an open recordset or such a field.
    void load(const DataControl* source, int ordinal);
    const std::vector<QString>& entries() const { return entries_; }
    long long count() const { return static_cast<long long>(entries_.size()); }
    // The entry at `row` (0-based); "" outside the list.
    QString text(long long row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::vector<QString> entries_;
};

// Runs `shown` each time `widget` is shown: a hidden list reads its column
// then instead of at every Refresh of its source.
void onShow(QWidget* widget, std::function<void()> shown);

}  // namespace snv
