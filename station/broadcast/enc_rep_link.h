#pragma once
// What the broadcaster window reaches outside the station manager's own
// windows: the help browser frmMain and the setup wizard STMHelp, and the
// machine's host name and local address
// (the Winsock control's LocalHostName and LocalIP). Tests set stand-ins
// (platform/hooks.h); {} restores the program's own.

#include <QString>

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

    auto tie() { return std::tie(showHelp, wizardOpen, restoreWizard, localHostName, localIP); }
};

EncRepLinkHooks encRepLinkHooks();
void setEncRepLinkHooks(EncRepLinkHooks hooks);
using EncRepLinkHooksGuard = ScopedHooks<EncRepLinkHooks, encRepLinkHooks, setEncRepLinkHooks>;

}  // namespace snv::station
