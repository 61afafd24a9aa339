#pragma once
// The station manager's two help pages, installed documents that its help
// window opens from the Help menu:
//
//   c:\ktrvsnv\whlp\bchelp.htm   broadcasting help
//   c:\ktrvsnv\whlp\smhelp.htm   station manager help
//
// and the main program's quick help page and legal text, which its Help menu
// opens in the built-in browser and in the desktop's text viewer:
//
//   c:\ktrvsnv\manual\snvops.htm        quick help
//   c:\ktrvsnv\KTRVLegalAgreement1.txt   legal information
//
// A page that is missing is written from the text kept here; a page that is
// there (perhaps edited by the station) is left as it is.

#include <QString>

namespace snv {

inline QString BroadcastHelpPath() { return QStringLiteral("c:\\ktrvsnv\\whlp\\bchelp.htm"); }
inline QString StationHelpPath() { return QStringLiteral("c:\\ktrvsnv\\whlp\\smhelp.htm"); }

// Writes each missing page; false when one could not be written.
bool EnsureHelpPages();

inline QString QuickHelpPath() { return QStringLiteral("c:\\ktrvsnv\\manual\\snvops.htm"); }
inline QString LegalInfoPath() { return QStringLiteral("c:\\ktrvsnv\\KTRVLegalAgreement1.txt"); }

// Writes the main program's quick help page and legal text when missing;
// false when one could not be written.
bool EnsureProgramHelp();

}  // namespace snv
