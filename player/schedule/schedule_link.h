#pragma once
// What the schedule editor's evaluation reaches above the schedule: the
// settings row of the setup window (`frmSetup.Data2`) and the request page's
// CheckTime. Start-up installs them (startup/subsystem_hooks.h); tests may
// set stand-ins (platform/hooks.h). Until start-up installs them there is no
// settings row (reaching it throws snv::Failure) and CheckTime does nothing.

#include "platform/hooks.h"

namespace snv {

class DataControl;

struct ScheduleLinkHooks {
    // The setup window's data control on the settings row (loads the window).
    std::function<DataControl&()> settingsRow;
    // The request page's CheckTime: sets Q_Len and Q_Ahead (loads the page).
    std::function<void()> checkTime;

    auto tie() { return std::tie(settingsRow, checkTime); }
};

// The hooks in use.
ScheduleLinkHooks scheduleLinkHooks();
void setScheduleLinkHooks(ScheduleLinkHooks hooks);
using ScheduleLinkHooksGuard = ScopedHooks<ScheduleLinkHooks, scheduleLinkHooks, setScheduleLinkHooks>;

}  // namespace snv
