#pragma once
// The three station pages besides the status page, as the lines the station
// manager appends to their installed templates (each line ends in CR LF):
//
//   station\sinfo.htm   station\sinfotop.txt, the header block, the
//                       information tail (the 24 information fields as
//                       tables: welcome, features, days and times, links)
//   web\snvshdr.htm     station\shdrtop.txt, the header block, the header tail
//   web\left.htm        web\leftup.txt, the left frame's links
//
// The header block's first line closes the elements the two header
// templates leave open (a font in a font, a strong, an em and a p).
//
// Every value that comes from the operator (the station id, the station
// name, the contact address, the 24 fields) is escaped for HTML, so markup
// in it shows as text and no quote ends an attribute; the page settings
// (page_settings.h) are written as given.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>

#include "station/manager/page_settings.h"

namespace snv::station {

// & < > " ' as &amp; &lt; &gt; &quot; &#39; (fit for text, attributes and XML).
QString HtmlEscape(const QString& text);

// The listen link of the pages and the station record: Site_UrlB, the
// station id and "/snvmain.asx", or "/snvmain.m3u" in the outside streaming mode.
QString PageListenLink(const PageSettings& s, const QString& stationId, bool outsideStream);

// Whether accounts A and B log in to different folders: another host (a
// port counts, the FTP port 21 written or not; case and blanks do not), or
// another user on the same host (each user has a folder of its own there).
bool SeparateFolders(const QString& hostA, const QString& userA, const QString& hostB, const QString& userB);

// The address a page sent to account B (the left frame, the index page, the
// request page) links a page of account A by (name: "cstats.htm" or
// "sinfo.htm"): A's site address, the station id and the name while the two
// accounts are different folders and A's site address is set; else the name
// alone, which is beside the linking page in the one folder.
QString PageOnALink(const PageSettings& s, const QString& stationId, bool separateFolders, const QString& name);
// html with its links to cstats.htm and sinfo.htm by name alone (quoted
// either way) pointed at PageOnALink.
QByteArray PointLinksToA(const QByteArray& html, const PageSettings& s, const QString& stationId, bool separateFolders);

struct PageValues {
    static constexpr int kFields = 24;
    QString stationId;
    bool separateFolders = false;  // accounts A and B log in to different folders
    bool outsideStream = false;    // the listen link ends in "/snvmain.m3u"
    QString contact;               // the station's contact e-mail address
    QString stationName;
    QString date;  // today in the short date form
    std::array<QString, kFields> fields;
};

QStringList LeftFrameLines(const PageSettings& s, const PageValues& v);
QStringList HeaderBlockLines(const PageSettings& s, const PageValues& v);
QStringList HeaderTailLines(const PageSettings& s, const PageValues& v);
QStringList InfoTailLines(const PageSettings& s, const PageValues& v);

// The templates, paths in the program's form below the install folder.
inline QString InfoTemplatePath() { return QStringLiteral("station\\sinfotop.txt"); }
inline QString HeaderTemplatePath() { return QStringLiteral("station\\shdrtop.txt"); }
inline QString LeftTemplatePath() { return QStringLiteral("web\\leftup.txt"); }

}  // namespace snv::station
