/*
 * Builds the table and closing part of the status page as a list of lines and leaves the writing
 * to its caller. StatusPageLines passes the header text and list items through escaped, and cell
 * turns each one into a table row. The rows follow the order of the items, with fixed headings
 * between the groups. The result depends only on the arguments, with the day passed in as a
 * number, and no state is kept between calls.
 */
#include "station/manager/status_page.h"

#include "platform/datetime.h"

namespace snv::station {

namespace {

// The quotes are put back after escaping because these texts stand between elements and not inside
// an attribute: AC "Live" & more keeps its quotes and only its ampersand is escaped. An entity
// typed by hand stays visible as typed, since its ampersand has been escaped first and the
// replacement no longer matches it.
QString escaped(const QString& s) { return s.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\"")); }

// Adds three entries to the list for each row. The text goes in as it is, so callers escape it
// first; the headings pass an empty text and carry their words in the opening part.
void cell(QStringList& out, const QString& open, const QString& text, const QString& close) {
    out << open + text + close << QStringLiteral("</td>") << QStringLiteral("</tr>");
}

const char* const kSongCell = "<td><p align= 'left'><font color='#00FF00' size='2' face='Arial'>";

}  // namespace

QString StatusPageFooter() { return QStringLiteral("Published by the Sonvare Music System Station Manager"); }

std::optional<QStringList> StatusPageLines(const QString& headerText, const QStringList& items, double today,
                                           const QString& footer) {
    // Index 11 is the highest one read without a check of its own, so this test must stay ahead of
    // the rows. With exactly 12 items the last loop does not run and its heading stands alone.
    if (items.size() < 12) return std::nullopt;
    const QString endP = QStringLiteral(" </p>");
    QStringList out;
    out << QStringLiteral("</center></div><div align='center'><center>")
        << QStringLiteral(
               "<table border='1' cellpadding='0' cellspacing='0' bordercolor='#000000' "
               "bordercolordark='#0000FF' bordercolorlight='#000000' width='75%'>");
    // An empty header text gives no row at all, not a blank one.
    if (!headerText.isEmpty())
        cell(out, QStringLiteral("<td><p align= 'center'><font color='#00FF00' size='3' face='Arial'>"),
             escaped(headerText), endP);
    cell(out, QStringLiteral("<td><p align= 'center'><font color='#FFFF00' size='2' face='Arial'>"), escaped(items[0]),
         endP);
    cell(out,
         QStringLiteral("<td><p align= 'center'><font color='#FF0000' size='2' face='Arial'><strong> * Last 10 "
                        "SELECTIONS Played *</strong></font>"),
         {}, endP);
    for (int i = 1; i <= 10; ++i) cell(out, QString::fromLatin1(kSongCell), escaped(items[i]), endP);
    cell(out,
         QStringLiteral("<td><p align= 'center'><font color='#FF0000' size='3' face='Arial'><strong> * NOW PLAYING "
                        "*</strong></font>"),
         {}, endP);
    cell(out, QStringLiteral("<td><p align= 'center'><font color='#FFFFFF' size='2' face='Arial'><strong>"),
         escaped(items[11]), QStringLiteral(" </strong></font></p>"));
    cell(out,
         QStringLiteral("<td><p align= 'center'><font color='#00FFFF' size='3' face='Arial'><strong> * COMING UP NEXT "
                        "*</strong></font>"),
         {}, endP);
    // Runs to the end of the list, however long: 14 items give two rows, from indexes 12 and 13.
    for (int i = 12; i < items.size(); ++i) cell(out, QString::fromLatin1(kSongCell), escaped(items[i]), endP);
    out << QStringLiteral("</table>") << QStringLiteral("</center></div>")
        << QStringLiteral("<p align='center'><a href='#top'><font size='4'>GO TO TOP OF PAGE</font></a></p>")
        << QStringLiteral("<p align='center'><font color='#00FF00' size='1' face='Tahoma'>Last Revised: ") +
               CDateText(today) + QStringLiteral("</font></p>")
        << QStringLiteral("<p align='center'><font color='#00FF00' size='1' face='Tahoma'>") + footer +
               QStringLiteral("</font></p>")
        << QStringLiteral("</body>") << QStringLiteral("</html>");
    return out;
}

}  // namespace snv::station
