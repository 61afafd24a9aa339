#pragma once
// The web update's installed templates, which a new install folder receives
// with the station files (station_files.h) and which are sent unchanged:
//
//   web\index.htm   the station folder's index page: a plain page
//   web\newreq.txt  the blank request file: the single line "None"
//
// and the station pages' templates, which the station manager continues
// with its own lines:
//
//   station\sinfotop.txt  the station information page's top
//   station\shdrtop.txt   the status page header's top
//   web\leftup.txt        the left navigation frame's top
//
// The two tops end inside a centered table's cell, in a paragraph holding
// em, strong and two font elements, which the header block closes; the left
// frame's top ends inside a table row.

#include <QString>

namespace snv {

inline QString WebIndexPath() { return QStringLiteral("c:\\ktrvsnv\\web\\index.htm"); }
inline QString WebNewReqPath() { return QStringLiteral("c:\\ktrvsnv\\web\\newreq.txt"); }
inline QString InfoTopPath() { return QStringLiteral("c:\\ktrvsnv\\station\\sinfotop.txt"); }
inline QString HeaderTopPath() { return QStringLiteral("c:\\ktrvsnv\\station\\shdrtop.txt"); }
inline QString LeftTopPath() { return QStringLiteral("c:\\ktrvsnv\\web\\leftup.txt"); }

// Writes the templates; false when one could not be written.
bool WriteWebTemplates();

}  // namespace snv
