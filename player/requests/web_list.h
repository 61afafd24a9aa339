#pragma once
// The web list for the station manager, apart from the page that walks the
// list: web\djstat.txt, the song list of the station's web request pages.
//
// CR LF lines, fields separated by commas without blanks. The header line
// "Top40:INT,Position:INT,Symbol,FullName,Period,Group", then one line per
// song: the chart code, the request chart position, the title and the artist
// without trailing blanks, the categories and "FALSE". A title, an artist or
// a categories text holding a comma or a double quote is written in the item
// form of ItemText (platform/itemfile.h): in double quotes, a double quote
// inside becoming an apostrophe, so the line keeps its six fields. A
// listener who requests a title as the list shows it is matched in that form
// (RequestTitleForm, intake.h).

#include <QString>
#include <vector>

#include "platform/value.h"

namespace snv::requests {

// The files in the program's form (mapped through MapPath when used): the
// list, the status page header that the station manager makes, and the
// status page that the list's run resets to that header.
inline QString WebListPath() { return QStringLiteral("c:\\ktrvsnv\\web\\djstat.txt"); }
inline QString StatusHeaderPath() { return QStringLiteral("c:\\ktrvsnv\\web\\snvshdr.htm"); }
inline QString StatusPagePath() { return QStringLiteral("c:\\ktrvsnv\\web\\cstats.htm"); }

QString WebListHeader();

// A song added less than this many days ago is new.
constexpr double kNewSongDays = 30;

// The chart code of a song row: 1000 + C40 (0 < C40 < 50), then 2000 + D40
// (0 < D40 < 50), then T40 (0 < T40 < 201), the last that holds; else 0.
QString WebChartCode(const std::vector<Value>& row);
// The request chart position AM40 when above 0, else 0.
QString WebChartPosition(const std::vector<Value>& row);
// The categories of a song row at `now`: its first category (or "Misc";
// "NEW-" before it, or "NEW" alone, for a new song), then the second and
// the third when they differ from the ones before them.
QString WebCategories(const std::vector<Value>& row, double now);
// The list line of a song row at `now`.
QString WebListLine(const std::vector<Value>& row, double now);

}  // namespace snv::requests
