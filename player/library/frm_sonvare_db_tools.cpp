// The library editor's record tools: the role buttons and chart intros, the
// Chart Helper and the timed promo, the play-limit presets and the counter
// pass, chart and request clearing, the playlist kind, delete, drive repair
// and the file validation report. The rules and passes are in record_tools.
#include <QCoreApplication>
#include <QFile>
#include <optional>
#include <vector>

#include "platform/database.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/record_tools.h"
#include "player/library/song_table.h"
#include "player/state.h"

namespace snv {

namespace {

constexpr Color kNotLit = vbMenuBar;  // a role button not lit
// The second button, No, is the default, so pressing Enter on a role or chart question changes
// nothing.
constexpr int kRoleQuestion = vbYesNo + vbInformation + vbDefaultButton2;

const char* const kRemoteRefused = "Sorry, Not available in remote mode";
const char* const kPassFailed = "Data communication error, Try Again";
const char* const kValidationFailed = "Data Error during search... Try Again";

// While a whole-table pass runs the window keeps painting (see progress()),
// so its tools are disabled until the pass ends: nothing starts another pass,
// deletes, adds or closes the editor in between.
class PassRunning {
public:
    // Saves the status line's text before the first progress call overwrites it, then gathers the
    // buttons to lock: both control arrays first, then the single ones. The object has to be made
    // after the last question and after saveOperatorEdits(), since from here to its destruction
    // the tools are off.
    explicit PassRunning(frmSonvareDb& w) : status_(w.Data1), before_(w.Data1.Caption()) {
        for (ControlArray<CommandButton>* group : {&w.ClrAll, &w.Command8})
            for (int i : group->indexes()) buttons_.push_back(&(*group)(i));
        for (CommandButton* b : {&w.CmdRepAll, &w.ValidFilesBtn, &w.cmdDelete, &w.cmdAdd, &w.cmdClose})
            buttons_.push_back(b);
        // Buttons that were already off leave the list here. Without this step the destructor
        // would switch on a button that something else had disabled before the pass.
        std::erase_if(buttons_, [](CommandButton* b) { return !b->Enabled(); });
        for (CommandButton* b : buttons_) b->setEnabled(false);
    }
    // Runs on each way out of the scope, an early return or an exception included, so the buttons
    // cannot stay locked. The caption is put back only while it still shows the last progress
    // text; if a move to another row has changed it meanwhile, the newer text stays.
    ~PassRunning() {
        for (CommandButton* b : buttons_) b->setEnabled(true);
        // A pass that did not move the editor gives the status line back.
        if (status_.Caption() == shown_) status_.setCaption(before_);
    }
    // A copy would enable the buttons and restore the caption a second time, and a progress
    // callback would still point at the first object.
    PassRunning(const PassRunning&) = delete;
    PassRunning& operator=(const PassRunning&) = delete;

    // Shows the pass's progress in the editor's status line and lets the
    // window paint; the operator's input waits until the pass ends.
    recordtools::PassProgress progress(const QString& what) {
        // The callback keeps a pointer to this object but its own copy of the label, so it must
        // not be called after the PassRunning has gone. With the label Clearing, 200 rows walked
        // and 1000 in total, the line reads "Clearing: 200 of 1000".
        return [this, what](long long walked, long long total) {
            shown_ = QStringLiteral("%1: %2 of %3").arg(what).arg(walked).arg(total);
            status_.setCaption(shown_);
            // Only mouse and keyboard events are held back. Timers and other queued events are
            // still delivered, so their handlers can run in the middle of a pass and must cope
            // with a half-processed table.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
    }

private:
    DataControl& status_;
    QString before_;
    // The last progress text written, empty until the first report; the destructor compares the
    // caption with it.
    QString shown_;
    // Pointers to the form's own buttons, not owned here; only those this object disabled remain
    // in the list.
    std::vector<CommandButton*> buttons_;
};

}  // namespace

// Connects the record tools to their handlers and sets their captions and tips. The handlers
// capture the form's pointer, so they are valid only as long as the form is.
void frmSonvareDb::connectRecordTools() {
    const std::pair<CommandButton*, const char*> tips[] = {
        {&CmdSnipit, "Snipits do not appear On Req. List. Special Internal Mixing Logic applies"},
        {&CmdDaily, "Timed promos Allows you to set a selection for a specific time to be played (Daily)"},
        {&CmdTop40, "Top 40 Lead Intro Snipit File Match GREEN Chart number to file"},
        {&CmdTopCountry, "Hot AC Lead Intro Snipit File Match GREEN Chart number to file"},
        {&CmdTopDance, "Top Dance Lead Intro Snipit File Match GREEN Chart number to file"},
        {&CmdTopRequest, "Top Request Lead Intro Snipit File Match GREEN Chart number to file"},
        {&ValidFilesBtn, "This Validates all files in your database"},
    };
    for (const auto& [b, tip] : tips) b->setToolTipText(QString::fromLatin1(tip));
    CmdNormal.Click = [this] { CmdNormal_Click(); };
    CmdSnipit.Click = [this] { CmdSnipit_Click(); };
    CmdTop40.Click = [this] { CmdTop40_Click(); };
    CmdTopCountry.Click = [this] { CmdTopCountry_Click(); };
    CmdTopDance.Click = [this] { CmdTopDance_Click(); };
    CmdTopRequest.Click = [this] { CmdTopRequest_Click(); };
    CmdDaily.Click = [this] { CmdDaily_Click(); };

    CmdCht(recordtools::kUp).setCaption(QStringLiteral(">"));
    CmdCht(recordtools::kDown).setCaption(QStringLiteral("<"));
    // The index is captured by value, so each button of the array passes its own number to the
    // shared handler. The arrays further down work the same way.
    CmdCht.setup([this](int i, CommandButton& b) { b.Click = [this, i] { CmdCht_Click(i); }; });
    Label6.setCaption(QStringLiteral("Count"));
    Label7.setCaption(QStringLiteral("Status"));

    BtnRand.Click = [this] { BtnRand_Click(); };
    ClrAll.setup([this](int i, CommandButton& b) { b.Click = [this, i] { ClrAll_Click(i); }; });
    ClrReq.Click = [this] { ClrReq_Click(); };

    // The tips count from 1 while the indexes count from 0, and arg() fills both %1 marks: index 2
    // reads "[Alt+3] Level3 Preset". Indexes 5 and 6 have texts of their own, matching the
    // branches of CmpPst_Click that write and save the preset.
    for (int i = 0; i <= 6; ++i) {
        CmpPst(i).setToolTipText(i < 5    ? QStringLiteral("[Alt+%1] Level%1 Preset For Daily Max Settings").arg(i + 1)
                                 : i == 5 ? QStringLiteral("[Alt+6] Enter Saved Preset For Daily Max Settings")
                                          : QStringLiteral("[Alt+7] SAVE Presets For Daily Max Settings"));
    }
    CmpPst.setup([this](int i, CommandButton& b) { b.Click = [this, i] { CmpPst_Click(i); }; });
    Command8.setup([this](int i, CommandButton& b) {
        b.setToolTipText(QStringLiteral("This Clears All Requested Songs"));
        b.Click = [this, i] { Command8_Click(i); };
    });

    cmdDelete.Click = [this] { cmdDelete_Click(); };
    CmdRepAll.Click = [this] { CmdRepAll_Click(); };
    ValidFilesBtn.Click = [this] { ValidFilesBtn_Click(); };
}

// ---------------------------------------------------------------------------
// Roles

void frmSonvareDb::CmdNormal_Click() {
    // A normal song is one whose Source is empty. Unlike setRole, this asks no question and leaves
    // the chart columns as they are.
    editRow([](Recordset& r) { r.setValue(song::Source, Value()); });
    LabelSpecial.setCaption(QString());
    for (CommandButton* b : {&CmdDaily, &CmdSnipit, &CmdTop40, &CmdTopDance, &CmdTopCountry, &CmdTopRequest})
        b->setBackColor(kNotLit);
}

void frmSonvareDb::CmdSnipit_Click() { setRole(SongRole::Snipit, CmdSnipit); }

// Works on the editor's current row and calls no editRow itself; setRole calls it inside its own
// edit, next to the change of Source.
void frmSonvareDb::Clr_Intro() { recordtools::clearIntro(Data1.Recordset()); }

// The common path of the six role buttons. The question, title and label come from the role's
// entry in record_tools, so a new role needs an entry there before a button may pass it. Any
// answer but Yes returns before the button, the row or the label has changed.
void frmSonvareDb::setRole(SongRole role, CommandButton& button) {
    const recordtools::RoleButton* b = recordtools::roleButton(role);
    if (MsgBox(QString::fromLatin1(b->question), kRoleQuestion, QString::fromLatin1(b->title)) != vbYes) return;
    button.setBackColor(kLightGreen);
    editRow([&](Recordset& r) {
        r.setValue(song::Source, Value(songRoleText(role)));
        // A column number of 0 or more marks a chart intro role. Its old chart numbers are
        // cleared, so the operator then assigns a fresh one with the Chart Helper; for a role
        // without a chart column they stay.
        if (introChartColumn(role) >= 0) Clr_Intro();
    });
    LabelSpecial.setCaption(QString::fromLatin1(b->label));
}

void frmSonvareDb::CmdTop40_Click() { setRole(SongRole::Top40, CmdTop40); }
void frmSonvareDb::CmdTopCountry_Click() { setRole(SongRole::TopAC, CmdTopCountry); }
void frmSonvareDb::CmdTopDance_Click() {
    BusyPointer busy;
    setRole(SongRole::TopDance, CmdTopDance);
}
void frmSonvareDb::CmdTopRequest_Click() {
    BusyPointer busy;
    setRole(SongRole::TopRequest, CmdTopRequest);
}

void frmSonvareDb::CmdDaily_Click() { setRole(SongRole::TimedPromo, CmdDaily); }

// ---------------------------------------------------------------------------
// Chart Helper

void frmSonvareDb::CmdCht_Click(int Index) {
    using namespace recordtools;
    Snv1State& st = state();
    // This button concerns only the nightly job: it touches neither the chart position nor the
    // row.
    if (Index == kCalc) {
        // Re-arms the nightly job once it has run today; otherwise nothing to do.
        if (st.Daily_Job != 1) return;
        st.Daily_Job = 0;
        MsgBox(QStringLiteral("Auto ReCalc enabled after next song"));
        // With Daily_Job back at 0 another click would do nothing, so the button is hidden.
        CmdCht(kCalc).setVisible(false);
        return;
    }
    // These three only move the position kept in the shared state; no row is written until a chart
    // button is pressed.
    if (Index == kRst || Index == kUp || Index == kDown) {
        st.Cht_Pos = stepChartPos(st.Cht_Pos, Index);
        Label6.setCaption(QString::number(st.Cht_Pos));
        Label7.setCaption(QStringLiteral("Ready"));
        return;
    }
    // What remains are the chart buttons. An index that belongs to no column comes back negative
    // and is ignored.
    const int column = chartHelperColumn(Index);
    if (column < 0) return;
    Label7.setCaption(chartHelperStatus(Index));
    // The position is stored but not advanced. At position 7, pressing two different chart buttons
    // writes 7 into both columns of the row, and the operator steps on before the next song.
    editRow([&](Recordset& r) { r.setValue(column, Value(st.Cht_Pos)); });
}

// ---------------------------------------------------------------------------
// Playlist kind, chart and request clearing

void frmSonvareDb::BtnRand_Click() {
    Recordset& rs = Data1.Recordset();
    if (!rs.hasCurrentRow()) return;
    // For a playlist row LongTitle holds the kind instead of a file path. The new kind is worked
    // out from the stored value, and the button's colour follows the new one: plain for DJPL,
    // green otherwise.
    const QString kind = recordtools::toggledPlaylistKind(rs.value(song::LongTitle));
    BtnRand.setBackColor(kind == QLatin1String("DJPL") ? vbButtonFace : kGreen);
    editRow([&](Recordset& r) { r.setValue(song::LongTitle, Value(kind)); });
}

void frmSonvareDb::ClrAll_Click(int Index) {
    const char* charts[] = {"TOP40", "AC", "DANCE"};
    // Runs parallel to the names above: index 0 is TOP40 with T40, 1 is AC with C40, 2 is DANCE
    // with D40. If the two orders differed, the question would name one chart and the pass would
    // clear another.
    const int columns[] = {song::T40, song::C40, song::D40};
    if (Index < 0 || Index > 2) return;
    if (MsgBox(QStringLiteral("This will Clear the %1 Charts! Do you want to continue ?")
                   .arg(QString::fromLatin1(charts[Index])),
               kRoleQuestion, QStringLiteral("Clear Charts")) != vbYes)
        return;
    // The row being edited is saved before the pass writes to the same table; if that fails, the
    // pass does not start.
    if (!saveOperatorEdits()) return;
    BusyPointer busy;
    PassRunning running(*this);
    const recordtools::PassResult done = recordtools::clearChart(Data1.database(), columns[Index],
                                                                 running.progress(QStringLiteral("Clearing")));
    if (!done.ok) Notice("Library editor: chart clearing", done.error);
    Recordset& rs = Data1.Recordset();
    // Both moves are made even after a failed pass, and the editor ends on the last row. Going by
    // way of the first row makes it a real move when the editor already stood on the last of
    // several rows.
    rs.MoveFirst();
    rs.MoveLast();
}

void frmSonvareDb::ClrReq_Click() {
    // Without a current row there is nothing to clear.
    if (!Data1.Recordset().hasCurrentRow()) return;
    if (MsgBox(QStringLiteral("This will clear request history for this record! Are you sure you want to continue?"),
               vbYesNo, QStringLiteral("Clear Requests 1 record")) != vbYes)
        return;
    // All four answers are collected before the edit begins, so no box waits while the row is
    // being changed. They are independent: a No leaves only its own counters alone.
    recordtools::RequestClear clear;
    auto ask = [](const char* text, const char* title) {
        return MsgBox(QString::fromLatin1(text), vbYesNo, QString::fromLatin1(title)) == vbYes;
    };
    clear.weekly = ask("Clear Weekly counters?", "Clear Requests");
    clear.monthly = ask("Clear Monthly counters?", "Clear Requests");
    clear.allTime = ask("Clear All Time Request counters?", "Clear Requests");
    clear.totalPlays = ask("Clear Total Plays counter?", "Clear Plays");
    {
        // The inner block ends the busy pointer before the closing message appears.
        BusyPointer busy;
        editRow([&](Recordset& r) { recordtools::applyRequestClear(r, clear); });
    }
    MsgBox(QStringLiteral("Completed! Note: Go to Category Setup screen to remove all requests at one time"));
}

// ---------------------------------------------------------------------------
// Presets and the counter pass

void frmSonvareDb::CmpPst_Click(int Index) {
    Snv1State& st = state();
    // The level buttons get fixed limits from presetLevel. Any other index yields nothing and
    // falls through to the tests for 5 and 6.
    if (const std::optional<recordtools::PlayLimits> level = recordtools::presetLevel(Index)) {
        editRow([&](Recordset& r) { recordtools::writePlayLimits(r, *level); });
    } else if (Index == 5) {
        // The values are given by position, day, week, month, and must keep the order of the
        // PlayLimits fields.
        editRow([&](Recordset& r) { recordtools::writePlayLimits(r, {st.Max_PreDay, st.Max_PreWk, st.Max_PreMo}); });
    } else if (Index == 6) {
        // The row is saved first, so the preset is what the operator typed.
        if (!editRow([](Recordset&) {})) return;
        // If the row yields no limits, the saved preset keeps its former three values.
        if (const std::optional<recordtools::PlayLimits> saved = recordtools::readPlayLimits(Data1.Recordset())) {
            st.Max_PreDay = saved->day;
            st.Max_PreWk = saved->week;
            st.Max_PreMo = saved->month;
        }
    }
}

// Clears counters over the whole table, where ClrReq_Click changes one row. The questions only
// fill in the flags; a single pass then applies them all.
void frmSonvareDb::Command8_Click(int Index) {
    recordtools::CounterFlags flags;
    auto ask = [](const QString& text, const char* title) {
        return MsgBox(text, vbYesNo, QString::fromLatin1(title)) == vbYes;
    };
    if (Index == 0) {
        if (ask(QStringLiteral("Warning! This will the Weekly, Monthly and All Time counters for requests! Are you "
                               "sure you want to continue?"),
                "Clear Requests")) {
            flags.weekly = ask(QStringLiteral("Clear Weekly counters?"), "Clear Requests");
            flags.monthly = ask(QStringLiteral("Clear Monthly counters?"), "Clear Requests");
            flags.allTime = ask(QStringLiteral("Clear All Time Request counters?"), "Clear Requests");
            flags.totalPlays = ask(QStringLiteral("Clear Total Plays counter?"), "Clear Plays");
        }
    } else if (Index == 1 || Index == 2) {
        // Index picks both the number in the question and the flag: 1 asks about a count of 0 and
        // sets openTo0, 2 asks about a count of 1 and sets openTo1.
        const QString text = QStringLiteral(
                                 "Clear All current OPEN requests to a count of %1? -- Note: this clears the open "
                                 "counter but, still counts the original requests")
                                 .arg(Index == 1 ? 0 : 1);
        if (!ask(text, "Clear OPEN")) return;
        (Index == 1 ? flags.openTo0 : flags.openTo1) = true;
    } else {
        return;
    }
    if (!saveOperatorEdits()) return;
    // Declared outside the block because the result is read after it. The block's end unlocks the
    // buttons and restores the pointer before any message box opens.
    recordtools::PassResult done;
    {
        BusyPointer busy;
        PassRunning running(*this);
        done = recordtools::counterPass(Data1.database(), flags, running.progress(QStringLiteral("Clearing")));
        // Only a successful pass moves the editor; after a failure it stays on its row and
        // PassRunning restores the status line.
        if (done.ok) {
            Recordset& rs = Data1.Recordset();
            rs.MoveFirst();
            rs.MoveLast();
        }
    }
    if (!done.ok) {
        Notice("Library editor: counter pass", done.error);
        MsgBox(QString::fromLatin1(kPassFailed));
        return;
    }
    MsgBox(QStringLiteral("Completed!"));
}

// ---------------------------------------------------------------------------
// Delete and drive repair

void frmSonvareDb::cmdDelete_Click() {
    Recordset& rs = Data1.Recordset();
    // The last row of the list is never deleted.
    if (rs.RecordCount() < 2 || !rs.hasCurrentRow()) return;
    if (MsgBox(QStringLiteral("Are you sure you want to delete this record from your database? "), vbYesNo + vbQuestion,
               QStringLiteral("Record Deletion")) != vbYes)
        return;
    // Read before the row is deleted, because afterwards the field may show another row.
    const QString path = txtFields(1).Text();
    // In remote mode the first test fails and the file question is never asked, so only the row
    // goes. The question asks whether to keep the file, which is why No is the answer that deletes
    // it.
    if (state().Run_Mode != 1 && MsgBox(QStringLiteral("Do you want to KEEP this FILE on your computer? \r\n") + path,
                                        vbYesNo + vbExclamation, QStringLiteral("Record Deletion")) == vbNo) {
        // Only a drive path naming a real file: never a playlist header, a CD
        // row, an address or anything the mapping does not lead to.
        if (const std::optional<QString> file = recordtools::deletableFile(path)) {
            // A file that cannot be removed, for example because it is in use, does not stop the
            // deletion of the row below.
            Skip("Library editor: delete the file", [&] {
                if (!QFile::remove(*file)) Fail(QStringLiteral("cannot delete ") + *file);
            });
        }
    }
    Skip("Library editor: delete", [&] {
        if (!rs.Delete()) Fail(rs.lastError());
    });
    rs.MoveNext();
    // Deleting the last row leaves nothing after it, so the editor goes round to the first. At
    // least one row remains, since the count was 2 or more at the start.
    if (rs.Eof()) rs.MoveFirst();
}

void frmSonvareDb::CmdRepAll_Click() {
    if (state().Run_Mode == 1) {
        MsgBox(QString::fromLatin1(kRemoteRefused));
        return;
    }
    const QString title = QStringLiteral("Continue drive change?");
    if (MsgBox(QStringLiteral("WARNING! This will replace a selected drive letter in your database with a new drive. "
                              "Continue?"),
               vbYesNo, title) != vbYes)
        return;
    const QString refused = QStringLiteral("A drive LETTER is needed. Nothing was changed.");
    // Each answer is checked as soon as it is given, so an unusable first letter ends the repair
    // before the second is asked for. Nothing is written until the final question has been
    // answered with Yes.
    const std::optional<QChar> from = recordtools::driveLetterAnswer(
        InputBox(QStringLiteral("Enter The Existing Drive letter (The one to be replaced -- 1 LETTER ONLY)"),
                 QStringLiteral("Existing Drive Selection")));
    if (!from) {
        MsgBox(refused);
        return;
    }
    const std::optional<QChar> to = recordtools::driveLetterAnswer(InputBox(
        QStringLiteral("Enter The NEW Drive letter (The one to be inserted"), QStringLiteral("NEW Drive Selection")));
    if (!to) {
        MsgBox(refused);
        return;
    }
    const QString oldText(*from), newText(*to);
    if (MsgBox(QStringLiteral("Drive (") + oldText + QStringLiteral(") will be replaced with drive (") + newText +
                   QStringLiteral(")-- Continue?"),
               vbYesNo, title) != vbYes)
        return;
    // UpdateControls reloads the fields from the row after the pass, so anything typed has to be
    // stored first.
    if (!saveOperatorEdits()) return;
    recordtools::PassResult done;
    {
        BusyPointer busy;
        PassRunning running(*this);
        done = recordtools::repairDrive(Data1.database(), *from, *to, running.progress(QStringLiteral("Repairing")));
        // The row shown shows its new path.
        Data1.UpdateControls();
    }
    // On failure the fields have already been reloaded, so they show what the table now holds.
    if (!done.ok) {
        Notice("Library editor: drive repair", done.error);
        return;
    }
    MsgBox(QStringLiteral("COMPLETE! Drive (") + oldText + QStringLiteral(") has been replaced with drive (") +
           newText + QStringLiteral(")") + QLatin1Char(' ') + QString::number(done.rows) +
           QStringLiteral(" Records were replaced"));
}

// ---------------------------------------------------------------------------
// File validation

void frmSonvareDb::ValidFilesBtn_Click() {
    Snv1State& st = state();
    Command5_Click();
    if (MsgBox(QStringLiteral("We will now check your database for invalid files and links \r\nThis may take a while! "
                              "Do You want to continue?"),
               vbYesNo) != vbYes)
        return;
    const QString answer = InputBox(
        QStringLiteral("Cancel will search all drives!\r\nEnter The Drive letter To report on (DRIVE LETTER ONLY): "));
    // Only the first character counts, so "D:" becomes "D". Cancel or an empty answer gives an
    // empty letter, which the prompt announces as a search of all drives.
    const QString letter = answer.left(1);

    // Stays false when the list has no rows, so an empty list ends with the same message as a
    // report that could not be written.
    bool ok = false;
    // Counts the rows chosen by the drive letter, not all the rows walked; the report and the
    // closing message use this number.
    long long searched = 0;
    std::size_t errors = 0;
    {
        BusyPointer busy;
        PassRunning running(*this);
        const recordtools::PassProgress progress = running.progress(QStringLiteral("Validating"));
        const QString report = recordtools::badLinksPath();
        QFile::remove(MapPath(report));
        // The editor's list is read row by row without moving it or writing
        // a row back; the editor then stands on its last row.
        Recordset& rs = Data1.Recordset();
        std::vector<recordtools::BadLink> missing;
        const long long count = rs.RecordCount();
        // The count is taken once and rows are read by position, which relies on the list keeping
        // its rows during the loop. PassRunning's disabled add and delete buttons help to keep it
        // so.
        for (long long at = 0; at < count; ++at) {
            const QString stored = rs.valueAt(at, song::LongTitle).toText();
            if (!recordtools::validationSelects(stored, letter)) continue;
            // In remote mode the file is looked for at its network path, but the report lists the
            // stored path, so that the operator can find it in the database.
            const QString here = st.Run_Mode == 1 ? netFile(stored, 1) : stored;
            if (recordtools::fileMissing(here))
                missing.push_back(
                    {rs.valueAt(at, song::Title).toText(), rs.valueAt(at, song::Artist).toText(), stored});
            ++searched;
            // The index starts at 0, so at + 1 is the number of rows walked: index 49 means 50
            // rows. Reporting once per slice keeps repainting from slowing the search.
            if ((at + 1) % recordtools::kPassSlice == 0) progress(at + 1, count);
        }
        if (count > 0) {
            rs.MoveLast();
            ok = recordtools::writeReport(report, recordtools::badLinksReport(st.DB_Path, missing, searched));
        }
        // Copied out because the list itself ends with the block, while the message below still
        // needs its size.
        errors = missing.size();
    }
    if (!ok) {
        MsgBox(QString::fromLatin1(kValidationFailed));
        return;
    }
    MsgBox(QStringLiteral("Now Loading the log file at: ") + recordtools::badLinksPath(), vbOKOnly);
    // The search went well: without a viewer the operator still learns its result.
    if (!openTextViewer(MapPath(recordtools::badLinksPath())))
        MsgBox(QStringLiteral("Searched: ") + Str(searched) + QStringLiteral("  Total Errors: ") +
               Str(static_cast<long long>(errors)) + QStringLiteral("\r\n") +
               noViewerMessage(recordtools::badLinksPath()));
}

}  // namespace snv
