#include "player/schedule/advschedule.h"

namespace snv {

Advschedule::Advschedule() {
    setCaption(QStringLiteral("Sonvare Music System Advanced Scheduler"));
    Move(0, 0, 9225, 7950);
}

}  // namespace snv
