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
    // stored or undone, or the operator moves on to another control.
    void refreshWeights();
    // The current category's weights row in the weight and count boxes.
    void showCurrentWeights();

    // Handlers.
    void cmdAdd_Click();
    void cmdDelete_Click();
    void cmdClose_Click();
    void datPrimaryRS_Reposition();
    void datPrimaryRS_Validate(int* Action, bool* Save);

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

    std::vector<std::unique_ptr<BoundControl>> bindings_;
};

}  // namespace snv
