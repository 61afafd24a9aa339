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

const Recordset* ColumnListModel::rows() const {
    if (!source_ || ordinal_ < 0) return nullptr;
    const Recordset& rs = source_->Recordset();
    if (!rs.isOpen() || ordinal_ >= rs.fieldCount()) return nullptr;
    return &rs;
}

QString ColumnListModel::text(long long row) const {
    if (row < 0 || row >= count()) return {};
    const auto kept = read_.find(row);
    if (kept != read_.end()) return kept->second;
    const Recordset* rs = rows();
    const Value v = rs ? rs->valueAt(row, ordinal_) : Value();
    return read_.emplace(row, v.isNull() ? QString() : v.toText()).first->second;
}

long long ColumnListModel::firstBeginning(const QString& text) const {
    const Recordset* rs = rows();
    const long long at = rs ? rs->firstBeginning(ordinal_, text) : -1;
    return at < count() ? at : -1;
}

long long ColumnListModel::firstExact(const QString& text) const {
    const Recordset* rs = rows();
    const long long at = rs ? rs->firstExact(ordinal_, text) : -1;
    return at < count() ? at : -1;
}

int ColumnListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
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
