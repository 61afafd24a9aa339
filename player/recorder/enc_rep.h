#pragma once
// The live recorder window. The main window's Live Recorder menu opens it.

#include "platform/form.h"

namespace snv {

class EncRep : public FormOf<EncRep> {
public:
    EncRep();
};

}  // namespace snv
