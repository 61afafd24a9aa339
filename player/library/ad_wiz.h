#pragma once
// The Auto Load Wizard ("Wizard"): the defaults every file of a folder
// import receives while the window is shown (categories, minimum time, two
// time windows, weekdays, play limits, mix points, the kind of the batch).
// Loaded once by the editor's "Continue Wizard" and afterwards only hidden,
// so the operator's values hold until the program ends. Its start button
// runs the editor's folder import, which writes its progress into Label1.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/dbcombo.h"
#include "platform/form.h"
#include "platform/updown.h"
#include "player/library/song_add.h"

namespace snv {

class AdWiz : public FormOf<AdWiz> {
public:
    AdWiz();
    void Form_Load() override;

    // Handlers.
    void CmdNormal_Click();
    void CmdDaily_Click();
    void CmdSnipit_Click();
    void Command1_Click();
    void Command2_Click();

    // The batch kind, shown by the lit button (songadd::BatchKind).
    int Kind() const { return kind_; }
    // The values as the add reads them.
    songadd::WizardChoices choices();

    Label Label1{this};
    Frame Frame1{this};
    ControlArray<Label> lblFields{this};
    DBCombo DBCombo1{&Frame1};
    DBCombo DBCombo2{&Frame1};
    DBCombo DBCombo3{&Frame1};
    Frame Frame2{this};
    ComboBox Combo1{&Frame2};
    ComboBox Combo2{&Frame2};
    ComboBox Combo4{&Frame2};
    ComboBox Combo3{&Frame2};
    ComboBox Combo5{&Frame2};
    Frame Frame3{this};
    ControlArray<CheckBox> chkFields{&Frame3};
    Frame Frame4{this};
    ControlArray<TextBox> txtFields{this};
    UpDown UpDown1{&Frame4};
    UpDown UpDown3{&Frame4};
    UpDown UpDown2{&Frame4};
    Frame Frame5{this};
    Frame Frame6{this};
    CommandButton CmdNormal{&Frame6};
    CommandButton CmdDaily{&Frame6};
    CommandButton CmdSnipit{&Frame6};
    CommandButton Command1{this};
    CommandButton Command2{this};
    // The categories (Type Lookup) for the category lists.
    DataControl Data2{this};

private:
    void choose(int kind);
    int kind_ = songadd::kBatchNormal;
};

}  // namespace snv
