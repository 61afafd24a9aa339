#pragma once
// The data grid: the rows of a data control's recordset in a table, one line
// per row in the recordset's order, with the columns the window gives (a
// heading and the field shown), read-only. Follows the pattern of controls.h.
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
#include <vector>

#include "platform/controls.h"

class QLabel;
class QTableView;

namespace snv {

class DataControl;
class DBGridModel;

struct DBGridColumn {
    QString Caption;
    QString DataField;  // the field's name in the data control's recordset
    bool Button = false;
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

    // What the grid shows: the number of lines, the text of a cell ("" for an
    // empty field) and the selected line (-1 for none).
    long long RowCount() const;
    QString cellText(long long row, int column) const;
    long long selectedRow() const;

    // The operator's clicks (also for tests).
    void clickCell(long long row, int column);
    void clickHeading(int column);

    std::function<void(int ColIndex)> ButtonClick;
    std::function<void(int ColIndex)> HeadClick;

private:
    void selectCurrent();

    QPointer<DataControl> source_;
    std::vector<DBGridColumn> columns_;
    QString caption_;
    QLabel* title_ = nullptr;
    QTableView* view_ = nullptr;
    DBGridModel* model_ = nullptr;
};

}  // namespace snv
