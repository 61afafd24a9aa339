#include "platform/columnlist.h"

#include <algorithm>
#include <climits>

#include <QEvent>
#include <QWidget>

#include "platform/datacontrol.h"

namespace snv {

void ColumnListModel::load(const DataControl* source, int ordinal) {
    std::vector<QString> texts;
    if (source && source->Recordset().isOpen() && ordinal >= 0) {
        const std::vector<Value> values = source->Recordset().columnValues(ordinal);
        texts.reserve(values.size());
        for (const Value& v : values) texts.push_back(v.isNull() ? QString() : v.toText());
    }
    beginResetModel();
    entries_ = std::move(texts);
    endResetModel();
}

QString ColumnListModel::text(long long row) const {
    if (row < 0 || row >= count()) return {};
    return entries_[static_cast<size_t>(row)];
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
