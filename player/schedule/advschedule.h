#pragma once
// The chart position editor. The main window's Advanced Sched menu opens it.

#include "platform/form.h"

namespace snv {

class Advschedule : public FormOf<Advschedule> {
public:
    Advschedule();
};

}  // namespace snv
