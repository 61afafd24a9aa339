/*
 * Shows the rows of a data control's recordset in a table view, reading each cell by position when
 * it is drawn, and lets cells of the current row be edited. A typed text is converted to the
 * column's kind and waits in a CellBinding, which the data control sees as a bound control; the
 * model draws it over the stored value until the binding is cleared. Clicks and edits first move
 * the recordset to their row, so the cursor and the selected row stay together. A refresh of the
 * source reloads the model, while a Reposition only brings its row count and cells up to date.
 */
#include "platform/dbgrid.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/dbfield.h"
#include "platform/event.h"
#include "platform/recordset.h"

namespace snv {

// The table behind the view: the rows counted when the grid last loaded,
// each cell read from the recordset by position without moving its cursor.
class DBGridModel : public QAbstractTableModel {
public:
    DBGridModel(QObject* parent, DBGrid* grid) : QAbstractTableModel(parent), grid_(grid) {}

    // The three lists run parallel, one entry per column, and are rebuilt within one model reset
    // so that the view never sees them at different lengths. The recordset is only borrowed. While
    // it is missing or closed, the ordinals are -1 and there are no rows, but the headings still
    // show.
    void load(const Recordset* rs, const std::vector<DBGridColumn>& columns) {
        beginResetModel();
        rs_ = rs;
        headings_.clear();
        ordinals_.clear();
        formats_.clear();
        for (const DBGridColumn& c : columns) {
            headings_.push_back(c.Caption);
            ordinals_.push_back(rs && rs->isOpen() ? rs->fieldOrdinal(c.DataField) : -1);
            formats_.push_back(c.Format);
        }
        rows_ = rs && rs->isOpen() ? rs->RecordCount() : 0;
        endResetModel();
    }

    long long rows() const { return rows_; }
    int ordinal(int column) const {
        return column < 0 || column >= static_cast<int>(ordinals_.size()) ? -1
                                                                          : ordinals_[static_cast<std::size_t>(column)];
    }

    // The value a cell shows: the typed one waiting in the current row, else the stored one.
    std::function<const Value*(long long row, int column)> pending;

    QString text(long long row, int column) const {
        if (!rs_ || row < 0 || row >= rows_) return {};
        const int ord = ordinal(column);
        if (ord < 0) return {};
        // A null pointer means nothing was typed; a pointer to a null Value means the cell was
        // emptied, so it shows blank instead of the stored value.
        const Value* typed = pending ? pending(row, column) : nullptr;
        const Value v = typed ? *typed : rs_->valueAt(row, ord);
        // Null is handled before the format, so a yes/no column without a value shows blank and
        // not No or Off.
        if (v.isNull()) return {};
        switch (formats_[static_cast<std::size_t>(column)]) {
        case GridFormat::OnOff: return isYes(v) ? QStringLiteral("On") : QStringLiteral("Off");
        case GridFormat::YesNo: return isYes(v) ? QStringLiteral("Yes") : QStringLiteral("No");
        case GridFormat::Text: break;
        }
        return v.toText();
    }

    // Follows the list as it is now: a row stored into it (a new one) or
    // deleted from it shows at once, without a Refresh.
    void sync() {
        const long long now = rs_ && rs_->isOpen() ? rs_->RecordCount() : 0;
        // With an unchanged count a repaint is enough, even if one row was added and another
        // deleted, since cells are read by position. It also spares the view a reset, which would
        // drop the selection.
        if (now == rows_) {
            cellsChanged();
            return;
        }
        beginResetModel();
        rows_ = now;
        endResetModel();
    }

    void cellsChanged() {
        // Without rows or columns there is no last cell to name. With 3 rows and 2 columns the
        // range runs from (0, 0) to (2, 1).
        if (rows_ > 0 && !ordinals_.empty())
            emit dataChanged(index(0, 0), index(static_cast<int>(rows_) - 1, static_cast<int>(ordinals_.size()) - 1));
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        // The grid is asked each time, so a change of its update setting takes effect without a
        // reload.
        if (index.isValid() && grid_->columnEditable(index.column())) f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (!index.isValid() || role != Qt::EditRole) return false;
        // Starts as false, so only an editCell that ran to its end can report success to the view.
        bool ok = false;
        runEvent([&] { ok = grid_->editCell(index.row(), index.column(), value.toString()); });
        return ok;
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // A cell has no children in a table model, so a valid parent has no rows.
        return parent.isValid() ? 0 : static_cast<int>(rows_);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(headings_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        // The edit role gets the same text as the display role, so an editor opens with what the
        // cell shows, On or Yes included.
        return text(index.row(), index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return section + 1;
        if (section < 0 || section >= static_cast<int>(headings_.size())) return {};
        return headings_[static_cast<std::size_t>(section)];
    }

private:
    DBGrid* grid_;
    const Recordset* rs_ = nullptr;
    std::vector<QString> headings_;
    std::vector<int> ordinals_;
    std::vector<GridFormat> formats_;
    // The count as of the last load or sync; text() shows nothing for rows beyond it.
    long long rows_ = 0;
};

// An editable column seen by the data control as a bound control of the
// current row: the value typed into the column's cell of that row waits here.
class DBGrid::CellBinding : public BoundControl {
public:
    CellBinding(QString field, int column) : field_(std::move(field)), column_(column) {}
    QString DataField() const override { return field_; }
    // The value passed in is not kept, because the model reads stored values from the recordset
    // itself; the call only ends the wait of the typed one.
    void showFieldValue(const Value&) override { typed_.reset(); }
    // Null stands both for nothing typed and for an emptied cell; DataChanged tells them apart.
    Value enteredValue() const override { return typed_ ? *typed_ : Value(); }
    bool DataChanged() const override { return typed_.has_value(); }
    void setDataChanged(bool changed) override {
        // Setting the flag to true has no effect, since only type() can supply a value to be
        // stored.
        if (!changed) typed_.reset();
    }
    int column() const { return column_; }
    const Value* typed() const { return typed_ ? &*typed_ : nullptr; }
    void type(const Value& v) { typed_ = v; }

private:
    QString field_;
    int column_;
    std::optional<Value> typed_;
};

DBGrid::DBGrid(Container* on, DataControl* source)
    : Control(new QWidget(parentWidget(on)), QPalette::Base, vbWindowBackground, QPalette::Text, vbWindowText),
      source_(source) {
    auto* layout = new QVBoxLayout(widget());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    title_ = new QLabel(widget());
    // Plain text keeps a caption that looks like markup from being rendered as such.
    title_->setTextFormat(Qt::PlainText);
    title_->setAlignment(Qt::AlignCenter);
    title_->setVisible(false);
    layout->addWidget(title_);
    view_ = new QTableView(widget());
    layout->addWidget(view_, 1);
    model_ = new DBGridModel(view_, this);
    model_->pending = [this](long long row, int column) -> const Value* {
        // Typed values belong to the current row only, so other rows fall back to their stored
        // values.
        if (!source_ || row != source_->Recordset().AbsolutePosition()) return nullptr;
        for (const auto& b : bindings_)
            if (b->column() == column) return b->typed();
        return nullptr;
    };
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view is the context object of these connections, so they end when it is destroyed.
    QObject::connect(view_, &QTableView::clicked, view_, [this](const QModelIndex& index) {
        runEvent([this, index] { clickCell(index.row(), index.column()); });
    });
    QObject::connect(view_->horizontalHeader(), &QHeaderView::sectionClicked, view_,
                     [this](int section) { runEvent([this, section] { clickHeading(section); }); });
    if (source) {
        QObject::connect(source, &DataControl::refreshed, view_, [this] { Refresh(); });
        QObject::connect(source, &DataControl::Reposition, view_, [this] {
            // Rows written on the way out show their stored values, rows
            // stored into the list show as rows.
            model_->sync();
            // A sync that reset the model has cleared the selection, and the current row may have
            // changed as well.
            selectCurrent();
        });
    }
}

DBGrid::~DBGrid() {
    // The data control was given plain pointers to the bindings, so they are withdrawn before the
    // bindings are freed.
    if (source_)
        for (const auto& b : bindings_) source_->unbind(b.get());
}

void DBGrid::setAllowUpdate(bool on) {
    allowUpdate_ = on;
    view_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed
                              : QAbstractItemView::NoEditTriggers);
    // Which columns are editable depends on allowUpdate_, so the bindings are made anew after it
    // changes.
    bindColumns();
}

bool DBGrid::columnEditable(int column) const {
    if (!allowUpdate_ || column < 0 || column >= ColumnCount()) return false;
    const DBGridColumn& c = columns_[static_cast<std::size_t>(column)];
    // A button column is never edited in place; a click on it goes to ButtonClick.
    return !c.Locked && !c.Button;
}

// Withdraws the old bindings before freeing them, then binds one for each editable column. Values
// still waiting in the old bindings go with them.
void DBGrid::bindColumns() {
    if (source_)
        for (const auto& b : bindings_) source_->unbind(b.get());
    bindings_.clear();
    if (!source_) return;
    for (int i = 0; i < ColumnCount(); ++i)
        if (columnEditable(i)) {
            bindings_.push_back(std::make_unique<CellBinding>(columns_[static_cast<std::size_t>(i)].DataField, i));
            source_->bind(bindings_.back().get());
        }
}

void DBGrid::setCaption(const QString& caption) {
    caption_ = caption;
    title_->setText(caption);
    title_->setVisible(!caption.isEmpty());
}

void DBGrid::setColumns(std::vector<DBGridColumn> columns) {
    columns_ = std::move(columns);
    // The bindings know their columns by number, so they are renewed before the reload; otherwise
    // a typed value could be drawn in whichever column now has that number.
    bindColumns();
    Refresh();
}

const DBGridColumn& DBGrid::Columns(int index) const {
    if (index < 0 || index >= ColumnCount())
        throw std::out_of_range("grid column " + std::to_string(index) + " does not exist");
    return columns_[static_cast<std::size_t>(index)];
}

void DBGrid::Refresh() {
    model_->load(source_ ? &source_->Recordset() : nullptr, columns_);
    // The model reset in load() cleared the selection, so it is set again from the recordset's
    // position.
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
    // A negative position means there is no current row, and one past the loaded count is a row
    // the view does not have yet.
    if (row < 0 || row >= model_->rows()) {
        view_->clearSelection();
        return;
    }
    // Selecting by code does not emit clicked, so this cannot lead back into clickCell.
    view_->selectRow(static_cast<int>(row));
}

// Callers check source_ first, as it is used here without a test. No move is asked for when the
// row is already current. The selection is set again even after a refused move, because the view
// has by then highlighted the row that was clicked.
bool DBGrid::moveTo(long long row) {
    Recordset& rs = source_->Recordset();
    const bool ok = rs.AbsolutePosition() == row || rs.setAbsolutePosition(row);
    selectCurrent();
    return ok;
}

void DBGrid::clickCell(long long row, int column) {
    if (!source_ || row < 0 || row >= model_->rows() || column < 0 || column >= ColumnCount()) return;
    // The move comes first, so a ButtonClick handler finds the clicked row current; if the move is
    // refused, the handler does not run.
    if (!moveTo(row)) return;
    if (Columns(column).Button && ButtonClick) ButtonClick(column);
}

bool DBGrid::editCell(long long row, int column, const QString& text) {
    if (!source_ || row < 0 || row >= model_->rows() || !columnEditable(column)) return false;
    // The row must be current before the value is kept, since waiting values are tied to the
    // current row and not to a row number.
    if (!moveTo(row)) return false;
    Recordset& rs = source_->Recordset();
    const int ordinal = model_->ordinal(column);
    if (ordinal < 0) return false;
    // Converting at once lets a misfit be refused while the operator is still in the cell: abc is
    // refused for an Integer column, while empty text is accepted there as null.
    const std::optional<Value> v = convertForColumn(rs.fieldType(ordinal), Value(text));
    if (!v) return false;
    for (const auto& b : bindings_)
        if (b->column() == column) b->type(*v);
    model_->cellsChanged();
    return true;
}

void DBGrid::clickHeading(int column) {
    if (column < 0 || column >= ColumnCount()) return;
    if (HeadClick) HeadClick(column);
}

}  // namespace snv
