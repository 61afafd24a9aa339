#include "platform/dbgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>
#include <string>

#include "platform/datacontrol.h"
#include "platform/event.h"
#include "platform/recordset.h"

namespace snv {

// The table behind the view: the rows counted when the grid last loaded,
// each cell read from the recordset by position without moving its cursor.
class DBGridModel : public QAbstractTableModel {
public:
    explicit DBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    void load(const Recordset* rs, const std::vector<DBGridColumn>& columns) {
        beginResetModel();
        rs_ = rs;
        headings_.clear();
        ordinals_.clear();
        for (const DBGridColumn& c : columns) {
            headings_.push_back(c.Caption);
            ordinals_.push_back(rs && rs->isOpen() ? rs->fieldOrdinal(c.DataField) : -1);
        }
        rows_ = rs && rs->isOpen() ? rs->RecordCount() : 0;
        endResetModel();
    }

    long long rows() const { return rows_; }

    QString text(long long row, int column) const {
        if (!rs_ || row < 0 || row >= rows_ || column < 0 || column >= static_cast<int>(ordinals_.size())) return {};
        const int ordinal = ordinals_[static_cast<std::size_t>(column)];
        if (ordinal < 0) return {};
        const Value v = rs_->valueAt(row, ordinal);
        return v.isNull() ? QString() : v.toText();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(headings_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return section + 1;
        if (section < 0 || section >= static_cast<int>(headings_.size())) return {};
        return headings_[static_cast<std::size_t>(section)];
    }

private:
    const Recordset* rs_ = nullptr;
    std::vector<QString> headings_;
    std::vector<int> ordinals_;
    long long rows_ = 0;
};

DBGrid::DBGrid(Container* on, DataControl* source)
    : Control(new QWidget(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      source_(source) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(widget());
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setVisible(false);
    layout->addWidget(title_);
    view_ = new QTableView(widget());
    layout->addWidget(view_, 1);
    model_ = new DBGridModel(view_);
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(view_, &QTableView::clicked, view_, [this](const QModelIndex& index) {
        runEvent([this, index] { clickCell(index.row(), index.column()); });
    });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, view_,
                     [this](int section) { runEvent([this, section] { clickHeading(section); }); });
    if (source) {
        QObject::connect(source, &DataControl::refreshed, view_, [this] { Refresh(); });
        QObject::connect(source, &DataControl::Reposition, view_, [this] { selectCurrent(); });
    }
}

DBGrid::~DBGrid() = default;

void DBGrid::setCaption(const QString& caption) {
    caption_ = caption;
    title_->setText(caption);
    title_->setVisible(!caption.isEmpty());
}

void DBGrid::setColumns(std::vector<DBGridColumn> columns) {
    columns_ = std::move(columns);
    Refresh();
}

const DBGridColumn& DBGrid::Columns(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw std::out_of_range("grid column " + std::to_string(index) + " does not exist");
    return columns_[static_cast<std::size_t>(index)];
}

void DBGrid::Refresh() {
    model_->load(source_ ? &source_->Recordset() : nullptr, columns_);
    selectCurrent();
    Control::Refresh();
}

long long DBGrid::RowCount() const { return model_->rows(); }

QString DBGrid::cellText(long long row, int column) const { return model_->text(row, column); }

long long DBGrid::selectedRow() const {
    const QModelIndexList rows = view_->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void DBGrid::selectCurrent() {
    const long long row = source_ ? source_->Recordset().AbsolutePosition() : -1;
    if (row < 0 || row >= model_->rows()) {
        view_->clearSelection();
        return;
    }
    view_->selectRow(static_cast<int>(row));
}

void DBGrid::clickCell(long long row, int column) {
    if (!source_ || row < 0 || row >= model_->rows() || column < 0 || column >= ColumnCount()) return;
    Recordset& rs = source_->Recordset();
    if (rs.AbsolutePosition() != row && !rs.setAbsolutePosition(row)) {
        selectCurrent();
        return;
    }
    selectCurrent();
    if (Columns(column).Button && ButtonClick) ButtonClick(column);
}

void DBGrid::clickHeading(int column) {
    if (column < 0 || column >= ColumnCount()) return;
    if (HeadClick) HeadClick(column);
}

}  // namespace snv
