#pragma once
// The station manager's two help pages, installed documents that its help
// window opens from the Help menu:
//
//   c:\ktrvsnv\whlp\bchelp.htm   broadcasting help
//   c:\ktrvsnv\whlp\smhelp.htm   station manager help
//
// A page that is missing is written from the text kept here; a page that is
// there (perhaps edited by the station) is left as it is.

#include <QString>

namespace snv {

inline QString BroadcastHelpPath() { return QStringLiteral("c:\\ktrvsnv\\whlp\\bchelp.htm"); }
inline QString StationHelpPath() { return QStringLiteral("c:\\ktrvsnv\\whlp\\smhelp.htm"); }

// Writes each missing page; false when one could not be written.
bool EnsureHelpPages();

}  // namespace snv
