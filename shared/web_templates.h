#pragma once
// The web update's installed templates, which a new install folder receives
// with the station files (station_files.h) and which are sent unchanged:
//
//   web\index.htm   the station folder's index page: a plain page
//   web\newreq.txt  the blank request file: the single line "None"

#include <QString>

namespace snv {

inline QString WebIndexPath() { return QStringLiteral("c:\\ktrvsnv\\web\\index.htm"); }
inline QString WebNewReqPath() { return QStringLiteral("c:\\ktrvsnv\\web\\newreq.txt"); }

// Writes both templates; false when one could not be written.
bool WriteWebTemplates();

}  // namespace snv
