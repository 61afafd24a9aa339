/*
 * Runs the intake window: it lays out the controls, carries settings between the shared state, the
 * labels and the settings file, and drives a check from a timer. Form_Load restores the settings.
 * Each tick then counts down, and when a check is due it creates a Check that works on its own
 * copy of the labels. continueCheck runs one slice, shows the copy and posts itself again until
 * the run is over, then saves if the check asks for it. The playlist editor holds back both the
 * countdown and a running check, and dropCheck must remove a posted slice before the window goes.
 */
#include "player/requests/mailfrm.h"

#include <QWidget>
#include <algorithm>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/itemfile.h"
#include "platform/layout.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/requests/status_out.h"
#include "player/settings/snviis_ini.h"
#include "player/state.h"

namespace snv {

namespace {
// What the countdown shows while it holds for the playlist editor.
const char* const kWaitingForPlaylist = "waiting: a playlist is being edited";
}  // namespace

Mailfrm::Mailfrm() {
    setCaption(QStringLiteral("Sonvare Internet Request Interface"));
    Move(0, 2940, 6750, 3800);

    Place(Frame1, {120, 120, 2880, 3000}, QStringLiteral("Timing And Stats For Auto Request Features"));
    Place(Check1, {120, 300, 1200, 255}, QStringLiteral("Enabled"),
          QStringLiteral("Enabel Or Disable Auto Requests Downloading"));
    Place(Check2, {1440, 300, 1200, 255}, QStringLiteral("Auto Load"),
          QStringLiteral("Load Internet interface on System Startup"));
    Combo2.setToolTipText(QStringLiteral("Minimum Time between each Request Check"));
    for (int minutes : {5,  6,  7,  8,  9,   10,  15,  20,  25,  30,  35,  40,  45,  50,
                        55, 60, 75, 90, 120, 150, 180, 240, 300, 360, 420, 480, 540, 600})
        Combo2.AddItem(NumText(minutes));
    Combo2.setText(QStringLiteral("5"));
    Combo2.Move(120, 660, 1000, 315);
    Place(Label2, {1200, 700, 1600, 255}, QStringLiteral("Time Interval Minutes"));
    // The given width is only a minimum: a caption that needs more room in the font in use widens
    // the label. The widths below follow the same rule.
    Label2.setWidth(std::max(Label2.Width(), CaptionWidth(Label2, Label2.Caption())));
    Place(Command1, {120, 1100, 1000, 375}, QStringLiteral("Update"), QStringLiteral("Update For New Requests Now"));
    Place(Command3, {1200, 1100, 800, 375}, QStringLiteral("Save"), QStringLiteral("Save Internet config Now."));
    Place(Command6, {2040, 1100, 720, 375}, QStringLiteral("Reset"), QStringLiteral("Reset Tempory Requests counter"));
    // The counters' captions as wide as they need in the font in use, the counters after them.
    Place(Label15, {120, 1600, 1400, 255}, QStringLiteral("Total Requests"));
    Place(Label11, {120, 1960, 1400, 255}, QStringLiteral("Current Line Cnt"));
    for (Label* l : {&Label15, &Label11}) l->setWidth(std::max(l->Width(), CaptionWidth(*l, l->Caption())));
    // With both captions at their given width of 1400, 120 + 1400 + 80 is just the 1600 minimum. A
    // caption 1700 wide moves both counters to 1900, so they stay in one column.
    const double counters = std::max(1600.0, 120 + std::max(Label15.Width(), Label11.Width()) + 80);
    Place(Label14, {counters, 1600, 1000, 255}, QStringLiteral("0"), QStringLiteral("Total DIRECT requests found"));
    Place(Label12, {counters, 1960, 1000, 255}, QStringLiteral("0"),
          QStringLiteral("This Keeps track of the current Direct Request line to get info from"));
    // The frame shows its caption whole; the frames beside it move along.
    Frame1.setWidth(std::max(Frame1.Width(), CaptionFrameWidth(Frame1)));
    Label4.Move(120, 3200, Frame1.Width(), 255);
    // With Frame1 at its given width this is 120 + 2880 + 120 = 3120. Frame2 then ends at 6600,
    // and the 150 added for the minimum width gives the 6750 the window starts with.
    const double right = Frame1.Left() + Frame1.Width() + 120;

    Place(Frame2, {right, 120, 3480, 3000}, QStringLiteral("Web Requests"));
    int top = 300;
    for (Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9}) {
        l->setCaption(QStringLiteral("none"));
        l->Move(120, top, 3240, 255);
        top += 300;
    }

    List1.Move(120, 1860, 3240, 700);
    Place(Command5, {120, 2580, 1600, 375}, QStringLiteral("&Toggle History"), QStringLiteral("Toggle History Window"));
    Place(Command2, {1800, 2580, 1560, 375}, QStringLiteral("View Errors"));
    // Frame3 lies exactly over Frame2, so only one of them may be visible. Command2 and Command4
    // swap the two.
    Place(Frame3, {right, 120, 3480, 3000}, QStringLiteral("Request Error Report"));
    Frame3.setVisible(false);
    Report.setText(QStringLiteral("Request Errors\r\n"));
    Report.Move(120, 300, 3240, 2100);
    Place(Command4, {120, 2500, 1600, 375}, QStringLiteral("View Requests"));
    // The window keeps room for both frames whatever width it is given.
    widget()->setMinimumWidth(twipsToPixelsX(Frame2.Left() + Frame2.Width() + 150));
    DataReq.setVisible(false);

    Check1.Click = [this] { Check1_Click(); };
    Command1.Click = [this] { Command1_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command5.Click = [this] { Command5_Click(); };
    Command6.Click = [this] { Command6_Click(); };
    Check2.Click = [this] { Check2_Click(); };
    Combo2.Click = [this] { Combo2_Click(); };
    Command3.Click = [this] { Command3_Click(); };

    // The timer ticks every 10 seconds and runs from construction on; Form_Load then sets it by
    // Dir_On.
    TimerMail.setHandler([this] { TimerMail_Timer(); });
    TimerMail.setInterval(10000);
    TimerMail.setEnabled(true);
}

void Mailfrm::Form_Load() {
    Snv1State& st = state();
    DataReq.setDatabaseName(st.DB_Path);
    Label4.setCaption(QStringLiteral("StandBy"));
    DataReq.setRecordSource(QStringLiteral("Title Sort"));
    DataReq.Refresh();
    // Set before the settings are read, so 5 minutes stands when the file is missing or ends
    // before its interval item.
    if (st.Dir_Interval < 1) st.Dir_Interval = 5;
    SNVi_ini();
    // This tests the timer as it was before this load. After construction it is running and the
    // minutes left stay as they are; a load that finds it stopped starts a full interval.
    if (!TimerMail.Enabled()) st.Dir_MinLeft = st.Dir_Interval;
    TimerMail.setEnabled(st.Dir_On);
    Check1.setValue(st.Dir_On ? 1 : 0);
    Check2.setValue(st.Dir_AutoLoad ? 1 : 0);
    Combo2.setText(Str(st.Dir_Interval));
    // Drops the value SNVi_ini has just read, so Dir_Line starts at 0 with each load.
    st.Dir_Line = 0;
    // The processed number committed with the songs wins over the settings file.
    Skip("Mailfrm: intake number", [&] {
        Database db = Database::open(st.DB_Path);
        // -1 means the table has no row, and the number from the settings file stays. 0 is a real
        // number, committed by a reset, and does replace it.
        const int line = IntakeLine(db);
        if (line >= 0) st.Dir_LineSaved = line;
    });
    Label12.setCaption(Str(st.Dir_LineSaved));
}

// A running check: its database, the view it works on and its slices.
struct Mailfrm::Check {
    Check(Snv1State& st, IntakeView v)
        : db(Database::open(st.DB_Path)),
          view(std::move(v)),
          run(st, view, db, QStringLiteral("c:\\ktrvsnv\\"), Now()) {}
    // The order of these members matters: run is built with references to db and view, so both
    // must be declared before it and outlive it.
    Database db;
    IntakeView view;
    IntakeRun run;
};

Mailfrm::~Mailfrm() { dropCheck(); }

// The posted slice is filed under the check's address and captures this window. It is discarded
// while that address is still valid; left in the queue, it could run after the window is gone.
void Mailfrm::dropCheck() {
    if (!check_) return;
    EventQueue::discard(check_.get());
    check_.reset();
    held_ = false;
}

void Mailfrm::Form_Unload(int& /*Cancel*/) {
    // What was processed so far is committed item by item; the rest waits for the next check.
    dropCheck();
    SNVi_Sav();
    MsgBox(QStringLiteral("Auto updating will be disabled until you load this form again."), vbOKOnly);
}

void Mailfrm::Form_Terminate() { SNVi_Sav(); }

void Mailfrm::SNVi_ini() {
    Snv1State& st = state();
    ItemReader r(SnviisIniPath());
    if (!r.isOpen()) return;
    QString item;
    // Text that is not a boolean ends the load as a missing item does, and the setting keeps its
    // value.
    auto flag = [&](bool& into) {
        bool ok = false;
        if (!r.read(item)) return false;
        const bool b = ParseBool(item, &ok);
        if (ok) into = b;
        return ok;
    };
    // Unlike flag, this does not judge the text: only a missing item ends the load.
    auto whole = [&](int& into) {
        if (!r.read(item)) return false;
        into = CInt(Val(item));
        return true;
    };
    auto caption = [&](Label& into) {
        if (!r.read(item)) return false;
        into.setCaption(item);
        return true;
    };
    // Items are known by their place alone, so they must be read in the order SNVi_Sav writes
    // them. The || chain keeps that order and stops at the first failure.
    if (!flag(st.Dir_On) || !flag(st.Dir_AutoLoad) || !whole(st.Dir_Interval)) return;
    if (!r.read(item)) return;  // the service name, always "SNVMS Direct"
    if (!r.read(item)) return;
    st.Dir_File = item;
    for (Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9})
        if (!caption(*l)) return;
    if (!whole(st.Dir_Line) || !whole(st.Dir_LineSaved)) return;
    caption(Label14);
}

// The results and the request count have no other home than their captions, so show() must have
// run before this is called after a check.
void Mailfrm::SNVi_Sav() {
    const Snv1State& st = state();
    ItemWriter w(SnviisIniPath(), ItemWriter::Mode::Replace, /*atomic=*/true);
    w.writeText(BoolText(st.Dir_On));
    w.writeText(BoolText(st.Dir_AutoLoad));
    w.writeText(NumText(st.Dir_Interval));
    // Texts go item-quoted: a result holding a comma stays one item, so
    // the items after it keep their places at the next load.
    w.writeItem(QStringLiteral("SNVMS Direct"));
    w.writeItem(QStringLiteral("c:\\ktrvsnv\\newreq.snf"));
    for (const Label* l : {&Label5, &Label6, &Label7, &Label8, &Label9}) w.writeItem(l->Caption());
    w.writeText(NumText(st.Dir_Line));
    w.writeText(NumText(st.Dir_LineSaved));
    w.writeItem(Label14.Caption());
    w.close();
}

// Stopping the timer does not end a check under way, whose slices come through the event queue.
// One held for the playlist editor resumes only on a tick.
void Mailfrm::Check1_Click() {
    state().Dir_On = Check1.Value() == 1;
    TimerMail.setEnabled(state().Dir_On);
}

void Mailfrm::Check2_Click() { state().Dir_AutoLoad = Check2.Value() == 1; }

// A new interval restarts the countdown: choosing 15 with 3 minutes left makes it 15 again.
void Mailfrm::Combo2_Click() {
    Snv1State& st = state();
    st.Dir_Interval = CInt(Val(Combo2.Text()));
    st.Dir_MinLeft = st.Dir_Interval;
}

// Starts no check itself. It empties the countdown, which the next tick of the timer looks at.
void Mailfrm::Command1_Click() {
    state().Dir_MinLeft = 0;
    state().Dir_Tick = 0;
}

void Mailfrm::Command2_Click() {
    Frame2.setVisible(false);
    Frame3.setVisible(true);
}

void Mailfrm::Command3_Click() { SNVi_Sav(); }

void Mailfrm::Command4_Click() {
    Frame3.setVisible(false);
    Frame2.setVisible(true);
}

void Mailfrm::Command5_Click() { List1.setVisible(!List1.Visible()); }

// The caption is the counter itself: view() hands it to the next check and SNVi_Sav writes it. The
// processed item number is not touched, so no request is taken in twice.
void Mailfrm::Command6_Click() {
    if (MsgBox(QStringLiteral("This will reset the current request counts to (0). NOTE: Request counts are for your "
                              "information only - Continue?"),
               vbYesNo) == vbYes)
        Label14.setCaption(QStringLiteral("0"));
}

void Mailfrm::requestNotPlayed(const QString& title) {
    const QString line = requests::UnplayedRequestLine(title, Now());
    // A check under way shows its own copy of the report when it ends.
    if (check_) {
        // show() overwrites the report box with this text after each slice, so a line put only
        // into the box would be lost. The history line reaches List1 the same way.
        check_->view.report += QStringLiteral("\r\n") + line;
        check_->view.history << line;
        return;
    }
    Report.setText(Report.Text() + QStringLiteral("\r\n") + line);
    List1.AddItem(line);
}

// history stays empty and saveSettings false: List1 already holds its earlier lines, and show()
// adds only new ones.
IntakeView Mailfrm::view() const {
    IntakeView v;
    v.label4 = Label4.Caption();
    const Label* results[] = {&Label5, &Label6, &Label7, &Label8, &Label9};
    for (int i = 0; i < 5; ++i) v.results[i] = results[i]->Caption();
    v.label12 = Label12.Caption();
    v.label14 = Label14.Caption();
    v.report = Report.Text();
    return v;
}

void Mailfrm::show(IntakeView& v) {
    Label4.setCaption(v.label4);
    Label* results[] = {&Label5, &Label6, &Label7, &Label8, &Label9};
    for (int i = 0; i < 5; ++i) results[i]->setCaption(v.results[i]);
    Label12.setCaption(v.label12);
    Label14.setCaption(v.label14);
    Report.setText(v.report);
    for (const QString& line : v.history) List1.AddItem(line);
    // show() runs after every slice on the same view; without this, earlier lines would be added
    // again each time.
    v.history.clear();
}

void Mailfrm::TimerMail_Timer() {
    // A check under way: the countdown waits for it; one held for the
    // playlist editor goes on once the editor has ended.
    if (check_) {
        // Only a held check is resumed here. One that is not held already has its next slice
        // posted, and a call from the tick would start a second chain of slices.
        if (held_ && state().Pl_Mode == kPlOff) {
            held_ = false;
            continueCheck();
        }
        return;
    }
    Snv1State& st = state();
    // While a playlist is edited a listener's request would be numbered
    // into it: the countdown holds until the editor ends, and says so.
    if (st.Pl_Mode != kPlOff) {
        // Returning before IntakeCountdown leaves the time left as it was.
        Label4.setCaption(QString::fromLatin1(kWaitingForPlaylist));
        return;
    }
    IntakeView v = view();
    const bool due = IntakeCountdown(st, v);
    Label4.setCaption(v.label4);
    if (!due) return;
    Label4.setCaption(QStringLiteral("CHECKING DIRECT Request NOW, Standby"));
    Refresh();
    // The view is taken afresh so that the check starts with the status caption just set, not with
    // the countdown text in v.
    check_ = std::make_unique<Check>(st, view());
    continueCheck();
}

void Mailfrm::continueCheck() {
    if (!check_) return;
    // Tested before each slice, since the event loop runs between slices and the editor can open
    // there. Nothing is posted while held.
    if (state().Pl_Mode != kPlOff) {
        // The playlist editor opened during the check: it waits for the tick after the editor ends.
        held_ = true;
        Label4.setCaption(QString::fromLatin1(kWaitingForPlaylist));
        return;
    }
    const bool done = check_->run.step();
    show(check_->view);
    Refresh();
    if (!done) {
        // Filed under the check's address, which is how dropCheck finds it.
        EventQueue::post(check_.get(), [this] { continueCheck(); });
        return;
    }
    // Copied first because the view goes with the check. The labels SNVi_Sav reads were filled by
    // show() above.
    const bool save = check_->view.saveSettings;
    check_.reset();
    if (save) SNVi_Sav();
}

}  // namespace snv
