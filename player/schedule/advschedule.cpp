/*
 * Shows songs in an editable grid and marks or clears the positions of a whole chart at once. The
 * view to show travels as a name in the tag of datPrimaryRS: a heading click or a bulk run sets
 * the tag, and Set_n_Sort turns it into a record source and reads the rows again. Both Set_n_Sort
 * and the bulk run first store the row being typed and stop when its values are refused. The strip
 * buttons and the data control's events go on to the shared data form functions.
 */
#include "player/schedule/advschedule.h"

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/recordset.h"
#include "platform/screen.h"
#include "player/library/song_table.h"
#include "player/schedule/data_form.h"
#include "player/state.h"

namespace snv {

namespace {

// The chart mark: every position of a chart being entered, until typed over or cleared.
constexpr int kChartMark = 200;
// SetAll holds two groups of this many buttons, so Index < 3 means marking and Index % 3 picks the
// chart in either group.
constexpr int kCharts = 3;
constexpr int kCategoryColumn = 5;

// Songs without a role: Source empty or null (a new song stores "").
QString noRole() { return QStringLiteral("(%1 Is Null Or %1 = '')").arg(songColumnJet(song::Source)); }

// The chart of each button (0..2 Set, 3..5 Final): its column and its view.
struct Chart {
    // Field index of the position, used both to build the SQL and to read and write the row.
    int column;
    const char* view;
};
// The order follows the SetAll captions: button 4, "Final AC", gives 4 % 3 = 1, the C40 entry. The
// view texts must equal those in grdDataGrid_HeadClick, because Set_n_Sort compares them with the
// tag exactly.
constexpr Chart kChartOf[kCharts] = {{song::T40, "Top40"}, {song::C40, "HOT AC"}, {song::D40, "Dance"}};

// Filters by role alone, so songs without a position are listed too. Descending order puts rows
// marked 200 above lower positions, ready for typing; equal positions follow by title.
QString chartView(const Chart& c) {
    return QStringLiteral("select * from [Recordings1] where %1 Order by %2 DESC, %3")
        .arg(noRole(), songColumnJet(c.column), songColumnJet(song::Title));
}

}  // namespace

Advschedule::Advschedule() {
    setCaption(QStringLiteral("Sonvare Music System Advanced Scheduler"));
    Move(0, 0, 9225, 7950);
    const char* const captions[] = {"Set T40", "Set AC", "Set Dance", "Final T40", "Final AC", "Final Dance"};
    // The lambda borrows the local captions array, so it may run only during this constructor;
    // each Click handler keeps its own copy of i.
    SetAll.setup([this, &captions](int i, CommandButton& b) {
        Place(b, {120.0 + i * 1500, 120, 1410, 375}, QString::fromLatin1(captions[i]),
              i < kCharts ? QStringLiteral(
                                "Sets all charted selections to (200) for editing - Press the Final Button When Done")
                          : QStringLiteral("Clears this charts records that are marked with (200) for editing"));
        b.Click = [this, i] { SetAll_Click(i); };
    });
    grdDataGrid.Move(120, 600, 8880, 5700);
    // The column order is tied to the views array in grdDataGrid_HeadClick, which is indexed by
    // the column clicked.
    grdDataGrid.setColumns({{QStringLiteral("Top40"), QStringLiteral("T40")},
                            {QStringLiteral("Hot AC"), QStringLiteral("C40")},
                            {QStringLiteral("Dance"), QStringLiteral("D40")},
                            {QStringLiteral("Title"), QStringLiteral("Title")},
                            {QStringLiteral("Artist"), QStringLiteral("Artist")},
                            {QStringLiteral("Category1"), QStringLiteral("Category")}});
    grdDataGrid.setAllowUpdate(true);
    grdDataGrid.setBackColor(kCyan);
    datPrimaryRS.Move(120, 6420, 5400, 345);
    placeDataFormButtons(picButtons, cmdAdd, cmdDelete, cmdRefresh, cmdUpdate, cmdClose, 6840, 9225);
    datPrimaryRS.setRecordSource(QStringLiteral("Recordings1"));

    grdDataGrid.HeadClick = [this](int col) { grdDataGrid_HeadClick(col); };
    connectDataForm(*this);
}

void Advschedule::Form_Load() {
    // The database name has to be in place before the refresh opens the record source.
    datPrimaryRS.setDatabaseName(state().DB_Path);
    dataFormRefresh(datPrimaryRS);
    // Songs are added and deleted in the library editor only.
    cmdAdd.setVisible(false);
    cmdDelete.setVisible(false);
}

void Advschedule::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Validation turns the hourglass on and a row change turns it off; a window unloaded between
    // the two would leave it on.
    Screen::SetBusy(false);
}

// A position typed into the row the grid stands on is written before the
// view changes, as when the grid leaves the row. False when it cannot be
// stored: the data control said why, and the view stays with the row as typed.
bool Advschedule::keepTypedRow() {
    Skip("Advschedule: typed row", [this] {
        if (!datPrimaryRS.UpdateRecord() && datPrimaryRS.refusedValues().isEmpty()) Fail(datPrimaryRS.lastError());
    });
    // Only refused values hold the view back. An update that fails for another reason ends in
    // Skip, and the result is still true.
    return datPrimaryRS.refusedValues().isEmpty();
}

void Advschedule::Set_n_Sort() {
    if (!keepTypedRow()) return;
    const QString tag = datPrimaryRS.Tag();
    // A tag that matches no view, such as the "Title Sort" set below, leaves the record source as
    // it is, and the same rows are read again.
    for (const Chart& c : kChartOf)
        if (tag == QLatin1String(c.view)) datPrimaryRS.setRecordSource(chartView(c));
    if (tag == QLatin1String("Title")) datPrimaryRS.setRecordSource(QStringLiteral("Title Sort"));
    if (tag == QLatin1String("Artist")) datPrimaryRS.setRecordSource(QStringLiteral("Artist Sort"));
    Recordset& rs = datPrimaryRS.Recordset();
    dataFormRefresh(datPrimaryRS);
    if (rs.RecordCount() == 0) {
        MsgBox(QStringLiteral("No records found for ") + tag, vbOKOnly);
        datPrimaryRS.setRecordSource(QStringLiteral("Title Sort"));
        datPrimaryRS.setTag(QStringLiteral("Title Sort"));
        dataFormRefresh(datPrimaryRS);
    }
    Skip("Advschedule: top of the view", [&] {
        rs.MoveLast();
        rs.MoveFirst();
    });
}

void Advschedule::grdDataGrid_HeadClick(int ColIndex) {
    static const char* const views[] = {"Top40", "HOT AC", "Dance", "Title", "Artist"};
    // Category has no view of its own, so a click on its heading changes nothing.
    if (ColIndex < 0 || ColIndex >= kCategoryColumn) return;
    datPrimaryRS.setTag(QString::fromLatin1(views[ColIndex]));
    Set_n_Sort();
}

// Marks (0..2) or clears (3..5) one chart over the songs without a role that
// are on any chart; every step that fails is skipped.
void Advschedule::SetAll_Click(int Index) {
    if (Index < 0 || Index >= 2 * kCharts) return;
    const bool marking = Index < kCharts;
    const Chart& chart = kChartOf[Index % kCharts];
    const int column = chart.column;
    // Storing the typed row first lets a position just entered take part in the run.
    if (!keepTypedRow()) return;
    // Takes songs on any of the three charts; the loop then looks at one column. With "Set T40", a
    // song with C40 = 5 and T40 = 0 is read but keeps both values.
    datPrimaryRS.setRecordSource(
        QStringLiteral("select * from [Recordings1] where %1 And (%2 > 0 Or %3 > 0 Or %4 > 0)")
            .arg(noRole(), songColumnJet(song::C40), songColumnJet(song::D40), songColumnJet(song::T40)));
    Screen::SetBusy(true);
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("Advschedule: charted songs", [&] {
        if (!datPrimaryRS.Refresh()) Fail(datPrimaryRS.lastError());
        rs.MoveLast();
        rs.MoveFirst();
    });
    // A failed refresh above is skipped, so the rows may not be open here.
    while (rs.isOpen() && !rs.Eof()) {
        // One Skip for each row, so a row that cannot be edited or stored does not stop the rest.
        Skip("Advschedule: mark", [&] {
            if (!rs.Edit()) Fail(rs.lastError());
            const QString source = rs.value(song::Source).toText();
            const Value v = rs.value(column);
            // Tested on the row as well as in the query, so a song with a role stays untouched
            // whatever rows are open. A null position stays null.
            if (source.isEmpty() && !v.isNull()) {
                const long long pos = v.toInt();
                // Set turns 17 into 200 and leaves 0 alone; Final turns 200 into 0 and leaves a
                // newly typed 3 alone.
                if (marking && pos > 0) rs.setValue(column, Value(kChartMark));
                if (!marking && pos == kChartMark) rs.setValue(column, Value(0));
            }
            if (!rs.Update()) {
                // The error text is taken before CancelUpdate, which could replace it; the cancel
                // ends the edit before the next row.
                const QString why = rs.lastError();
                rs.CancelUpdate();
                Fail(why);
            }
        });
        // Without this break, a move that fails would bring the same row round forever.
        if (!Met("Advschedule: next song", [&] { return rs.MoveNext(); })) break;
    }
    Screen::SetBusy(false);
    // The working query is replaced by the ordered view of the chart just handled.
    datPrimaryRS.setTag(QLatin1String(chart.view));
    Set_n_Sort();
}

void Advschedule::datPrimaryRS_Reposition() { dataFormReposition(datPrimaryRS); }

void Advschedule::datPrimaryRS_Validate(int* Action, bool* Save) {
    (void)Action;
    (void)Save;
    // Action and Save stay as they came, so this handler holds no action back.
    dataFormValidate();
}

void Advschedule::datPrimaryRS_Error(int DataErr, int* Response) {
    (void)DataErr;
    dataFormError(Response);
}

// Add and Delete are hidden in Form_Load, but connectDataForm names all five handlers, so they
// must exist.
void Advschedule::cmdAdd_Click() { dataFormAdd(datPrimaryRS); }
void Advschedule::cmdDelete_Click() { dataFormDelete(datPrimaryRS); }
void Advschedule::cmdRefresh_Click() { dataFormRefresh(datPrimaryRS); }
void Advschedule::cmdUpdate_Click() { dataFormUpdate(datPrimaryRS); }
void Advschedule::cmdClose_Click() { dataFormClose(*this); }

}  // namespace snv
