#pragma once
// The status page web\cstats.htm as the web cycle builds it: a copy of the
// status page header web\snvshdr.htm followed by these lines (CR LF):
// the table of the main program's status list snvstat.txt (item 1 the status
// line, items 2 to 11 the last ten songs played, item 12 the song now
// playing, every further item under "COMING UP NEXT"), the header text box's
// line when it is not empty, the date of the revision and the footer notice.
//
// Song texts and the header text are HTML-escaped (&, <, >); the footer goes
// as set. The status list is read with the shared reader of shared/status_files.h;
// the main program writes every line in its item form, so a title holding a
// comma or a quote reads back as one item and the list as 14 items.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace snv::station {

// The footer notice of the status page.
QString StatusPageFooter();

// The lines after the header; nullopt when the list holds fewer than 12 items.
std::optional<QStringList> StatusPageLines(const QString& headerText, const QStringList& items, double today,
                                           const QString& footer = StatusPageFooter());

}  // namespace snv::station
