#pragma once
// The setup window "Sonvare Music System Setup": the settings values of
// djbp.ini and the settings row of Setup.mdb, the database actions (Change,
// Restore, New, Clear, the remote switch) and the drive alias table.
//
// Its three data controls on Setup.mdb are reached from elsewhere:
// datPrimaryRS (the settings row; start-up reads it, settings_row.h), Data1
// (the drive table) and Data2 (the Setup table, for the scheduler's rollover
// dates). Start-up loads the window hidden, reads the row and unloads it;
// the Setup menu loads and shows it. Unloading writes djbp.ini (BP_Ini) and
// the changed settings row.
//
// A database action that succeeds (Change, Restore, New, Clear) ends the
// program through the main window's exit, as File > Exit does.
//
// Remote use is never lowered here below what the database path implies: a
// database that is not on this machine's drive c: keeps Run_Mode at 1
// whatever the "Network Remote" box says (settings_row.h).

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

class frmSetup : public FormOf<frmSetup> {
public:
    frmSetup();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Start-up could not compact the music database and stopped: the
    // operator works here, and closing the window ends the program (no other
    // window that could end it is shown).
    bool StartupStopped = false;

    // Shows a note for the operator across the foot of the window (start-up:
    // the settings database was made anew).
    void ShowNotice(const QString& text);

    // Handlers.
    void chkFields_Click(int Index);
    void BPCkeck_LostFocus(int Index);
    void Combo10_Click();
    void Combo4_Click();
    void Combo5_Click();
    void Combo6_Click();
    void Combo7_Click();
    void Combo8_Click();
    void Combo9_Click();
    void Command1_Click();  // Save And Close
    void Command4_Click();  // MFilter
    void Command9_Click();  // Anti Skip Info
    void Command2_Click();  // Change
    void CmdRestore_Click();
    void Command7_Click();  // New
    void Command8_Click();  // Clear
    void Command5_Click();  // drive pair Add
    void Command6_Click();  // drive pair Del
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);

    // Frames first: they are drawn behind the controls placed on them.
    Frame Frame2{this};  // "Music Play"
    Frame Frame3{this};  // "Player 7 Setup"
    Frame Frame4{this};  // "Block Party Settings"
    Frame Frame1{this};  // "Drive Setup"

    // Bound to the settings row: txtFields(0) Active Database, (1) Current
    // Day, (6) Current Week, (7) Current Month; chkFields(1) Use Playlist,
    // (6) Use Schedule, (7) MorS, (10) Use Weekday Filter, (11) Use Max
    // Plays; Combo8 Default Mix Out; Combo2 Time For New Day.
    ControlArray<TextBox> txtFields{this};
    ControlArray<CheckBox> chkFields{this};
    ComboBox Combo8{this};
    ComboBox Combo2{this};
    // Settings values of djbp.ini.
    ComboBox Combo10{this};
    ComboBox Combo9{this};
    ComboBox Combo4{this};
    ComboBox Combo5{this};
    ComboBox Combo6{this};
    ComboBox Combo7{this};
    ControlArray<CheckBox> BPCkeck{this, 0, 2};
    CommandButton Command9{this};
    CommandButton Command4{this};
    // Database actions.
    CommandButton Command2{this};
    CommandButton CmdRestore{this};
    CommandButton Command7{this};
    CommandButton Command8{this};
    CommandButton Command1{this};
    // The drive table: Combo3 this PC's letter (Drive), Combo1 the master's (AliasDrive).
    ComboBox Combo3{this, vbComboDropdownList};
    ComboBox Combo1{this, vbComboDropdownList};
    CommandButton Command5{this};
    CommandButton Command6{this};
    // Captions beside the controls; lblLabels(21) the version line.
    ControlArray<Label> lblLabels{this};
    // The note of ShowNotice; hidden until there is one.
    Label lblNotice{this};

    DataControl datPrimaryRS{this};
    DataControl Data1{this};
    DataControl Data2{this};

private:
    void placeControls();
    void bindControls();
    // The remote-use switch (a click on chkFields(1) while the window shows).
    void remoteSwitch();
    // Writes the settings row's changed fields; reports a failure in a message (a box
    // holding what its field cannot take is said by the data control, and stays as typed).
    bool saveRow();
    // A database action ended its work: the program ends through the main
    // window's exit (DJMain::exitProgram), `why` in the log.
    void exitAfterAction(const QString& why);

    std::vector<std::unique_ptr<BoundControl>> bindings_;
    bool switching_ = false;
};

}  // namespace snv
