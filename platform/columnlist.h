#pragma once
// One field of every row of a data control, in that control's order, as a
// list model for the data-bound lists (DBCombo, DBSearchList). Loading takes
// the number of rows only; an entry is read from the control's recordset by
// position when the list shows or is asked for it, and kept until the next
// load (so lists of any length open at once); an empty field is "".

#include <QAbstractListModel>
#include <QPointer>
#include <QString>
#include <functional>
#include <unordered_map>

class QWidget;

namespace snv {

class DataControl;
class Recordset;

class ColumnListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Lists the field at `ordinal` of the source's present rows; the list is
    // empty without a source, an open recordset or such a field.
    void load(const DataControl* source, int ordinal);
    long long count() const { return count_; }
    // The entry at `row` (0-based); "" outside the list.
    QString text(long long row) const;
    // The first entry that begins with `text` (case ignored) or equals it
    // exactly; -1 when none or for an empty text.
    long long firstBeginning(const QString& text) const;
    long long firstExact(const QString& text) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Qt's look-ups of an entry by its text (a combo box's findText as its
    // edit field loses focus, a list's keyboard search): one text, exact or
    // at the beginning, with or without case, from a start row and with or
    // without wrapping, answered through the row source's ordered search
    // (Recordset::firstMatch), never by reading the entries one by one. Any
    // other look-up goes to Qt's own.
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

private:
    const Recordset* rows() const;
    // The first entry at or after `from` as Recordset::firstMatch finds it.
    long long first(const QString& text, bool beginning, Qt::CaseSensitivity cs, long long from) const;
    QPointer<const DataControl> source_;
    int ordinal_ = -1;
    long long count_ = 0;
    mutable std::unordered_map<long long, QString> read_;
};

// Runs `shown` each time `widget` is shown: a hidden list reads its column
// then instead of at every Refresh of its source.
void onShow(QWidget* widget, std::function<void()> shown);

}  // namespace snv
