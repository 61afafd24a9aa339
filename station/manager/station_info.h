#pragma once
// The station information page's 24 texts and station\wbinfo.txt.
//
// station\wbinfo.txt (below the install folder Host_Path): exactly 24 lines,
// CR LF, line n + 1 holding the text of field n, written without quotes.
// Every stored text is non-empty ("-" stands for empty) and holds neither a
// comma nor a double quote. The file is read item by item, so the leading
// blanks of a text are lost on reading. It is written whole under a
// temporary name and renamed, so a failed save leaves the previous file.
//
// The fields, as the information page lays them out:
//   0 headline, 1 the "Base format:" line                   (Welcome)
//   2, 4, 6 feature of rows 1 to 3; 3, 5, 7 their details     (Features)
//   8, 10, 12, 14 day and time of rows 1 to 4; 9, 11, 13, 15 their formats (Formats)
//   16, 18, 20, 22 text of links 1 to 4; 17, 19, 21, 23 their addresses (Links)

#include <QString>
#include <array>

#include "station/manager/page_settings.h"
#include "station/manager/text_check.h"

namespace snv::station {

struct StationInfo {
    static constexpr int kFields = 24;
    std::array<QString, kFields> TxStInf;
};

inline QString StationInfoFile() { return QStringLiteral("station\\wbinfo.txt"); }

// The texts the fields start with when the window loads.
StationInfo DefaultStationInfo(const PageSettings& settings);

// The four page addresses of the summary frame: the listen link (Text6),
// the information page (Text7), the status page (Text8), the request page (Text9).
struct InfoPageLinks {
    QString listen, info, status, request;
};
// thirdParty: "4" is the automatic broadcast choice or the last preset
// pressed is the outside streaming program's (the listen link is the .m3u).
InfoPageLinks StationPageLinks(const PageSettings& settings, const QString& stationId, bool thirdParty);

// Reads the items in order into `info`, stopping at the first that is
// missing; the fields not read keep their texts. The number read.
int ReadStationInfo(const QString& path, StationInfo& info);
// True when the whole file was written; false leaves the file as it was.
bool WriteStationInfo(const QString& path, const StationInfo& info);

// The writer's check of one field: an empty text becomes "-"; at the first
// comma or double quote the text is cut (bad set), and "-" when nothing
// comes before it.
TextCheck CutInfoField(const QString& text);
// The same on a field in place, showing the refusal once when it cut it.
bool CheckInfoField(QString& text);

}  // namespace snv::station
