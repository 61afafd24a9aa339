#pragma once
// The category override window: plays only chosen schedules for a limited
// time. The main window's Category Override menu opens it.

#include "platform/form.h"

namespace snv {

class Form2 : public FormOf<Form2> {
public:
    Form2();
};

}  // namespace snv
