/*
 * Builds the window that gathers the defaults for a batch of new selections. The constructor lays
 * out the frames, fills the lists and sets the starting values, Form_Load opens the category
 * table, and the three kind buttons all go through choose. Nothing is stored as the operator edits
 * except the kind; choices reads the controls at the moment it is called. The numbers given to the
 * field arrays are therefore a contract between the constructor and choices.
 */
#include "player/library/ad_wiz.h"

#include "platform/errors.h"
#include "platform/layout.h"
#include "player/library/browse.h"
#include "player/library/frm_sonvare_db.h"
#include "player/state.h"

namespace snv {

namespace {
constexpr Color kNotChosen = vbMenuBar;
}  // namespace

AdWiz::AdWiz() {
    setCaption(QStringLiteral("Wizard"));
    Move(0, 0, 10100, 6200);

    Place(Label1, {120, 120, 9400, 300},
          QStringLiteral("Welcome to the Auto Load Wizard - Select The Defaults You Desire"));

    Place(Frame1, {120, 480, 4600, 1500}, QStringLiteral("Categories / Genres For this Session"));
    // The same order serves the rows here and the row sources at the end of the constructor.
    DBCombo* cats[] = {&DBCombo1, &DBCombo2, &DBCombo3};
    for (int i = 0; i < 3; ++i) {
        // Each frame takes its own block of label numbers (0, 10, 20 and 30 upwards), so the
        // labels of one frame don't collide with another's.
        Place(lblFields.add(i, &Frame1), {120, 330 + i * 380.0, 1100, kLabelHeight},
              QStringLiteral("Category%1:").arg(i + 1));
        Place(*cats[i], {1260, 300 + i * 380.0, 3100, kComboHeight}, {},
              i == 0 ? QStringLiteral("Enter the main Category for this batch of records")
                     : QStringLiteral("Enter the Category for this batch of records"));
    }

    Place(Frame2, {4860, 480, 4960, 2300}, QStringLiteral("Schedule Time Limiter"));
    {
        // The rows run start 1, end 1, start 2, end 2, which puts Combo4 before Combo3. choices
        // reads them by the same pairing, so a change here must be made there too.
        ComboBox* lists[] = {&Combo1, &Combo2, &Combo4, &Combo3, &Combo5};
        const char* names[] = {
            "Min Time Between Plays:", "Valid Start 1:", "Valid End 1:", "Valid Start 2:", "Valid End 2:"};
        const char* tips[] = {"Minimum Time between each play", "Valid Starting Time", "Valid Ending Time", nullptr,
                              nullptr};
        // Both windows start out spanning the whole day, from midnight to the last second before
        // the next.
        const char* starts[] = {"04:00", "12:00:00 AM", "11:59:59 PM", "12:00:00 AM", "11:59:59 PM"};
        const QStringList windows = browse::timeWindowEntries();
        for (int i = 0; i < 5; ++i) {
            Place(lblFields.add(10 + i, &Frame2), {120, 330 + i * 380.0, 2500, kLabelHeight},
                  QString::fromLatin1(names[i]));
            Place(*lists[i], {2700, 300 + i * 380.0, 2100, kComboHeight}, {},
                  tips[i] ? QString::fromLatin1(tips[i]) : QString());
            // Only the first row offers minimum times; the other four share the list of clock
            // times fetched once above.
            for (const QString& e : i == 0 ? browse::minTimeEntries() : windows) lists[i]->AddItem(e);
            lists[i]->setText(QString::fromLatin1(starts[i]));
        }
    }

    Place(Frame3, {120, 2100, 4600, 1050}, QStringLiteral("Valid Day Of Week"));
    {
        const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        for (int i = 0; i < 7; ++i) {
            // Four boxes to a row: Fri has i = 4, so column 0 of row 1, at left 120 and top 640.
            CheckBox& c = Place(chkFields.add(i),
                                {120 + (i % 4) * 1100.0, 300 + (i / 4) * 340.0, 1000, kCheckBoxHeight},
                                QString::fromLatin1(days[i]), QStringLiteral("Cecked when Day Of Week Is Valid"));
            c.setValue(1);
        }
    }

    Place(Frame4, {4860, 2900, 4960, 1600}, QStringLiteral("Max Plays Status"));
    {
        // These box numbers are not in row order: 23 is the day, 21 the week and 19 the month, as
        // choices reads them. The spinners are paired the same way, UpDown3 with the week and
        // UpDown2 with the month.
        const int boxes[] = {23, 21, 19};
        const char* names[] = {"Max/Day:", "Max/Week:", "Max/Month:"};
        const char* tips[] = {"Maximum Plays per day (0 will disable)", "Maximum Plays per Week (0 will disable)",
                              "Maximum Plays per Month (0 will disable)"};
        const char* starts[] = {"1", "5", "20"};
        UpDown* spin[] = {&UpDown1, &UpDown3, &UpDown2};
        const int lows[] = {0, 1, 1}, highs[] = {50, 350, 1000};
        for (int i = 0; i < 3; ++i) {
            const double top = 330 + i * 380.0;
            Place(lblFields.add(20 + i, &Frame4), {120, top + 30, 1300, kLabelHeight}, QString::fromLatin1(names[i]));
            TextBox& box = Place(txtFields.add(boxes[i], &Frame4), {1500, top, 800, kComboHeight}, {},
                                 QString::fromLatin1(tips[i]));
            box.setText(QString::fromLatin1(starts[i]));
            Place(*spin[i], {2310, top, 255, kComboHeight}, {}, QString::fromLatin1(tips[i]));
            // The range must be set before the value. A new UpDown runs from 0 to 10, so the
            // month's 20 would be cut to 10 and that 10 written into the box. With 1 to 1000 in
            // place, 20 is kept and the box, which already shows it, is left alone.
            spin[i]->setRange(lows[i], highs[i]);
            spin[i]->setBuddy(&box);
            spin[i]->setValue(QString::fromLatin1(starts[i]).toInt());
        }
    }

    Place(Frame5, {120, 3250, 4600, 1200}, QStringLiteral("Defaults For This Session"));
    {
        // Box 9 is the mix in and box 18 the mix out; they have no arrows, so their content is
        // whatever text stands in them.
        const int boxes[] = {9, 18};
        const char* names[] = {"Mix In", "Mix Out"};
        const char* tips[] = {"Enter The Amount Of Sec. To Begin Mix", "Enter The Amount Of Sec. To End Mix"};
        for (int i = 0; i < 2; ++i) {
            const double top = 330 + i * 380.0;
            Place(lblFields.add(30 + i, &Frame5), {120, top + 30, 1000, kLabelHeight}, QString::fromLatin1(names[i]));
            Place(txtFields.add(boxes[i], &Frame5), {1200, top, 800, kComboHeight}, {}, QString::fromLatin1(tips[i]))
                .setText(QStringLiteral("6"));
        }
    }

    Place(Frame6, {120, 4550, 4600, 800}, QStringLiteral("Special File Setup"));
    Place(CmdNormal, {120, 300, 1400, 375}, QStringLiteral("Normal"));
    Place(CmdDaily, {1600, 300, 1400, 375}, QStringLiteral("Timed Promo"),
          QStringLiteral("Timed promos Allows you to set a selection for a specific time to be played (Daily)"));
    Place(CmdSnipit, {3080, 300, 1400, 375}, QStringLiteral("Snipit"),
          QStringLiteral("Snipits do not appear On Req. List. Special Internal Mixing Logic applies"));
    // All three start unmarked; Form_Load picks the first kind through choose.
    for (CommandButton* b : {&CmdNormal, &CmdDaily, &CmdSnipit}) b->setBackColor(kNotChosen);
    CmdNormal.Click = [this] { CmdNormal_Click(); };
    CmdDaily.Click = [this] { CmdDaily_Click(); };
    CmdSnipit.Click = [this] { CmdSnipit_Click(); };

    Place(Command1, {4860, 4700, 2600, 495}, QStringLiteral("Continue Adding Selections"),
          QStringLiteral("Continue with Automatic Add Process"));
    Place(Command2, {7820, 4700, 2000, 495}, QStringLiteral("Cancel Auto Load"));
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };

    // Only the table is named here. The database path and the Refresh that reads the rows wait for
    // Form_Load. The control stays hidden because it serves just as the source of the category
    // lists.
    Data2.setRecordSource(QStringLiteral("Type Lookup"));
    Data2.setVisible(false);
    for (DBCombo* c : cats) c->setRowSource(&Data2, QStringLiteral("Type"));
}

void AdWiz::Form_Load() {
    Skip("Auto Load Wizard: categories", [this] {
        Data2.setDatabaseName(state().DB_Path);
        // Refresh reports failure by its result, so the recordset's error is handed to Fail here.
        if (!Data2.Refresh()) Fail(Data2.Recordset().lastError());
    });
    // Loading puts back the kind and the first category only; the limits, days, times and mix
    // texts set in the constructor are not touched.
    choose(songadd::kBatchNormal);
    DBCombo1.setText(QStringLiteral("Always"));
}

// Keeps kind_ and the button colours in step, so the kind should be changed only through here. All
// three colours are set each time, which clears the earlier mark without having to know which
// button had it.
void AdWiz::choose(int kind) {
    kind_ = kind;
    CmdNormal.setBackColor(kind == songadd::kBatchNormal ? kLightGreen : kNotChosen);
    CmdDaily.setBackColor(kind == songadd::kBatchTimedPromo ? kLightGreen : kNotChosen);
    CmdSnipit.setBackColor(kind == songadd::kBatchSnipit ? kLightGreen : kNotChosen);
}

void AdWiz::CmdNormal_Click() { choose(songadd::kBatchNormal); }

void AdWiz::CmdDaily_Click() { choose(songadd::kBatchTimedPromo); }

void AdWiz::CmdSnipit_Click() { choose(songadd::kBatchSnipit); }

// The add process belongs to the library editor's form; this window stays as it is and does not
// hide itself.
void AdWiz::Command1_Click() { frmSonvareDb::instance().Speed_Load(); }

// Only hides the window; the entries are not reset here.
void AdWiz::Command2_Click() { Hide(); }

// Hands over the texts just as they stand, with no parsing or range check, so the receiver must
// deal with blanks and odd input. The limits come from the boxes and not from the spinners,
// because a typed number reaches a spinner only at its next step: 99 typed for the day is returned
// as 99, though the arrows stop at 50.
songadd::WizardChoices AdWiz::choices() {
    songadd::WizardChoices c;
    c.category1 = DBCombo1.Text();
    c.category2 = DBCombo2.Text();
    c.category3 = DBCombo3.Text();
    c.minTime = Combo1.Text();
    c.start1 = Combo2.Text();
    c.end1 = Combo4.Text();
    c.start2 = Combo3.Text();
    c.end2 = Combo5.Text();
    c.maxDay = txtFields(23).Text();
    c.maxWeek = txtFields(21).Text();
    c.maxMonth = txtFields(19).Text();
    // Index 0 is Monday and 6 is Sunday, the order in which the constructor added the boxes.
    for (int i = 0; i < 7; ++i) c.weekdays[static_cast<size_t>(i)] = chkFields(i).Value() == 1;
    c.mixIn = txtFields(9).Text();
    c.mixOut = txtFields(18).Text();
    c.kind = kind_;
    return c;
}

}  // namespace snv
