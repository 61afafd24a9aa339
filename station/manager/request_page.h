#pragma once
// The request page script web\req3.asp: the installed template web\req3a.txt
// followed by nine lines that append the posted field T1 as one line to the
// station's request file on account B's web server, whose web root
// d:\inetpub\wwwroot\ holds one folder per station id (a server path, never
// mapped):
//   Set reqf = fs.OpenTextFile( "d:\inetpub\wwwroot\<id>\newreq.txt", 8, FALSE, FALSE )
//   tbl1=Request.Form ("T1")
//   reqf.WriteLine  tbl1
//   reqf.Close
//   %>
//   -->
//   </SCRIPT>
//   </body>
//   </html>
// each ended by CR LF. The posted text is data there, never evaluated.

#include <QByteArray>
#include <QString>
#include <optional>

namespace snv::station {

// True for a station id of letters, digits, "-" and "_" (not empty).
bool UsableStationId(const QString& id);
// The nine lines for a station id; nullopt for an id UsableStationId refuses.
std::optional<QByteArray> RequestPageLines(const QString& stationId);
// Writes hostPath\web\req3.asp anew (temporary name, rename) from the
// template and the lines; false with the reason. An old page is deleted
// first, so after a failure there is none.
bool WriteRequestPage(const QString& hostPath, const QString& stationId, QString* error);

}  // namespace snv::station
