#pragma once
// The CD player window. The main window's exit closes the CD device through
// its Close button when the CD panel is shown.

#include "platform/form.h"

namespace snv {

class Form1 : public FormOf<Form1> {
public:
    Form1();
    // The Close button: closes the CD device and the window.
    void cmdClose_Click();
};

}  // namespace snv
