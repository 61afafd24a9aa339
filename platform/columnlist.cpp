/*
 * Presents one field of a data control's rows as a Qt list model, holding little more than a row
 * count until an entry is asked for. Loading fixes the count; text() then reads an entry by
 * position on first need and keeps it in read_ until the next load. Searches by text go to the
 * recordset, and hits past the loaded count are dropped. The recordset is looked up again at each
 * use, so a closed one gives empty entries, not a stale pointer.
 */
#include "platform/columnlist.h"

#include <algorithm>
#include <climits>

#include <QEvent>
#include <QWidget>

#include "platform/datacontrol.h"
#include "platform/recordset.h"

namespace snv {

void ColumnListModel::load(const DataControl* source, int ordinal) {
    beginResetModel();
    source_ = source;
    ordinal_ = ordinal;
    read_.clear();
    const Recordset* rs = rows();
    count_ = rs ? rs->RecordCount() : 0;
    endResetModel();
}

// Returns null unless the control still exists, its recordset is open and the ordinal is one of
// its fields; callers test for that.
const Recordset* ColumnListModel::rows() const {
    if (!source_ || ordinal_ < 0) return nullptr;
    const Recordset& rs = source_->Recordset();
    if (!rs.isOpen() || ordinal_ >= rs.fieldCount()) return nullptr;
    return &rs;
}

// A null field is kept as "" too, so it is not read a second time.
QString ColumnListModel::text(long long row) const {
    if (row < 0 || row >= count()) return {};
    const auto kept = read_.find(row);
    if (kept != read_.end()) return kept->second;
    const Recordset* rs = rows();
    const Value v = rs ? rs->valueAt(row, ordinal_) : Value();
    return read_.emplace(row, v.isNull() ? QString() : v.toText()).first->second;
}

long long ColumnListModel::firstBeginning(const QString& text) const {
    return first(text, true, Qt::CaseInsensitive, 0);
}

long long ColumnListModel::firstExact(const QString& text) const { return first(text, false, Qt::CaseSensitive, 0); }

long long ColumnListModel::first(const QString& text, bool beginning, Qt::CaseSensitivity cs, long long from) const {
    const Recordset* rs = rows();
    if (!rs || from >= count()) return -1;
    const long long at = rs->firstMatch(
        ordinal_, text, beginning ? Recordset::TextMatch::Beginning : Recordset::TextMatch::Exact, cs, from);
    // The recordset may have grown since load(); a hit beyond the count has no row in this model.
    // A result of -1 passes through unchanged.
    return at < count() ? at : -1;
}

QModelIndexList ColumnListModel::match(const QModelIndex& start, int role, const QVariant& value, int hits,
                                       Qt::MatchFlags flags) const {
    const Qt::MatchFlags type = flags & Qt::MatchTypeMask;
    const bool beginning = type == Qt::MatchStartsWith;
    const bool byText = beginning || type == Qt::MatchFixedString || type == Qt::MatchExactly;
    const bool ours = (role == Qt::DisplayRole || role == Qt::EditRole) && hits == 1 && byText &&
                      !(flags & Qt::MatchRecursive) && start.isValid() && start.model() == this &&
                      start.column() == 0 && value.metaType().id() == QMetaType::QString;
    if (!ours) return QAbstractListModel::match(start, role, value, hits, flags);
    const QString text = value.toString();
    // Qt compares exactly as QVariants (case counts), the others as texts.
    const Qt::CaseSensitivity cs = type == Qt::MatchExactly || (flags & Qt::MatchCaseSensitive) ? Qt::CaseSensitive
                                                                                                : Qt::CaseInsensitive;
    const long long from = start.row();
    if (text.isEmpty()) {
        // Every entry begins with nothing; an empty entry is looked for by Qt's own walk.
        if (!beginning) return QAbstractListModel::match(start, role, value, hits, flags);
        return count() > 0 ? QModelIndexList{start} : QModelIndexList{};
    }
    long long at = first(text, beginning, cs, from);
    if (at < 0 && from > 0 && (flags & Qt::MatchWrap)) {
        // Example with from = 5: nothing matches from row 5 on, so the search starts again at 0. A
        // hit at row 2 is the wrapped answer; one at 5 or later lies outside the wrapped part and
        // is dropped.
        at = first(text, beginning, cs, 0);
        if (at >= from) at = -1;
    }
    if (at < 0 || at > INT_MAX) return {};
    return {index(static_cast<int>(at))};
}

int ColumnListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    // Qt counts rows in int, so a longer list shows its first INT_MAX rows, while count() keeps
    // the full number.
    return static_cast<int>(std::min<long long>(count(), INT_MAX));
}

QVariant ColumnListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return text(index.row());
}

namespace {

class ShowWatcher : public QObject {
public:
    ShowWatcher(std::function<void()> shown, QObject* parent) : QObject(parent), shown_(std::move(shown)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Show) shown_();
        // False lets the widget handle the event as usual. The watcher is a child of the widget,
        // so whatever the callback captures must live as long as the widget.
        return false;
    }

private:
    std::function<void()> shown_;
};

}  // namespace

void onShow(QWidget* widget, std::function<void()> shown) {
    widget->installEventFilter(new ShowWatcher(std::move(shown), widget));
}

}  // namespace snv
