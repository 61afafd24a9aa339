#pragma once
// The broadcaster window "Orbalink Network Broadcasting". The station
// manager's close rule reads whether it is visible; its presets, its monitor
// and its listen links come with the live broadcaster.

#include "platform/form.h"

namespace snv::station {

class EncRep : public FormOf<EncRep> {
public:
    EncRep();
    // The presets the web cycle starts for the automatic broadcast; their
    // work comes with the live broadcaster.
    void Start28_Click() {}
    void Start56_Click() {}
    void StartISDN_Click() {}
    void StartLAN_Click() {}
};

}  // namespace snv::station
