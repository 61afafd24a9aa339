#pragma once
// The main window's entries that open the built-in browser and the system
// information window: its public member AdBrowse_Click and the Help menu's
// Quick Help and System Info items. The main window calls these.

namespace snv {

// Opens Web_Url in the browser window, placed beside the request page when
// that is shown in its normal state, else at the top left corner of the
// screen. Loading the window opens Web_Url; a window already loaded opens it
// through auto_nav.
void AdBrowse_Click();

// Opens the installed quick help page in the browser.
void Quick_Help_Click();

// Loads the system information window (which builds the report and writes
// djsinf.txt) and shows it; a loaded one is only shown again.
void sysinf_Click();

}  // namespace snv
