/*
 * Builds the page that takes listener posts by joining an installed template to a tail generated
 * for one station id. The id check guards the tail and the tail guards the write, so a refused id
 * comes back as nullopt from one and as a reason text from the other.
 */
#include "station/manager/request_page.h"

#include <QFile>

#include "platform/file_replace.h"
#include "platform/paths.h"

namespace snv::station {

bool UsableStationId(const QString& id) {
    if (id.isEmpty()) return false;
    // isLetterOrNumber also accepts letters beyond ASCII, such as é. The limit of 128 refuses
    // them, so toLatin1 loses nothing, and quotes, backslashes, dots and spaces cannot get into
    // the quoted server path.
    for (QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    return true;
}

std::optional<QByteArray> RequestPageLines(const QString& stationId) {
    if (!UsableStationId(stationId)) return std::nullopt;
    const QByteArray lines[] = {
        "Set reqf = fs.OpenTextFile( \"d:\\inetpub\\wwwroot\\" + stationId.toLatin1() +
            "\\newreq.txt\", 8, FALSE, FALSE )",
        "tbl1=Request.Form (\"T1\")",
        "reqf.WriteLine  tbl1",
        "reqf.Close",
        "%>",
        "-->",
        "</SCRIPT>",
        "</body>",
        "</html>",
    };
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
}

bool WriteRequestPage(const QString& hostPath, const QString& stationId, QString* error) {
    // An old page goes first: a page that cannot be made now leaves none
    // behind, so a stale one is never sent in its place.
    const QString page = MapPath(hostPath + QStringLiteral("web\\req3.asp"));
    // QFile::remove also fails for a file that is not there, so a first run without a page must
    // skip it.
    if (QFile::exists(page) && !QFile::remove(page)) {
        if (error) *error = QStringLiteral("the old web\\req3.asp cannot be deleted");
        return false;
    }
    const std::optional<QByteArray> lines = RequestPageLines(stationId);
    if (!lines) {
        if (error) *error = QStringLiteral("the station id is not usable");
        return false;
    }
    QFile tmpl(MapPath(hostPath + QStringLiteral("web\\req3a.txt")));
    if (!tmpl.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("web\\req3a.txt cannot be read");
        return false;
    }
    // No line break is put between the two, so the template has to end with its own, or the Set
    // line joins its last line.
    const QByteArray bytes = tmpl.readAll() + *lines;
    QString why;
    if (writeReplacing(page, bytes, &why)) return true;
    if (error) *error = QStringLiteral("web\\req3.asp cannot be written: ") + why;
    return false;
}

}  // namespace snv::station
