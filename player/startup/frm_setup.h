#pragma once
// The setup window: the settings row and the drive table of the settings
// database Setup.mdb. The main window's Setup menu opens it and starts
// editing the settings row.

#include "platform/datacontrol.h"
#include "platform/form.h"

namespace snv {

class frmSetup : public FormOf<frmSetup> {
public:
    frmSetup();
    void Form_Load() override;

    // The settings row.
    DataControl datPrimaryRS{this};
    // The drive letter pairs of remote use.
    DataControl Data1{this};
};

}  // namespace snv
