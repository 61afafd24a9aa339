#pragma once
// The library editor ("PROGRAM DIRECTOR"): one instance for the whole run,
// loaded hidden at start-up. It also hosts the selection engine's data
// control Data3.

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/tabcontrol.h"

namespace snv {

class frmSonvareDb : public FormOf<frmSonvareDb> {
public:
    frmSonvareDb();
    // Gives the data controls the music database and opens them.
    void Form_Load() override;

    // Offers to import the songs of a newly installed second database when
    // one is waiting; does nothing otherwise.
    void DJ_Imp();

    // The one-file add with Auto_Mode 1: adds the file whose path stands in
    // Auto_File as one new row of Recordings1 (its path, the title and artist
    // from its base name split at " - " in the order of Combo6, its date).
    // With Auto_Mode 0 it does nothing: the open-file dialog of the full add
    // routine comes with the editor's Add button.
    void Asf_Add();

    // The song table in the editor's current view.
    DataControl Data1{this};
    // The selection engine's own cursor; its source is set by the engine.
    DataControl Data3{this};
    // A second cursor over the whole song table.
    DataControl DataSearch{this};

    SSTab SSTab1{this,
                 {QStringLiteral("Category Setup"), QStringLiteral("Base Schedule"), QStringLiteral("The Charts"),
                  QStringLiteral("Search"), QStringLiteral("Preview")}};
    // The folder wizard's frame on the search tab.
    Frame DFrame{SSTab1.page(3)};
    CommandButton ContWiz{&DFrame};
    // The file-name format: "Title" (title - artist) or "Artist" (artist - title).
    ComboBox Combo6{&DFrame, vbComboDropdownList};
    // Status label.
    Label Label5{this};
};

}  // namespace snv
