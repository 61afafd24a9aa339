#include "player/schedule/schedule_link.h"

#include "platform/errors.h"

namespace snv {

namespace {
// Nothing above the schedule: start-up installs the real windows.
ScheduleLinkHooks programHooks() {
    return {[]() -> DataControl& { Fail(QStringLiteral("no setup window")); }, [] {}};
}

HookSlot<ScheduleLinkHooks>& slot() {
    static HookSlot<ScheduleLinkHooks> hooks(programHooks);
    return hooks;
}
}  // namespace

ScheduleLinkHooks scheduleLinkHooks() { return slot().get(); }

void setScheduleLinkHooks(ScheduleLinkHooks hooks) { slot().set(std::move(hooks)); }

}  // namespace snv
