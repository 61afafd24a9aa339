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
//   web\req3a.txt         the request page's top (request_page.h)
//
// The two tops end inside a centered table's cell, in a paragraph holding
// em, strong and two font elements, which the header block closes; the left
// frame's top ends inside a table row.
//
// The request page's top is the listener's form, which posts the requested
// title as field T1 to the page itself, followed by a server-side block left
// open inside an HTML comment inside a SCRIPT element inside the body: the
// lines the station manager appends open the station's request file through
// the file system object fs, write T1 as one line, and close the block, the
// comment, the script, the body and the page. The block gives fs the real
// file system object only for a post whose T1 holds text; for a plain visit
// (or an empty post) fs is a stand-in whose file writes nothing, so viewing
// the page never adds a line to the request file.

#include <QString>
#include <QStringList>

namespace snv {

inline QString WebIndexPath() { return QStringLiteral("c:\\ktrvsnv\\web\\index.htm"); }
inline QString WebNewReqPath() { return QStringLiteral("c:\\ktrvsnv\\web\\newreq.txt"); }
inline QString InfoTopPath() { return QStringLiteral("c:\\ktrvsnv\\station\\sinfotop.txt"); }
inline QString HeaderTopPath() { return QStringLiteral("c:\\ktrvsnv\\station\\shdrtop.txt"); }
inline QString LeftTopPath() { return QStringLiteral("c:\\ktrvsnv\\web\\leftup.txt"); }
inline QString RequestTopPath() { return QStringLiteral("c:\\ktrvsnv\\web\\req3a.txt"); }

// The request page's top, as lines.
QStringList RequestTopLines();

// Writes the templates; false when one could not be written.
bool WriteWebTemplates();

}  // namespace snv
