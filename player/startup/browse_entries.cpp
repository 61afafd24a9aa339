#include "player/startup/browse_entries.h"

#include "platform/errors.h"
#include "shared/help_pages.h"

#include "player/startup/frm_browser.h"
#include "player/startup/frm_system_info.h"
#include "player/requests/placement.h"
#include "player/state.h"

namespace snv {

void AdBrowse_Click() {
    const bool wasLoaded = frmBrowser::isLoaded();
    // A first load shows the window and opens Web_Url once; opening it again
    // below would list and load the same address twice.
    frmBrowser& browser = frmBrowser::instance();
    PlaceBrowser(browser);
    browser.Show();
    if (wasLoaded) browser.auto_nav();
}

void Quick_Help_Click() {
    // A new install folder gets the page the first time it is asked for.
    Skip("Quick help", [] {
        if (!EnsureProgramHelp()) Fail(QStringLiteral("the quick help page cannot be written"));
    });
    state().Web_Url = QStringLiteral("C:\\ktrvsnv\\manual\\snvops.htm");
    AdBrowse_Click();
}

void sysinf_Click() { frmSystemInfo::instance().Show(); }

}  // namespace snv
