/*
 * Lets the operator pick schedules for the override, set how long it lasts and switch it on or
 * off. Picks are stored in the table at once, while the switch, the delay and the end time live in
 * the shared program state. Cat_Chk ties each button to a row by its position and by the id in its
 * tag; a click reads the table again, compares that id, flips the pick and calls Cat_Chk to
 * redraw.
 */
#include "player/schedule/form2.h"

#include <QStringList>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/recordset.h"
#include "player/state.h"

namespace snv {

namespace {

// Must agree with the bounds 0 to 29 of CmdCat in the header; rows beyond these get no button.
constexpr int kButtons = 30;
constexpr int kButtonColumns = 3;
constexpr int kCaptionLength = 16;
// OvrSel of a picked row.
constexpr int kOvrPicked = 1;
// Columns of Schedule.
constexpr int kIdField = 0;
constexpr int kNameField = 1;
constexpr int kOvrSelField = 6;

// The durations: 5 to 45 minutes, quarter hours to 12:00, half hours to 23:30, then 23:59.
QStringList overrideDurations() {
    QStringList out{QStringLiteral("00:05"), QStringLiteral("00:10"), QStringLiteral("00:15"), QStringLiteral("00:30"),
                    QStringLiteral("00:45")};
    // q counts quarter hours: 4 gives 01:00, 5 gives 5 / 4 = 1 and 1 * 15, so 01:15, and 48 gives
    // 12:00.
    for (int q = 4; q <= 48; ++q) out << ClockHM(TimeSerial(q / 4, (q % 4) * 15, 0));
    // h counts half hours: 25 gives 12:30 and 47 gives 23:30, so 12:00 is not listed twice.
    for (int h = 25; h <= 47; ++h) out << ClockHM(TimeSerial(h / 2, (h % 2) * 30, 0));
    out << QStringLiteral("23:59");
    return out;
}

bool isPicked(const Value& v) { return met(equals(v, Value(kOvrPicked))); }

}  // namespace

Form2::Form2() {
    setCaption(QStringLiteral("Category Override Setup"));
    Move(0, 0, 7800, 6600);
    Place(Frame1, {120, 120, 7440, 4320}, QStringLiteral("Select Categories to Active with Override Option"));
    CmdCat.setup([this](int i, CommandButton& b) {
        // Fills row by row, three across. Button 29 lands in column 2, row 9, at 4980 by 3810, and
        // ends at 4170, inside the frame's height of 4320.
        Place(b, {120.0 + (i % kButtonColumns) * 2430, 300.0 + (i / kButtonColumns) * 390, 2370, 360});
        b.Click = [this, i] { CmdCat_Click(i); };
    });
    Place(Label1, {120, 4620, 1800, kLabelHeight}, QStringLiteral("Delay Time"));
    Place(Combo1, {120, 4920, 1800, kComboHeight}, {}, QStringLiteral("Enter time to run Override"));
    Place(Label2, {2160, 4620, 3000, kLabelHeight}, QStringLiteral("Calculated Ending Time"));
    Place(Text1, {2160, 4920, 3000, 315});
    Place(Label3, {5400, 4620, 2160, kLabelHeight}, QStringLiteral("Click To Change"));
    Place(Command1, {5400, 4920, 2160, 375});
    Place(Command2, {5400, 5520, 2160, 375}, QStringLiteral("Close"));
    DataCat.setVisible(false);
    for (const QString& d : overrideDurations()) Combo1.AddItem(d);
    Combo1.setText(QStringLiteral("Delay Time"));

    Combo1.Click = [this] { Combo1_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
}

void Form2::Form_Load() {
    Snv1State& s = state();
    DataCat.setDatabaseName(s.DB_Path);
    DataCat.setRecordSource(QStringLiteral("Schedule"));
    Combo1.setText(ClockHM(s.Ovr_Delay));
    Text1.setText(CDateText(s.Ovr_Until));
    // Any value but 0 counts as on. The caption names the present state, not what a click will do.
    if (s.Ovr_On == 0) {
        Command1.setBackColor(vbButtonFace);
        Command1.setCaption(QStringLiteral("Disabled"));
    } else {
        Command1.setBackColor(kGreen);
        Command1.setCaption(QStringLiteral("Enabled"));
    }
    Cat_Chk();
}

void Form2::Cat_Chk() {
    // Hiding all buttons first keeps stale ones from showing when the table is shorter than before
    // or cannot be read.
    for (int i = 0; i < kButtons; ++i) CmdCat(i).setVisible(false);
    Recordset& rs = DataCat.Recordset();
    if (!Met("Form2: schedules", [this] { return DataCat.Refresh(); })) return;
    rs.MoveLast();
    rs.MoveFirst();
    // The rows come in the table's own order, without sorting; CmdCat_Click counts in the same
    // order to find the row again.
    for (int i = 0; i < kButtons && !rs.Eof(); ++i, rs.MoveNext()) {
        CommandButton& b = CmdCat(i);
        b.setVisible(true);
        b.setBackColor(vbButtonFace);
        b.setCaption(rs.value(kNameField).toText().left(kCaptionLength));
        // The row the button stands for, so that a changed table never makes it pick another row.
        b.setTag(rs.value(kIdField).toText());
        if (isPicked(rs.value(kOvrSelField))) b.setBackColor(kGreen);
    }
}

// Button i stands for row i in stored order. When that row is gone or another
// row has moved into its place, nothing is changed and the buttons are rebuilt.
void Form2::CmdCat_Click(int Index) {
    Recordset& rs = DataCat.Recordset();
    Skip("Form2: pick", [&] {
        if (!DataCat.Refresh()) Fail(DataCat.lastError());
        // The refresh leaves the first row current, so Index is the distance from there and button
        // 0 needs no move.
        if (Index > 0) rs.Move(Index);
        if (!rs.hasCurrentRow() || rs.value(kIdField).toText() != CmdCat(Index).Tag()) return;
        // Flips the pick; any value other than a pick becomes 1.
        const Value sel = isPicked(rs.value(kOvrSelField)) ? Value(0) : Value(kOvrPicked);
        // The first step that fails stops the others, and its error is read before the edit is
        // cancelled.
        if (!rs.Edit() || !rs.setValue(kOvrSelField, sel) || !rs.Update()) {
            const QString why = rs.lastError();
            rs.CancelUpdate();
            Fail(why);
        }
    });
    // Runs after a success, a failure or a mismatch alike, so the colours show what the table
    // holds, not what was clicked.
    Cat_Chk();
}

void Form2::Combo1_Click() {
    Snv1State& s = state();
    bool ok = false;
    const double delay = ParseDateText(Combo1.Text(), &ok);
    // A text that is no time, such as the placeholder "Delay Time", leaves the state unchanged.
    if (!ok) return;
    s.Ovr_Delay = delay;
    // Times are fractions of a day, so the sum is a moment: 00:30 chosen at 18:00 gives 18:30. The
    // period restarts from now even while the override is on, and Ovr_On is not touched.
    s.Ovr_Until = Now() + s.Ovr_Delay;
    Text1.setText(CDateText(s.Ovr_Until));
}

// Switching off keeps Ovr_Until. With an end of 15:00, off at 14:00 and on at 14:30 still ends at
// 15:00; on at 15:10 with a delay of 00:30 ends at 15:40.
void Form2::Command1_Click() {
    Snv1State& s = state();
    if (s.Ovr_On == 0) {
        Command1.setBackColor(kGreen);
        Command1.setCaption(QStringLiteral("Enabled"));
        s.Ovr_On = 1;
        // An end already passed starts a new period; an end still ahead is kept.
        if (s.Ovr_Until < Now()) {
            s.Ovr_Until = Now() + s.Ovr_Delay;
            Text1.setText(CDateText(s.Ovr_Until));
        }
    } else {
        Command1.setBackColor(vbButtonFace);
        s.Ovr_On = 0;
        Command1.setCaption(QStringLiteral("Disabled"));
    }
}

void Form2::Command2_Click() { Unload(); }

}  // namespace snv
