#pragma once
// The category window ("Type / Genre Lookup"): the categories in name order,
// with the name of the current one in a box and, in the frame Frame1, the
// weight and count of its weights row. The built-in categories (keys below
// 20) can be neither renamed nor deleted. Every category the window shows
// gets a weights row ("15", "99") when it becomes current; every load of the
// window and every unload bring the weights rows in line with the categories
// (category_weights.h).
//
// The table refuses a name already present (compared exactly); such a save
// and a name of blanks only store nothing and show no message: the stored
// row keeps its old name. The schedule evaluation and the selection engine
// work on the weights rows through Data2.
//
// The weights row is stored when the operator leaves the weight or the count
// box for another control of the window, and before the category changes. A
// weight that is not a whole number from 1 to 20 is refused in the "Not
// Saved" box (a weight outside that range would stop the category from
// playing, or, from 99 up, turn its count into the "not limited" mark), and
// the boxes then show the stored row again; Escape in either box does the
// same without a word.

#include <memory>
#include <vector>

#include "platform/controls.h"
#include "platform/databinding.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

class frmTypeLookup : public FormOf<frmTypeLookup> {
public:
    frmTypeLookup();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Sets the editing controls for the current category: a built-in one
    // shows the master note and can be neither renamed nor deleted. Without
    // a current row the controls stay as they are.
    void Chk_TypeLk();

    // Called by other windows.
    // Reads the weights rows again (the counts change as songs play) and
    // shows the current category's. A weight or count the operator has
    // typed and not stored is left alone: the rows are read once it is
    // stored, refused or undone.
    void refreshWeights();
    // The current category's weights row in the weight and count boxes.
    void showCurrentWeights();

    // Handlers.
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);
    void Combo9_LostFocus();
    void Combo1_LostFocus();
    void Combo9_KeyPress(int KeyAscii);
    void Combo1_KeyPress(int KeyAscii);

    Label Label1{this};
    ControlArray<Label> lblFields{this};  // (0) "Type:"
    ControlArray<TextBox> txtFields{this};
    Label Label6{this};  // the master note
    Frame Frame1{this};
    Label lblWeight{&Frame1};
    ComboBox Combo9{&Frame1};
    Label lblCount{&Frame1};
    ComboBox Combo1{&Frame1};
    Label Label2{this};
    // The active categories, each followed by ", ".
    Label Label3{this};
    Label Label4{this};
    // The categories the weight cycle has disabled.
    Label Label5{this};
    CommandButton cmdAdd{this};
    CommandButton cmdDelete{this};
    CommandButton cmdClose{this};

    // The categories in name order.
    DataControl datPrimaryRS{this};
    // The weights row of the current category.
    DataControl Data1{this};
    // The weights rows, for the schedule evaluation and the selection engine.
    DataControl Data2{this};

private:
    // Adds a weights row for every category that has none.
    void Sync_Wts();
    // The operator left the weight or count box: the weights row is stored.
    void weightsBoxLeft(ComboBox& box);

    std::vector<std::unique_ptr<BoundControl>> bindings_;
};

}  // namespace snv
