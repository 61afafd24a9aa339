#pragma once
// The category override window: plays only chosen schedules for a limited
// time. The main window's Category Override menu and the jukebox page's
// "C/O" button open it.
//
// It only records the choice: the picks in OvrSel of the table Schedule (one
// button per row, the first 30 rows in stored order), and Ovr_On, Ovr_Until
// and Ovr_Delay of the program's state. The schedule evaluation acts on them
// at its next run and switches the override off once Ovr_Until has passed.
// Switching the override on after Ovr_Until has passed starts a new period
// of Ovr_Delay from now, so the window never shows "Enabled" for an override
// that the next evaluation would end at once.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

class Form2 : public FormOf<Form2> {
public:
    Form2();
    void Form_Load() override;

    // Called by other windows.
    // Rebuilds the 30 category buttons from the table.
    void Cat_Chk();

    // Handlers.
    void CmdCat_Click(int Index);
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();

    Frame Frame1{this};
    ControlArray<CommandButton> CmdCat{&Frame1, 0, 29};
    Label Label1{this};
    ComboBox Combo1{this};
    Label Label2{this};
    TextBox Text1{this};
    Label Label3{this};
    CommandButton Command1{this};
    CommandButton Command2{this};
    DataControl DataCat{this};
};

}  // namespace snv
