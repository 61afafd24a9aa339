#pragma once
// What the broadcaster window reaches of the station manager's windows: the
// help browser frmMain, the setup wizard STMHelp and the automatic broadcast
// choice of frmStationMgr; and the machine's host name and local address
// (the Winsock control's LocalHostName and LocalIP). The stream's state goes
// the other way, through the program state (station/state.h). Tests set stand-ins
// (platform/hooks.h); {} restores the program's own.

#include <QString>
#include <optional>

#include "platform/hooks.h"

namespace snv::station {

struct EncRepLinkHooks {
    // Shows frmMain and sends it to the address.
    std::function<void(const QString&)> showHelp;
    // Whether the setup wizard window is open.
    std::function<bool()> wizardOpen;
    // Sets the wizard window to normal and gives it the focus.
    std::function<void()> restoreWizard;
    std::function<QString()> localHostName;
    std::function<QString()> localIP;
    // The station manager's automatic broadcast choice (its Combo7: "0" to
    // "4"; none while its window is not loaded), and setting it (the
    // autostart question's Yes).
    std::function<std::optional<QString>()> autoBroadcast;
    std::function<void(const QString&)> setAutoBroadcast;

    auto tie() {
        return std::tie(showHelp, wizardOpen, restoreWizard, localHostName, localIP, autoBroadcast, setAutoBroadcast);
    }
};

EncRepLinkHooks encRepLinkHooks();
void setEncRepLinkHooks(EncRepLinkHooks hooks);
using EncRepLinkHooksGuard = ScopedHooks<EncRepLinkHooks, encRepLinkHooks, setEncRepLinkHooks>;

}  // namespace snv::station
