#pragma once
// The system information window: the report on the computer the program runs
// on (system_report.h), shown in a fixed-pitch text box and written to
// djsinf.txt each time the window loads.

#include "platform/form.h"
#include "platform/multiline_textbox.h"

namespace snv {

class frmSystemInfo : public FormOf<frmSystemInfo> {
public:
    frmSystemInfo();
    void Form_Load() override;
    void Form_Resize() override;

    MultiLineTextBox Text1{this};
};

}  // namespace snv
