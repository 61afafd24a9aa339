/*
 * Supplies the starting texts of the information page, carries them to and from their file, and
 * cleans single texts for storage. Reading and writing both follow the array order, so a text's
 * index is its place in the file. WriteStationInfo stores the texts unchecked, so each must have
 * gone through CheckInfoField first.
 */
#include "station/manager/station_info.h"

#include "platform/itemfile.h"
#include "station/manager/station_pages.h"

namespace snv::station {

StationInfo DefaultStationInfo(const PageSettings& settings) {
    // The four defaults are not simply the four link addresses: links[0] goes to field 17,
    // links[1] and links[2] to fields 18 and 19, links[3] to field 23.
    const std::array<QString, 4> links = InfoLinkDefaults(settings);
    StationInfo info;
    info.TxStInf = {
        QStringLiteral("Welcome to Orbalink LIVE!"),
        QStringLiteral("The Internet Party and fun station"),
        QStringLiteral("SPECIAL FEATURE: Top 30 Count Down Every Monday  Wednesday and Sunday starting at 4pm"),
        QStringLiteral("We play back the top 30 requested songs."),
        QStringLiteral("SPECIAL FEATURE: The Weekend Dance Mix 7:30pm - 12:00am every Friday And Saturday Night!"),
        QStringLiteral("Upbeat Pop - Electronica - Hip Hop - Hot Dance and Country"),
        QStringLiteral("Request Lines are always open at Orbalink"),
        QStringLiteral("Automated request system plays your requests 24-7"),
        QStringLiteral("Monday - Thursday 11:00pm - 6:30am"),
        QStringLiteral("Adult Contemporary - Slow Country - Easy Listening"),
        QStringLiteral("Monday Wednesday Friday Saturday and Sunday 6:30am - 11:00pm"),
        QStringLiteral("The best of the Pop  Hot100 and the Country charts from the 70's 80s' 90's and Now."),
        QStringLiteral("Tuesday All Day"),
        QStringLiteral("Two For Tuesday! Selected sets of 2 in a row by the same artist all day"),
        QStringLiteral("New Music Wednesdays"),
        QStringLiteral("New Music and artists all day"),
        QStringLiteral("Orbalink Network"),
        links[0],
        links[1],
        links[2],
        QStringLiteral("See My Station Listing At Orbalink"),
        settings.Site_UrlB + QStringLiteral("sgraph/index.htm"),
        QStringLiteral("Tune In To Orbalink World Radio Here"),
        links[3],
    };
    return info;
}

// The station id is joined on directly, so both site settings must already end in a slash.
InfoPageLinks StationPageLinks(const PageSettings& settings, const QString& stationId, bool thirdParty) {
    return {PageListenLink(settings, stationId, thirdParty),
            settings.Site_UrlA + stationId + QStringLiteral("/sinfo.htm"),
            settings.Site_UrlA + stationId + QStringLiteral("/cstats.htm"),
            settings.Site_UrlB + stationId + QStringLiteral("/index.htm")};
}

int ReadStationInfo(const QString& path, StationInfo& info) { return ReadItems(path, info.TxStInf); }

bool WriteStationInfo(const QString& path, const StationInfo& info) {
    ItemWriter out(path, ItemWriter::Mode::Replace, true);
    if (!out.isOpen()) return false;
    for (const QString& text : info.TxStInf) out.writeText(text);
    // The verdict on the save comes from close, since the single writes are not looked at.
    return out.close();
}

TextCheck CutInfoField(const QString& text) {
    if (text.isEmpty()) return {QStringLiteral("-"), false};
    // "Rock, Pop" has its comma at 4 and becomes "Rock"; ",Pop" becomes "-". Both are bad, whereas
    // an empty text is not.
    const qsizetype at = commaOrQuoteAt(text);
    if (at < 0) return {text, false};
    return {at == 0 ? QStringLiteral("-") : text.left(at), true};
}

bool CheckInfoField(QString& text) {
    const TextCheck c = CutInfoField(text);
    // The refusal gets the text as typed, so it comes before the cut text replaces it.
    if (c.bad) RefuseStationText(text);
    text = c.text;
    return c.bad;
}

}  // namespace snv::station
