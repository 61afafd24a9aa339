/*
 * Turns station values, page settings and stream links into the lines of three playlists and a
 * station record, and reads the station's own fields from an item file. The PlayerStation that
 * ReadPlayerStation fills is what both builders take. Neither builder touches a file or keeps
 * state between calls, so the same arguments give the same lines. Reading and record building can
 * fail and then return nullopt; the playlists always come back.
 */
#include "station/manager/player_files.h"

#include "platform/itemfile.h"
#include "platform/text.h"
#include "station/manager/station_pages.h"

namespace snv::station {

namespace {

// Adds the quotes only and escapes nothing, so operator text has to go through HtmlEscape before
// it gets here.
QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Lines 9 to 11 of both entries: logo, more information, banner.
void logoAndBanner(QStringList& asx, const PageSettings& s) {
    asx << QStringLiteral("<Logo href =  ") + quoted(s.Img_AsxLogo) + QStringLiteral(" Style = ") +
               quoted(QStringLiteral("ICON")) + QStringLiteral(" />");
    asx << QStringLiteral("<MoreInfo href =  ") + quoted(s.Url_ProductInfo) + QStringLiteral(" target= ") +
               quoted(QStringLiteral("new")) + QStringLiteral(" />");
    // The Banner element stays open here: the caller adds its Abstract and MoreInfo, then the
    // closing tag.
    asx << QStringLiteral("<Banner href =  ") + quoted(s.Img_AsxBanner) + QStringLiteral(" >");
}

}  // namespace

PlayerFiles PlayerFileLines(const PageSettings& s, const QString& stationId, const PlayerStation& station,
                            const PlayerStream& stream) {
    const QString abstractHome = QStringLiteral("<Abstract>Sonvare Music System Home Page </Abstract>");
    PlayerFiles f;
    QStringList& asx = f.asx;
    asx << QStringLiteral("<ASX version = ") + quoted(QStringLiteral("3.0")) + QStringLiteral(">");
    asx << QStringLiteral("<Base href= ") + quoted(s.Net_Url) + QStringLiteral(" />");
    asx << QStringLiteral("<Title>") + HtmlEscape(station.name) + QStringLiteral("</Title>");
    asx << QStringLiteral("<Entry>");
    asx << QStringLiteral("<Title>") + HtmlEscape(station.title) + QStringLiteral("</Title>");
    asx << abstractHome;
    asx << QStringLiteral("<Copyright>") + HtmlEscape(station.contact) + QStringLiteral("</Copyright>");
    asx << QStringLiteral("<Author>") + HtmlEscape(station.author) + QStringLiteral("</Author>");
    logoAndBanner(asx, s);
    asx << QStringLiteral("<Abstract>This is a Orbalink Network Station, Click here to request a song </Abstract>");
    asx << QStringLiteral("<MoreInfo href = ") + quoted(s.Site_UrlB + HtmlEscape(stationId)) +
               QStringLiteral(" target= ") + quoted(QStringLiteral("new")) + QStringLiteral(" />");
    asx << QStringLiteral("</Banner>");
    // The outside link is a bare address and needs the Ref element built round it, while
    // stream.ref is already a whole element and would break if quoted again.
    asx << (stream.outsideStream
                ? QStringLiteral("<Ref href = ") + quoted(HtmlEscape(stream.outsideLink)) + QStringLiteral("/>")
                : stream.ref);
    asx << QStringLiteral("</Entry>");
    asx << QStringLiteral("<Entry>") << QStringLiteral("<Title>") + s.Flag_Title + QStringLiteral("</Title>")
        << abstractHome << QStringLiteral("<Copyright>") + s.Flag_Owner + QStringLiteral("</Copyright>")
        << QStringLiteral("<Author>") + s.Flag_Owner + QStringLiteral("</Author>");
    logoAndBanner(asx, s);
    asx << QStringLiteral(
        "<Abstract>This the Orbalink Flagship Network Station, Click here to request a song </Abstract>");
    asx << QStringLiteral("<MoreInfo href = ") + quoted(s.Net_Url) + QStringLiteral(" target= ") +
               quoted(QStringLiteral("new")) + QStringLiteral(" />");
    asx << QStringLiteral("</Banner>") << QStringLiteral("<Ref href = ") + quoted(s.Flag_Stream) + QStringLiteral("/>")
        << QStringLiteral("</Entry>") << QStringLiteral("</ASX>");

    // Length -1 marks a stream without a known end. The #EXTINF line describes the address after
    // it, so the station's link must be added before the featured loop runs.
    for (QStringList* list : {&f.m3u, &f.ram})
        *list << QStringLiteral("#EXTM3U") << QStringLiteral("#EXTINF:-1,") + station.name;
    f.m3u << (stream.outsideStream ? stream.outsideLink : stream.localLink);
    f.ram << (stream.outsideStream ? stream.outsideLink : stream.internetLink);
    // A featured station without an address would be an empty entry: it is left out.
    for (QStringList* list : {&f.m3u, &f.ram})
        for (const auto& [title, address] : s.Net_Featured)
            if (!address.trimmed().isEmpty()) *list << QStringLiteral("#EXTINF:-1,") + title << address;
    return f;
}

std::optional<QStringList> StationRecordLines(const RecordValues& r, const PlayerStation& station,
                                              const QStringList& statusItems) {
    // Guards the indexes below, the highest of which is 13: a list of 13 items would be read past
    // its end.
    if (statusItems.size() < kStatusItemsForRecord) return std::nullopt;
    QStringList out;
    out << r.listenLink;
    if (r.onAir) {
        out << QStringLiteral("On  ") + r.time;
        // With maxListeners 20, a count of 20 gives "n20" and 21 gives "M21".
        out << (Val(r.listeners) >= r.maxListeners + 1 ? QStringLiteral("M") : QStringLiteral("n")) + r.listeners;
        out << QStringLiteral("n") + r.presetName;
    } else {
        out << QStringLiteral("Off ") + r.time << QStringLiteral("n0") << QStringLiteral("Off");
    }
    out << station.name << station.title << station.author << station.home;
    // Items 1 to 9, the older songs, are skipped; 10 is the last of the ten.
    for (int i : {0, 10, 11, 12, 13}) out << statusItems[i];
    return out;
}

std::optional<PlayerStation> ReadPlayerStation(const QString& path, int count) {
    ItemReader r(path);
    if (!r.isOpen()) return std::nullopt;
    PlayerStation p;
    QString* const items[] = {&p.name, &p.title, &p.author, &p.contact, &p.home};
    // The array order must match the file's item order. A count of 2 fills name and title only,
    // and one above 5 stops at home. One failed read discards the fields already read.
    for (int i = 0; i < count && i < 5; ++i)
        if (!r.read(*items[i])) return std::nullopt;
    return p;
}

}  // namespace snv::station
