// The schedule editor's controls and handlers (the window also carries the
// schedule evaluation, frm_schedule1.cpp).
#include <QStringList>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/recordset.h"
#include "player/schedule/data_form.h"
#include "player/schedule/frm_schedule1.h"

namespace snv {

namespace {

// Positions of the pages in SSTab1, in the order of the captions it is built with; page(),
// setTab() and Tab() all count this way.
constexpr int kRecordTab = 0;
constexpr int kPickListTab = 1;
// Grid columns with a cell button.
constexpr int kPowerColumn = 0;
// Like kPowerColumn a position, counted from 0, in the list buildEditor gives to setColumns.
// Reordering the columns there means changing these two as well, or a press switches the wrong
// field.
constexpr int kRunNowColumn = 3;
// The day-of-month box's check box (DOMALL).
constexpr int kAllMonthBox = 5;

// The 96 quarter hours of a day, then the last second.
QStringList scheduleTimes() {
    QStringList out;
    // Each q is a quarter hour: q = 37 gives 37 / 4 = 9 hours and (37 % 4) * 15 = 15 minutes, so
    // 9:15. The last one, q = 95, is 23:45.
    for (int q = 0; q < 96; ++q) out << CDateText(TimeSerial(q / 4, (q % 4) * 15, 0));
    // Without this entry the latest time to choose would be 23:45, and a schedule could not be set
    // to run to the end of the day.
    out << CDateText(TimeSerial(23, 59, 59));
    return out;
}

}  // namespace

// The order matters: the array elements must exist before placeEditor and bindEditor reach them by
// index, and the handlers are connected last, when everything they touch is in place.
void frmSchedule1::buildEditor() {
    for (int i : {0, 1, 6}) txtFields.add(i, SSTab1.page(kRecordTab));
    txtFields.add(2);
    for (int i : {3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 2, 0}) chkFields.add(i, SSTab1.page(kRecordTab));
    placeEditor();

    UpDown1.setBuddy(&txtFields(6));
    UpDown1.setRange(1, 31);
    for (const QString& t : scheduleTimes()) {
        Combo2.AddItem(t);
        Combo5.AddItem(t);
    }
    // The list of choices comes from the field Type of Data2, while the chosen text belongs to
    // Type1 of the current schedule row (see bindEditor).
    DBCombo1.setRowSource(&Data2, QStringLiteral("Type"));
    Label1.setCaption(QStringLiteral("Weight Limiter OFF"));

    // Each entry gives the heading, then the field, then whether the cells are buttons. Heading
    // and field differ in two columns: Category shows Type1 and On Now? shows DOWALL.
    grdDataGrid.setColumns({{QStringLiteral("Power"), QStringLiteral("Power"), true, GridFormat::OnOff},
                            {QStringLiteral("Name"), QStringLiteral("Name"), false, GridFormat::Text, true},
                            {QStringLiteral("Category"), QStringLiteral("Type1"), false, GridFormat::Text, true},
                            {QStringLiteral("Run Now"), QStringLiteral("Run Now"), true, GridFormat::YesNo},
                            {QStringLiteral("On Now?"), QStringLiteral("DOWALL"), false, GridFormat::YesNo, true}});
    grdDataGrid.setBackColor(kCyan);
    // These four only supply data. datPrimaryRS is left out because the user moves through the
    // schedules with it.
    for (DataControl* d : {&Data2, &datSecondaryRS, &DataSched, &MainDB}) d->setVisible(false);
    bindEditor();

    // Chosen before the Click handler is assigned, so this first switch does not run SSTab1_Click.
    SSTab1.setTab(kPickListTab);
    SSTab1.Click = [this](int previous) { SSTab1_Click(previous); };
    // The index is captured by value, so one method serves all boxes and can tell them apart.
    chkFields.setup([this](int i, CheckBox& c) { c.Click = [this, i] { chkFields_Click(i); }; });
    grdDataGrid.ButtonClick = [this](int col) { grdDataGrid_ButtonClick(col); };
    connectDataForm(*this);
}

void frmSchedule1::placeEditor() {
    Container* tab = SSTab1.page(kRecordTab);
    auto label = [this, tab](int index, const QString& caption, double left, double top, double width) {
        // A caption sits 30 lower than the top it is given, so a caption and its box can be passed
        // the same top: "ID:" and its box both say 420, and the caption lands at 450.
        Place(lblLabels.add(index, tab), {left, top + 30, width, kLabelHeight}, caption);
    };
    Place(txtFields(2), {120, 120, 6000, 315}, {}, QStringLiteral("Name Or Note About This Record"));
    Place(Label1, {6360, 150, 3000, kLabelHeight});
    SSTab1.Move(120, 540, 9240, 5400);

    label(0, QStringLiteral("Hold Mouse over each box for more information"), 120, 60, 6000);
    label(1, QStringLiteral("ID:"), 120, 420, 1200);
    Place(txtFields(0), {1380, 420, 1200, 315});
    label(2, QStringLiteral("Name:"), 120, 810, 1200);
    Place(txtFields(1), {1380, 810, 5400, 315}, {}, QStringLiteral("Name Or Note About This Record"));
    Place(chkFields(3), {120, 1200, 1500, kCheckBoxHeight}, QStringLiteral("Power"),
          QStringLiteral("Enables This Record"));
    Place(chkFields(4), {1740, 1200, 1500, kCheckBoxHeight}, QStringLiteral("All Charts"),
          QStringLiteral("Special Schedules any Charted Song"));
    label(3, QStringLiteral("All Charted selections will be activated when checked"), 3360, 1200, 5400);
    Place(chkFields(5), {120, 1590, 2000, kCheckBoxHeight}, QStringLiteral("Active All Month"),
          QStringLiteral("Disables Active Day Selection when Checked"));
    label(4, QStringLiteral("All Month"), 2160, 1590, 1100);
    label(5, QStringLiteral("Active Day ="), 3360, 1590, 1200);
    Place(txtFields(6), {4620, 1590, 600, 315}, {}, QStringLiteral("Active Day Of Month"));
    // The spinner begins where the day box ends (4620 + 600 = 5220), so the two look like one
    // control. Move or resize them together.
    Place(UpDown1, {5220, 1590, 255, 315});
    Place(chkFields(7), {120, 1980, 2000, kCheckBoxHeight}, QStringLiteral("Running Now?"),
          QStringLiteral("Is This Record Running Now?"));
    const char* const days[] = {"Mo:", "Tu:", "We:", "Th:", "Fr:", "Sa:", "Su:"};
    // Boxes 8 to 14 follow the order of the captions, 900 apart: Mo stands at 120 and Su at 120 +
    // 6 * 900 = 5520. With a width of 840, a gap of 60 remains between neighbours.
    for (int d = 0; d < 7; ++d)
        Place(chkFields(8 + d), {120.0 + d * 900, 2370, 840, kCheckBoxHeight}, QString::fromLatin1(days[d]),
              QStringLiteral("Active Day"));
    label(6, QStringLiteral("Category"), 120, 2760, 1200);
    Place(DBCombo1, {1380, 2760, 3000, kComboHeight}, {}, QStringLiteral("Category To Activate"));
    label(7, QStringLiteral("STime:"), 120, 3150, 1200);
    Place(Combo2, {1380, 3150, 1800, kComboHeight}, {}, QStringLiteral("Starting Time"));
    label(8, QStringLiteral("ETime:"), 3360, 3150, 1000);
    Place(Combo5, {4380, 3150, 1800, kComboHeight}, {}, QStringLiteral("Ending Time"));
    Place(chkFields(2), {120, 3540, 2000, kCheckBoxHeight}, QStringLiteral("Run Now"),
          QStringLiteral("Run Reguardless Of Schedule"));
    Place(chkFields(0), {2160, 3540, 300, kCheckBoxHeight}, QString(),
          QStringLiteral("Special Schedules any Charted Song"));

    grdDataGrid.Move(60, 60, 9000, 4800);
    datPrimaryRS.Move(120, 6000, 5400, 345);
    placeDataFormButtons(picButtons, cmdAdd, cmdDelete, cmdRefresh, cmdUpdate, cmdClose, 6420, 9600);
}

void frmSchedule1::bindEditor() {
    // datPrimaryRS works with the bare pointer while bindings_ owns the object. toggleFlag walks
    // bindings_ too, so a control bound without this helper would miss its refresh.
    auto keep = [this](std::unique_ptr<BoundControl> b) {
        datPrimaryRS.bind(b.get());
        bindings_.push_back(std::move(b));
    };
    keep(std::make_unique<TextBoxBinding>(txtFields(0), QStringLiteral("ID")));
    keep(std::make_unique<TextBoxBinding>(txtFields(1), QStringLiteral("Name")));
    keep(std::make_unique<TextBoxBinding>(txtFields(2), QStringLiteral("Name")));
    keep(std::make_unique<TextBoxBinding>(txtFields(6), QStringLiteral("DOM1")));
    // Run Now appears twice, for boxes 2 and 0. Each has its own binding, so both follow the same
    // field.
    const std::pair<int, const char*> checks[] = {
        {3, "Power"}, {4, "Use PL"}, {5, "DOMALL"}, {7, "DOWALL"}, {8, "Mo"},      {9, "Tu"},     {10, "We"},
        {11, "Th"},   {12, "Fr"},    {13, "Sa"},    {14, "Su"},    {2, "Run Now"}, {0, "Run Now"}};
    for (const auto& [i, field] : checks)
        keep(std::make_unique<CheckBoxBinding>(chkFields(i), QString::fromLatin1(field)));
    keep(std::make_unique<DBComboBinding>(DBCombo1, QStringLiteral("Type1")));
    keep(std::make_unique<TimeComboBinding>(Combo2, QStringLiteral("STime")));
    keep(std::make_unique<TimeComboBinding>(Combo5, QStringLiteral("ETime")));
}

void frmSchedule1::Form_Unload(int& Cancel) {
    (void)Cancel;
    // Cancel stays as it came, so this handler does not hold up the closing; it only ends a busy
    // state that would otherwise outlast the window.
    Screen::SetBusy(false);
}

void frmSchedule1::chkFields_Click(int Index) {
    if (Index != kAllMonthBox) return;
    // Goes by the box as it stands on screen, saved or not. Any value other than 0 hides the day
    // box and its spinner, as a single day has no meaning when the whole month is active.
    const bool dayShown = chkFields(kAllMonthBox).Value() == 0;
    txtFields(6).setVisible(dayShown);
    UpDown1.setVisible(dayShown);
}

// Each step stands on its own: one that fails leaves the others to run.
void frmSchedule1::datPrimaryRS_Reposition() {
    Recordset& rs = datPrimaryRS.Recordset();
    Screen::SetBusy(false);
    Skip("frmSchedule1: category box", [&] {
        // A row that follows the charts needs no category, so its box is disabled and greyed; the
        // stored Type1 is not touched.
        const bool charts = isYes(rs.value(QStringLiteral("Use PL")));
        DBCombo1.setEnabled(!charts);
        DBCombo1.setBackColor(charts ? vb3DLight : vbWindowBackground);
    });
    Skip("frmSchedule1: name box", [&] {
        // Only the row named exactly "Always" keeps its name, in either box that shows it.
        const bool always = rs.value(QStringLiteral("Name")).toText() == QLatin1String("Always");
        // Both boxes are bound to Name, so locking just one would leave the other open for
        // renaming the row.
        txtFields(1).setLocked(always);
        txtFields(2).setLocked(always);
    });
    Skip("frmSchedule1: Delete", [this] { showDelete(); });
    // This follows the stored DOMALL of the row, whereas chkFields_Click follows the check box and
    // changes visibility, not the enabled state.
    Skip("frmSchedule1: day of month", [&] { txtFields(6).setEnabled(!isYes(rs.value(QStringLiteral("DOMALL")))); });
    dataFormReposition(datPrimaryRS);
}

void frmSchedule1::datPrimaryRS_Validate(int* Action, bool* Save) {
    (void)Action;
    (void)Save;
    dataFormValidate();
}

void frmSchedule1::datPrimaryRS_Error(int DataErr, int* Response) {
    (void)DataErr;
    dataFormError(Response);
}

void frmSchedule1::toggleFlag(const QString& field) {
    Recordset& rs = datPrimaryRS.Recordset();
    Skip("frmSchedule1: grid button", [&] {
        const Value v = rs.value(field);
        // Leaves the lambda only: the boxes and the grid below are refreshed even when nothing was
        // switched.
        if (v.isNull()) return;
        // The steps run in order and stop at the first that fails. The new value is the opposite
        // of what isYes reads, so a yes is stored as false.
        if (!rs.Edit() || !rs.setValue(field, Value(!isYes(v))) || !rs.Update()) {
            // The reason is read before CancelUpdate, so that a later call on the recordset cannot
            // replace it. Fail then ends this step inside Skip, and the refresh below still runs.
            const QString why = rs.lastError();
            rs.CancelUpdate();
            Fail(why);
        }
    });
    // The record tab shows the flag as stored.
    for (const auto& b : bindings_)
        if (b->DataField() == field && !b->DataChanged()) {
            // Boxes holding an edit not yet saved are passed over by the test above, so a press in
            // the grid does not discard what the user entered.
            b->showFieldValue(rs.value(field));
            // Showing the stored value is no edit by the user; clearing the mark keeps the box
            // from counting as changed.
            b->setDataChanged(false);
        }
    grdDataGrid.Refresh();
}

void frmSchedule1::grdDataGrid_ButtonClick(int ColIndex) {
    if (ColIndex == kPowerColumn) toggleFlag(QStringLiteral("Power"));
    if (ColIndex == kRunNowColumn) toggleFlag(QStringLiteral("Run Now"));
}

void frmSchedule1::SSTab1_Click(int PreviousTab) {
    (void)PreviousTab;
    // Tab() already gives the newly chosen tab here, so PreviousTab is not needed. Delete depends
    // on the row as well and is left to showDelete.
    cmdAdd.setVisible(SSTab1.Tab() == kRecordTab);
    showDelete();
}

// Runs after a change of tab and after a change of row, since either can alter the answer.
void frmSchedule1::showDelete() {
    const Recordset& rs = datPrimaryRS.Recordset();
    cmdDelete.setVisible(SSTab1.Tab() == kRecordTab && rs.hasCurrentRow() &&
                         rs.editMode() != Recordset::EditMode::AddNew);
}

// The button handlers leave their work to the routines of data_form.h: the first four act on
// datPrimaryRS, Close on the window itself.
void frmSchedule1::cmdAdd_Click() { dataFormAdd(datPrimaryRS); }
void frmSchedule1::cmdDelete_Click() { dataFormDelete(datPrimaryRS); }
void frmSchedule1::cmdRefresh_Click() { dataFormRefresh(datPrimaryRS); }
void frmSchedule1::cmdUpdate_Click() { dataFormUpdate(datPrimaryRS); }
void frmSchedule1::cmdClose_Click() { dataFormClose(*this); }

}  // namespace snv
