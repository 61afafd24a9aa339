#pragma once
// The broadcaster window "Orbalink Network Broadcasting". The station
// manager's close rule reads whether it is visible; its presets, its monitor
// and its listen links come with the live broadcaster.

#include "platform/form.h"

namespace snv::station {

class EncRep : public FormOf<EncRep> {
public:
    EncRep();
};

}  // namespace snv::station
