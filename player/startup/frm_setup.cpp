/*
 * Lets the operator change the program's settings and its active database. Controls tied to fields
 * by bindControls are filled and stored by the data controls, datPrimaryRS for the settings row
 * and Data1 for the drive pairs; the remaining choices are filled from state() in Form_Load and
 * written back to it by their handlers. The database actions (Change, Restore, New, Clear) do
 * their work first and then leave through exitAfterAction, because the result is applied at the
 * next start. The flag switching_ keeps a tick that code changes from being taken for the
 * operator's own switch to or from remote use.
 */
#include "player/startup/frm_setup.h"

#include <algorithm>

#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/layout.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/settings/bp_ini.h"
#include "player/startup/db_actions.h"
#include "player/startup/db_files.h"
#include "player/startup/dj_main.h"
#include "player/settings/net_path.h"
#include "player/startup/setup_choices.h"
#include "player/startup/startup_db.h"
#include "player/state.h"
#include "player/version.h"

namespace snv {

namespace {

// Each filter is a row of pairs, a description and its patterns, parted by bars; the patterns
// within a pair are parted by semicolons. The two strings hold the same pairs and differ only in
// order. Restore, and Change in remote use, put the backups first.
const char* const kDatabasesFirst = "DJ Databases|DJ1*.mdb;DJ *.mdb|SNV Backup Files|DJL*.mdb;djl*.mdb;djb*.mdb";
const char* const kBackupsFirst = "SNV Backup Files|DJL*.mdb;djl*.mdb;djb*.mdb|DJ Databases|DJ1*.mdb;DJ *.mdb";
const char* const kRemoteTitle = "SNVMS - Change Database First!";
const char* const kDetectedTitle = "New Database DETECTED";
const char* const kRestartTitle = "Program Restart needed";

// The whole number a combo's text holds; nothing when it is not a number.
bool comboNumber(const ComboBox& combo, int* out) {
    bool ok = false;
    const double v = combo.Text().trimmed().toDouble(&ok);
    // Written only on success, so a handler may pass a state field directly: with "abc" or an
    // empty text in the combo the field keeps its old value.
    if (ok) *out = CInt(v);
    return ok;
}

// Both ends are included: 2 to 30 adds 29 entries.
void fillNumbers(ComboBox& combo, int first, int last) {
    for (int i = first; i <= last; ++i) combo.AddItem(NumText(i));
}

FileBox databaseBox(const char* title, const char* filter) {
    FileBox box;
    box.DialogTitle = QString::fromLatin1(title);
    box.FileName.clear();
    box.Flags = cdlOFNHideReadOnly;
    box.InitDir = QStringLiteral("c:\\ktrvsnv");
    box.Filter = QString::fromLatin1(filter);
    return box;
}

}  // namespace

frmSetup::frmSetup() {
    setCaption(QStringLiteral("Sonvare Music System Setup"));
    Move(0, 0, 12000, 7800);
    // The indexes have gaps, and placeControls, bindControls and the handlers address the boxes by
    // these numbers. The boxes are added before placeControls, which puts them in place.
    for (int i : {0, 1, 6, 7}) txtFields.add(i);
    for (int i : {1, 6, 7, 10, 11}) chkFields.add(i);
    placeControls();

    fillNumbers(Combo8, 2, 30);
    for (const QString& t : SetupTimeChoices()) Combo2.AddItem(t);
    fillNumbers(Combo10, 1, 6);
    fillNumbers(Combo9, 7, 30);
    fillNumbers(Combo4, 1, 20);
    fillNumbers(Combo5, 0, 4);
    fillNumbers(Combo6, 2, 20);
    fillNumbers(Combo7, 1, 20);
    // The letters are offered in lower case and without a colon, and the binding stores them in
    // the drive pair as the combo shows them.
    for (char c = 'a'; c <= 'z'; ++c) {
        Combo3.AddItem(QString(QLatin1Char(c)));
        Combo1.AddItem(QString(QLatin1Char(c)));
    }

    datPrimaryRS.setRecordSource(QStringLiteral("select * from [Setup]"));
    Data1.setRecordSource(QStringLiteral("DriveLookup"));
    Data2.setRecordSource(QStringLiteral("Setup"));
    Data2.setVisible(false);
    bindControls();

    chkFields.setup([this](int i, CheckBox& c) { c.Click = [this, i] { chkFields_Click(i); }; });
    BPCkeck.setup([this](int i, CheckBox& c) { c.LostFocus = [this, i] { BPCkeck_LostFocus(i); }; });
    auto combo = [](ComboBox& c, std::function<void()> handler) {
        // Click takes a copy before Scroll takes the handler itself. In the other order Click
        // would be given a function already moved from.
        c.Click = handler;
        c.Scroll = std::move(handler);
    };
    combo(Combo10, [this] { Combo10_Click(); });
    combo(Combo4, [this] { Combo4_Click(); });
    combo(Combo5, [this] { Combo5_Click(); });
    combo(Combo6, [this] { Combo6_Click(); });
    combo(Combo7, [this] { Combo7_Click(); });
    combo(Combo8, [this] { Combo8_Click(); });
    combo(Combo9, [this] { Combo9_Click(); });
    Command1.Click = [this] { Command1_Click(); };
    Command4.Click = [this] { Command4_Click(); };
    Command9.Click = [this] { Command9_Click(); };
    Command2.Click = [this] { Command2_Click(); };
    CmdRestore.Click = [this] { CmdRestore_Click(); };
    Command7.Click = [this] { Command7_Click(); };
    Command8.Click = [this] { Command8_Click(); };
    Command5.Click = [this] { Command5_Click(); };
    Command6.Click = [this] { Command6_Click(); };
    QObject::connect(&datPrimaryRS, &DataControl::Reposition, this, [this] { datPrimaryRS_Reposition(); });
    QObject::connect(&datPrimaryRS, &DataControl::Validate, this,
                     [this](int* action, bool* save) { datPrimaryRS_Validate(action, save); });
}

// Positions are in twips. The rows in a frame are given in the same coordinates as the frame
// itself (Frame2 starts at 1320, its first row at 1620), so moving a frame means changing the
// numbers of its rows as well.
void frmSetup::placeControls() {
    // A caption label, set 30 twips lower than the control beside it.
    auto label = [this](int index, const QString& caption, double left, double top, double width,
                        const QString& tip = QString()) -> Label& {
        return Place(lblLabels.add(index), {left, top + 30, width, kLabelHeight}, caption, tip);
    };

    // The settings row and the database actions.
    label(0, QStringLiteral("Active Database:"), 120, 120, 1800);
    Place(txtFields(0), {1980, 120, 6600, 315}, {},
          QStringLiteral("Active Database (Close & Restart Pgm when Changed)"));
    Place(Command2, {8700, 120, 975, kButtonHeight}, QStringLiteral("Change"),
          QStringLiteral("Change Active Database"));
    Place(CmdRestore, {9780, 120, 975, kButtonHeight}, QStringLiteral("Restore"),
          QStringLiteral("Change Active Database"));
    Place(Command7, {10860, 120, 975, kButtonHeight}, QStringLiteral("New"), QStringLiteral("Create A New Database"));
    Place(Command8, {10860, 510, 975, kButtonHeight}, QStringLiteral("Clear"),
          QStringLiteral("REMOVE all records in the current database"));
    label(1, QStringLiteral("Remote Access"), 120, 540, 1800);
    // A doubled ampersand shows one ampersand instead of marking an access key.
    Place(chkFields(1), {1980, 540, 6600, kCheckBoxHeight},
          QStringLiteral("Network Remote (Close && Restart Pgm when Changed)"));
    label(2, QStringLiteral("Auto Start"), 120, 900, 1800);
    Place(chkFields(6), {1980, 900, 6600, kCheckBoxHeight}, QStringLiteral("Automatically Run JukeBox On Startup"));

    Place(Frame2, {120, 1320, 6060, 2010}, QStringLiteral("Music Play"));
    label(3, QStringLiteral("Max Snipits in a row"), 240, 1620, 2880,
          QStringLiteral("Auto Resets to 15 every time SNVMS is run"));
    Place(Combo10, {3180, 1620, 975, kComboHeight}, {},
          QStringLiteral("How Many Snipits and Promos do you want to allow to be played in a row?"));
    label(4, QStringLiteral("Enable Power Play And 2x Play"), 240, 2010, 2880);
    Place(chkFields(7), {3180, 2010, 2940, kCheckBoxHeight}, QStringLiteral("Activate Power Play Feature"));
    label(5, QStringLiteral("Power Play Every"), 240, 2400, 2880);
    Place(Combo8, {3180, 2400, 975, kComboHeight}, {}, QStringLiteral("Play a Charted Song every (n) Songs"));
    label(6, QStringLiteral("Songs"), 4260, 2400, 855);
    label(7, QStringLiteral("Least Played Counter"), 240, 2790, 2880,
          QStringLiteral("Auto Resets to 15 every time SNVMS is run"));
    Place(Combo9, {3180, 2790, 975, kComboHeight}, {},
          QStringLiteral("Auto Select the least played active record every (n) songs "));

    Place(Frame3, {6300, 1320, 5580, 2010}, QStringLiteral("Player 7 Setup"));
    label(8, QStringLiteral("Pyr7 Mix Out"), 6420, 1620, 1680);
    Place(Combo4, {8160, 1620, 975, kComboHeight}, {}, QStringLiteral("Mix Out Time for 7th player to new set"));
    label(9, QStringLiteral("Anti Skip Mode"), 6420, 2010, 1680);
    Place(Combo5, {8160, 2010, 975, kComboHeight}, {}, QStringLiteral("Load Delay Time and AntiSkip Settings"));
    Place(Command9, {9240, 2010, 855, kButtonHeight}, QStringLiteral("Info"), QStringLiteral("Anti Skip Info"));
    Place(Command4, {10200, 2010, 1560, kButtonHeight}, QStringLiteral("MFilter Off"),
          QStringLiteral("Forces Same Format Files in a Set"));
    label(10, QStringLiteral("7th Player On"), 6420, 2400, 1680);
    Place(chkFields(10), {8160, 2400, 3600, kCheckBoxHeight}, QStringLiteral("7th Player Option enabled"));

    Place(Frame4, {120, 3450, 6060, 1620}, QStringLiteral("Block Party Settings"));
    label(11, QStringLiteral("Active"), 240, 3750, 1500);
    Place(BPCkeck(1), {1800, 3750, 4260, kCheckBoxHeight}, QStringLiteral("This resets at the end of each day"));
    label(12, QStringLiteral("2 For Tuesday"), 240, 4110, 1500);
    Place(BPCkeck(0), {1800, 4110, 4260, kCheckBoxHeight}, QStringLiteral("Two Songs/Same Artist all day Tuesday"));
    label(13, QStringLiteral("Songs/Block"), 240, 4500, 1380);
    Place(Combo6, {1680, 4500, 855, kComboHeight}, {},
          QStringLiteral("The amount of Songs by the same artist in each block"));
    label(14, QStringLiteral("Block Char Filter"), 2760, 4500, 1920);
    Place(Combo7, {4740, 4500, 855, kComboHeight}, {}, QStringLiteral("The amount Char. From left to use in filter"));

    label(15, QStringLiteral("Live DJ Options"), 6420, 3480, 1680);
    Place(chkFields(11), {8160, 3480, 3600, kCheckBoxHeight}, QStringLiteral("Live DJ Pop Up enabled"));
    label(16, QStringLiteral("Log File Active"), 6420, 3840, 1680);
    Place(BPCkeck(2), {8160, 3840, 3600, kCheckBoxHeight}, QStringLiteral("Log Status This Session Only"));
    label(17, QStringLiteral("Genre Weight Start Time"), 6420, 4230, 2580);
    Place(Combo2, {9060, 4230, 1800, kComboHeight}, {},
          QStringLiteral("Reset all Counters at this time( Wctr stops at12am - start Weigt at this time)"));
    // The day and month fields start after the longer of their captions in the font in use.
    Label& day = label(18, QStringLiteral("Day "), 6420, 4620, 540);
    label(19, QStringLiteral("Week"), 8340, 4620, 600);
    txtFields(6).Move(8940, 4620, 1260, 315);
    Label& month = label(20, QStringLiteral("Month"), 6420, 5010, 540);
    // With both captions no wider than 540 the fields start at 6420 + 540 + 15 = 6975; a caption
    // 700 wide moves both to 7135. The two labels get the same width, so the day and month fields
    // stay in one column.
    const double captions = std::max({540.0, CaptionWidth(day, day.Caption()), CaptionWidth(month, month.Caption())});
    for (Label* l : {&day, &month}) l->setWidth(captions);
    txtFields(1).Move(std::max(6960.0, 6420 + captions + 15), 4620, 1260, 315);
    txtFields(7).Move(txtFields(1).Left(), 5010, 1260, 315);

    Place(Frame1, {120, 5190, 6060, 1770}, QStringLiteral("Drive Setup"));
    label(22, QStringLiteral("This PC Drive:"), 240, 5490, 2340);
    Place(Combo3, {2640, 5490, 735, kComboHeight}, {}, QStringLiteral("Network Drive on This PC"));
    label(23, QStringLiteral("= Drive On Master PC:"), 240, 5880, 2340);
    Place(Combo1, {2640, 5880, 735, kComboHeight}, {},
          QStringLiteral("Relates to ACTUAL Drive if viewed by Master PC"));
    Place(Command5, {3720, 5490, 855, kButtonHeight}, QStringLiteral("Add"));
    Place(Command6, {4680, 5490, 855, kButtonHeight}, QStringLiteral("Del"));
    Data1.Move(240, 6330, 5820, 345);

    datPrimaryRS.Move(6420, 5580, 5340, 345);
    Place(Command1, {9360, 6480, 2400, kButtonHeight}, QStringLiteral("Save And Close"));
    // Left empty here; Form_Load writes the version into this label.
    label(21, QString(), 120, 7080, 6000);
    lblNotice.Move(120, 7380, 11640, 255);
    lblNotice.setVisible(false);
}

// Shows a note at the foot of the window and makes the window taller to fit it. It may be called
// again: the room taken by the earlier note is given back first.
void frmSetup::ShowNotice(const QString& text) {
    lblNotice.setCaption(text);
    lblNotice.setToolTipText(text);
    // As many lines as the note needs in the font in use, with room below the version line.
    const double before = lblNotice.Visible() ? lblNotice.Height() + 105 : 0;
    lblNotice.setHeight(std::max(kLabelHeight, WrappedCaptionHeight(lblNotice, text)));
    // A first note 500 high makes the window 605 taller. If one 750 high replaces it, 605 is taken
    // off and 855 added, a change of 250. The old height therefore has to be read before the label
    // is resized.
    setHeight(Height() - before + lblNotice.Height() + 105);
    lblNotice.setVisible(true);
}

void frmSetup::bindControls() {
    auto text = [this](TextBox& c, const char* field) {
        bindings_.push_back(std::make_unique<TextBoxBinding>(c, QString::fromLatin1(field)));
    };
    auto check = [this](CheckBox& c, const char* field) {
        bindings_.push_back(std::make_unique<CheckBoxBinding>(c, QString::fromLatin1(field)));
    };
    auto combo = [this](ComboBox& c, const char* field) {
        bindings_.push_back(std::make_unique<ComboBoxBinding>(c, QString::fromLatin1(field)));
    };
    // The field names do not tell what the boxes mean. Auto start is kept in "Use Schedule", the
    // 7th player in "Use Weekday Filter" and the power play interval in "Default Mix Out". They
    // must match the table, whatever the captions say.
    text(txtFields(0), "Active Database");
    check(chkFields(1), "Use Playlist");
    check(chkFields(6), "Use Schedule");
    check(chkFields(7), "MorS");
    combo(Combo8, "Default Mix Out");
    check(chkFields(10), "Use Weekday Filter");
    check(chkFields(11), "Use Max Plays");
    combo(Combo2, "Time For New Day");
    text(txtFields(1), "Current Day");
    text(txtFields(6), "Current Week");
    text(txtFields(7), "Current Month");
    // Marks where the settings fields end. The 11 bindings made so far go to datPrimaryRS and the
    // two after them to Data1, so a new settings field is bound above this line and a new drive
    // field below it.
    const size_t rowBindings = bindings_.size();
    combo(Combo3, "Drive");
    combo(Combo1, "AliasDrive");
    // The data controls get plain pointers; bindings_ keeps the ownership, so its elements must
    // stay in place as long as the data controls use them.
    for (size_t i = 0; i < bindings_.size(); ++i) (i < rowBindings ? datPrimaryRS : Data1).bind(bindings_[i].get());
}

// Fills the window in two passes: first the choices that are kept in the program state, then, by
// refreshing the data controls, those kept in the settings database.
void frmSetup::Form_Load() {
    const Snv1State& st = state();
    Combo4.setText(Str(st.Ply7_Mix));
    Combo5.setText(Str(st.Anti_Skip));
    Combo6.setText(Str(st.Blk_Songs));
    Combo7.setText(Str(st.Blk_Chars));
    // Only the ON caption needs setting, because placeControls gave the button the Off text.
    if (st.MFilter_On == 1) Command4.setCaption(QStringLiteral("MFilter ON"));
    // Boxes are only ticked here; a fresh window starts with them unticked.
    if (st.TwoFor_Tue) BPCkeck(0).setValue(1);
    if (st.TwoFor_On) BPCkeck(1).setValue(1);
    if (st.Log_Mode != kLogOff) BPCkeck(2).setValue(1);
    Combo10.setText(Str(st.Snip_Max));
    Combo9.setText(NumText(st.LP_Every));
    lblLabels(21).setCaption(QStringLiteral("Sonvare Music System Version ") + NumText(kVersionMajor) +
                             QLatin1Char('.') + NumText(kVersionMinor) + QLatin1Char('.') + NumText(kVersionRevision));
    // The bound controls show the settings row and the first drive pair.
    for (DataControl* d : {&datPrimaryRS, &Data1, &Data2}) {
        // The database has to be named before Refresh can open it. Each control has a Skip of its
        // own, so when one table cannot be read the others are still tried.
        d->setDatabaseName(SettingsDatabasePath());
        Skip("frmSetup: Setup.mdb", [d] {
            if (!d->Refresh()) Fail(d->RecordSource() + QStringLiteral(": ") + d->lastError());
        });
    }
}

// Runs at each unload and not just after Save And Close, so a change made in the program state
// counts even when the window is closed without saving the row. The busy state is cleared in case
// a Validate was not followed by a Reposition.
void frmSetup::Form_Unload(int& Cancel) {
    BP_Ini();
    Screen::SetBusy(false);
    if (StartupStopped) EndProgram();
}

void frmSetup::chkFields_Click(int Index) {
    Snv1State& st = state();
    // The remote switch shows a message and a file box, so it is kept for a click in the visible
    // window. When the box is filled while the window is hidden, or put back by saveRow, only the
    // mode is set.
    if (Index == 1 && Visible() && !switching_) {
        remoteSwitch();
    } else {
        st.Run_Mode = RunModeNotBelowPath(chkFields(1).Value() == 1 ? 1 : 0);
    }
    // All three flags are read again whichever box was clicked, so they follow the boxes even if
    // an earlier click was not seen.
    st.TwoX_On = chkFields(7).Value() == 1 ? 1 : 0;
    st.Ply7_On = chkFields(10).Value() == 1 ? 1 : 0;
    st.Air_State = chkFields(11).Value() == 1 ? 1 : 0;
}

// Sets the new mode, explains it, and goes straight on to choosing a database. The mode must be
// set before Command2_Click, which picks its file filter by it. If the operator cancels the file
// box, the new mode and the tick remain.
void frmSetup::remoteSwitch() {
    Snv1State& st = state();
    switching_ = true;
    // Clears switching_ on each way out, also when an exception leaves the function.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{switching_};
    if (chkFields(1).Value() == 1) {
        st.Run_Mode = 1;
        MsgBox(
            QStringLiteral("Remote Use active, You will be able to edit a master database (Playing on another machine) "
                           "from this PC. "
                           "You can also request music selections from this PC. Re-enter this program to apply remote "
                           "operation after changing Database."),
            vbExclamation, QString::fromLatin1(kRemoteTitle));
    } else {
        st.Run_Mode = RunModeNotBelowPath(0);
        MsgBox(QStringLiteral("Re-enter this program to remove remote operation."), vbExclamation,
               QString::fromLatin1(kRemoteTitle));
    }
    Command2_Click();
}

// Leaving one of these boxes stores all three. A ticked log box gives kLogIdle, while Form_Load
// ticks it for any mode other than kLogOff.
void frmSetup::BPCkeck_LostFocus(int Index) {
    Snv1State& st = state();
    st.TwoFor_Tue = BPCkeck(0).Value() == 1;
    st.TwoFor_On = BPCkeck(1).Value() == 1;
    st.Log_Mode = BPCkeck(2).Value() == 1 ? kLogIdle : kLogOff;
}

void frmSetup::Combo10_Click() { comboNumber(Combo10, &state().Snip_Max); }

void frmSetup::Combo4_Click() {
    // Two state fields take this value, so it is read into a local first; text that is not a
    // number leaves both as they were.
    int v = 0;
    if (!comboNumber(Combo4, &v)) return;
    state().Ply7_Mix = v;
    state().Ply7_MixIni = v;
}

void frmSetup::Combo5_Click() { comboNumber(Combo5, &state().Anti_Skip); }
void frmSetup::Combo6_Click() { comboNumber(Combo6, &state().Blk_Songs); }
void frmSetup::Combo7_Click() { comboNumber(Combo7, &state().Blk_Chars); }
void frmSetup::Combo8_Click() { comboNumber(Combo8, &state().Chart_Every); }
void frmSetup::Combo9_Click() { comboNumber(Combo9, &state().LP_Every); }

// Stores the settings row. False covers two cases that callers may need to tell apart: with
// refusedValues filled, the typed text is still in the boxes; with it empty, the failure was shown
// and the boxes hold the stored row again.
bool frmSetup::saveRow() {
    if (datPrimaryRS.UpdateRecord()) return true;
    // A box holding what its field cannot take: the data control has said so
    // and the window keeps what the operator typed for correction.
    if (!datPrimaryRS.refusedValues().isEmpty()) return false;
    // Copied before UpdateControls runs, so the message tells why the save failed even if that
    // call sets an error of its own.
    const QString why = datPrimaryRS.lastError();
    // The window shows the row as it is stored, not the change that failed.
    switching_ = true;
    // Putting the stored values back can change the remote box; with switching_ set,
    // chkFields_Click does not open the remote switch for it.
    datPrimaryRS.UpdateControls();
    switching_ = false;
    MsgBox(QStringLiteral("The settings could not be saved! ") + why, vbExclamation);
    return false;
}

void frmSetup::Command1_Click() {
    // The window stays open only for a value the operator can correct. After another failure the
    // message has been shown and the window closes without the row being stored.
    if (!saveRow() && !datPrimaryRS.refusedValues().isEmpty()) return;
    Unload();
}

// The caption tells the present state, not what a click will do. Form_Load shows the same state
// when the window opens.
void frmSetup::Command4_Click() {
    Snv1State& st = state();
    if (st.MFilter_On == 0) {
        st.MFilter_On = 1;
        Command4.setCaption(QStringLiteral("MFilter ON"));
    } else {
        st.MFilter_On = 0;
        Command4.setCaption(QStringLiteral("MFilter Off"));
    }
}

// At most one of the tests holds: 0 is off, 1 and 2 are a delay in seconds (2 shows "2 Sec"), 3
// and 4 have texts of their own. For another number no box appears.
void frmSetup::Command9_Click() {
    const int mode = state().Anti_Skip;
    if (mode == 0) MsgBox(QStringLiteral("Antiskip mode is off"));
    if (mode > 0 && mode < 3)
        MsgBox(QStringLiteral("Antiskip mode has Set Reload delay of: ") + Str(mode) + QStringLiteral(" Sec"));
    if (mode == 3)
        MsgBox(
            QStringLiteral("Antiskip mode (3) is Set For ASF operation. Set Antiskip to zero if poor sound quality"));
    if (mode == 4)
        MsgBox(QStringLiteral(
            "Antiskip mode (4) is Set For ASF operation and 1 sec load advance on mix. Set Antiskip to zero if "
            "poor sound quality"));
}

// Call this as the last step of an action. The exit can be refused when an edit elsewhere cannot
// be stored; the program then stays open with the action already done.
void frmSetup::exitAfterAction(const QString& why) {
    // What the action changed is on disk; the program's own exit stores the
    // edits standing in the other editors (or says why one cannot be) and
    // writes djbp.ini.
    DJMain::instance().exitProgram(why);
}

void frmSetup::Command2_Click() {
    QString chosen;
    Skip("Change", [&] {
        // A failure here leaves chosen empty, just as a cancelled box does, so the one test below
        // ends both cases with nothing changed.
        chosen = ShowOpen(databaseBox("Sonvare DB Search", state().Run_Mode == 1 ? kBackupsFirst : kDatabasesFirst));
    });
    if (chosen.isEmpty()) return;
    // The path is converted before it is checked and stored, so the working copy test and the
    // settings row see the same form of it.
    chosen = ProgramPath(chosen);
    if (IsWorkingCopyName(chosen)) {
        Skip("Change",
             [&] { Fail(chosen + QStringLiteral(" is a working copy of the upkeep, not a database to use")); });
        return;
    }
    // This box is bound to the "Active Database" field, so saving the row is what makes the choice
    // last. If that fails, saveRow has told the operator and the program goes on with the database
    // it has.
    txtFields(0).setText(chosen);
    if (!saveRow()) return;
    MsgBox(QStringLiteral("The Program will now EXIT. The new database will be applied the next time you run The "
                          "Sonvare Music System"),
           vbExclamation, QString::fromLatin1(kDetectedTitle));
    exitAfterAction(QStringLiteral("Setup's Change of the active database"));
}

// Puts an archive in place of the active database. Unlike Change it does not touch the settings
// row. Cancelling the file box or answering No ends it before PrepareRestore has been called.
void frmSetup::CmdRestore_Click() {
    if (state().Run_Mode == 1) {
        MsgBox(QStringLiteral("Not Available in REMOTE mode"));
        return;
    }
    QString chosen;
    Skip("Restore", [&] { chosen = ShowOpen(databaseBox("Sonvare DB RESTORE", kBackupsFirst)); });
    if (chosen.isEmpty()) {
        MsgBox(QStringLiteral("Restore Aborted"));
        return;
    }
    if (MsgBox(QStringLiteral("WARNING! This will replace your existing ACTIVE database with the archive you selected "
                              "-- Are you sure?"),
               vbYesNo, QStringLiteral("SNVMS DATABASE RESTORE WARNING")) != vbYes)
        return;
    // Fail inside the Skip makes it return false, so the reason from PrepareRestore is reported
    // first and "Restore Aborted" follows.
    const bool copied = Skip("Restore", [&] {
        QString why;
        if (!PrepareRestore(chosen, &why)) Fail(why);
    });
    if (!copied) {
        MsgBox(QStringLiteral("Restore Aborted"));
        return;
    }
    MsgBox(QStringLiteral("RESTORE SUCCESSFUL! The Program will now EXIT. The restored database will be applied the "
                          "next time you run "
                          "The Sonvare Music System"),
           vbExclamation, QString::fromLatin1(kDetectedTitle));
    exitAfterAction(QStringLiteral("Setup's Restore of a database"));
}

// Copies the active database and makes the copy the active one. The path goes into the state only
// after the row is stored, so until then the program goes on with the old database. Cancel is the
// default button, so pressing Enter starts nothing.
void frmSetup::Command7_Click() {
    Snv1State& st = state();
    if (MsgBox(QStringLiteral("This will create a copy of current music database. Are You Sure you want to do this?"),
               vbOKCancel + vbExclamation + vbDefaultButton2) != vbOK)
        return;
    st.DB_Copy = st.DB_Path;
    QString made, why;
    if (!CopyToNewDatabase(st.DB_Copy, &made, &why)) {
        MsgBox(QStringLiteral("The new database could not be made! ") + why, vbExclamation);
        return;
    }
    txtFields(0).setText(made);
    if (!saveRow()) {
        // The copy was made for this row alone. If the row cannot name it, it is deleted, so a
        // failed attempt leaves no stray database behind.
        RemoveDatabaseFile(made);
        return;
    }
    st.DB_Path = made;
    st.DB_Copy = st.DB_Path;
    MsgBox(QStringLiteral("All records have been copied to ") + st.DB_Path +
               QStringLiteral(", Changes will be applied when The Sonvare is restarted"),
           vbOKOnly, QString::fromLatin1(kRestartTitle));
    exitAfterAction(QStringLiteral("Setup's New database"));
}

// Empties the song table of the active database after a warning whose default button is Cancel.
// The program leaves afterwards, so that the next start works with the cleared table.
void frmSetup::Command8_Click() {
    if (MsgBox(QStringLiteral("This will erase ALL records in the current music database! Are You Sure you want to do "
                              "this? Note: This "
                              "does NOT delete the actual sound file."),
               vbOKCancel + vbExclamation + vbDefaultButton2, QStringLiteral("Mass Data Delete WARNING")) != vbOK)
        return;
    Screen::SetBusy(true);
    QString why;
    if (!ClearSongTable(state().DB_Path, &why)) {
        // The busy state ends before the message, because the operator has to answer a box and the
        // program stays open.
        Screen::SetBusy(false);
        MsgBox(QStringLiteral("The records could not be cleared! ") + why, vbExclamation);
        return;
    }
    MsgBox(QStringLiteral("All Records have been cleared, Changes will be applied when The Sonvare is restarted"),
           vbOKOnly, QString::fromLatin1(kRestartTitle));
    exitAfterAction(QStringLiteral("Setup's Clear of the music database"));
}

void frmSetup::Command5_Click() {
    Skip("frmSetup: Add", [this] {
        // Opens an empty pair for the two drive combos. Until it is stored, Del drops it through
        // CancelUpdate and deletes no row.
        if (!Data1.Recordset().AddNew()) Fail(Data1.Recordset().lastError());
    });
}

void frmSetup::Command6_Click() {
    Recordset& rs = Data1.Recordset();
    // Tested before the current row, because an unfinished pair must be dropped whether or not the
    // table holds other rows.
    if (rs.editMode() == Recordset::EditMode::AddNew) {
        // A pair not stored yet is dropped, not the pair shown before it.
        rs.CancelUpdate();
        return;
    }
    if (!rs.hasCurrentRow()) return;  // an empty table: nothing to delete
    Skip("frmSetup: Del", [&] {
        if (!rs.Delete()) Fail(rs.lastError());
        // Reached only after a successful delete, since Fail leaves the block. The deleted row is
        // no longer a valid place to stand on, so the first pair is shown.
        rs.MoveFirst();
    });
}

// Ends the busy state that datPrimaryRS_Validate began, so the two handlers work as a pair around
// a move between rows.
void frmSetup::datPrimaryRS_Reposition() {
    Screen::SetBusy(false);
    Skip("frmSetup: Reposition", [this] {
        // The position counts from 0, so the first row reads "Record: 1".
        datPrimaryRS.setCaption(QStringLiteral("Record: ") + NumText(datPrimaryRS.Recordset().AbsolutePosition() + 1));
    });
}

// Neither Action nor Save is changed, so the move and the save go on as the data control had set
// them.
void frmSetup::datPrimaryRS_Validate(int* Action, bool* Save) { Screen::SetBusy(true); }

}  // namespace snv
