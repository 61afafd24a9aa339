#pragma once
// The data grid: the rows of a data control's recordset in a table, one line
// per row in the recordset's order, with the columns the window gives (a
// heading, the field shown and how a yes/no field reads). Follows the pattern
// of controls.h. Cells are read as they are shown, so a long view opens at
// once. The grid adds no rows and deletes none.
//
// With AllowUpdate the cells of columns that are neither Locked nor button
// columns can be typed into. A typed value that the field cannot take is
// refused at once (the cell keeps its value). Accepted values wait in the
// current row and are written by the data control like a bound control's
// change: before its cursor leaves the row (Validate first), on UpdateRecord
// or when the window unloads.
//
// The grid loads the rows when its data control runs its source (after each
// Refresh of the data control) and on its own Refresh; the data control's
// current row is the selected line. A click on a cell makes that row the data
// control's current row; when the cell's column has a button, ButtonClick
// then runs with the column's index. A click on a heading runs HeadClick.
// Columns count from 0.
//
//     DataControl Data1{this};
//     DBGrid DBGrid1{this, &Data1};
//     DBGrid1.setColumns({{"Trk", "Drive"}, {"Active", "AliasDrive", true}});
//     DBGrid1.ButtonClick = [this](int ColIndex) { DBGrid1_ButtonClick(ColIndex); };

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "platform/controls.h"

class QLabel;
class QTableView;

namespace snv {

class DataControl;
class DBGridModel;

// How a column shows its field: as text, or a yes/no field (read by isYes)
// as "On"/"Off" or "Yes"/"No" (empty for null).
enum class GridFormat { Text, OnOff, YesNo };

struct DBGridColumn {
    QString Caption;
    QString DataField;  // the field's name in the data control's recordset
    bool Button = false;
    GridFormat Format = GridFormat::Text;
    bool Locked = false;
};

class DBGrid : public Control {
public:
    DBGrid(Container* on, DataControl* source);
    ~DBGrid() override;

    // The title shown above the table.
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption);
    void setColumns(std::vector<DBGridColumn> columns);
    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    // Column 0..ColumnCount()-1; throws std::out_of_range otherwise.
    const DBGridColumn& Columns(int index) const;

    // Loads the rows again from the data control's recordset and repaints.
    void Refresh();

    bool AllowUpdate() const { return allowUpdate_; }
    void setAllowUpdate(bool on);
    // Whether a cell of the column can be typed into.
    bool columnEditable(int column) const;

    // What the grid shows: the number of lines, the text of a cell ("" for an
    // empty field) and the selected line (-1 for none).
    long long RowCount() const;
    QString cellText(long long row, int column) const;
    long long selectedRow() const;

    // The operator's clicks (also for tests).
    void clickCell(long long row, int column);
    void clickHeading(int column);
    // Types a value into a cell: the row becomes current, as by a click, and
    // the value waits to be written. False when the cell cannot be edited or
    // the field refuses the value.
    bool editCell(long long row, int column, const QString& text);

    std::function<void(int ColIndex)> ButtonClick;
    std::function<void(int ColIndex)> HeadClick;

private:
    class CellBinding;
    void selectCurrent();
    void bindColumns();
    bool moveTo(long long row);

    QPointer<DataControl> source_;
    std::vector<DBGridColumn> columns_;
    QString caption_;
    QLabel* title_ = nullptr;
    QTableView* view_ = nullptr;
    DBGridModel* model_ = nullptr;
    bool allowUpdate_ = false;
    std::vector<std::unique_ptr<CellBinding>> bindings_;
};

}  // namespace snv
