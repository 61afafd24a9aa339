#pragma once
// The category window ("Type / Genre Lookup"): the categories and, in the
// frame Frame1, the weight and count of the current one. Creating and
// unloading it each bring the weights rows in line with the categories.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

class frmTypeLookup : public FormOf<frmTypeLookup> {
public:
    frmTypeLookup();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // The categories in name order.
    DataControl datPrimaryRS{this};
    // The weights row of the current category.
    DataControl Data1{this};
    // The weights rows, for the schedule evaluation and the selection engine.
    DataControl Data2{this};

    Frame Frame1{this};
    Label Label2{this};
    // The active categories, each followed by ", ".
    Label Label3{this};
    // "Currently Disabled" and below it the categories the weight limiter
    // held back, each followed by ", ".
    Label Label4{this};
    Label Label5{this};

private:
    // Adds a weights row for every category that has none.
    void Sync_Wts();
};

}  // namespace snv
