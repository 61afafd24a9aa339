/*
 * Supplies the default texts and the time list of the media sync settings, checks the texts of a
 * source, and saves and loads the settings file. The checks only return a message, which
 * SyncDisableMessage can wrap for one source. Saving insists on the full item count while loading
 * may return fewer, so a caller must check the size before it uses the header's item positions.
 */
#include "station/manager/media_sync.h"

#include <cmath>

#include "platform/datetime.h"
#include "platform/itemfile.h"
#include "platform/text.h"

namespace snv::station {

namespace {

// The network's media host of the sample files promo1.wma to promo4.wma.
const char* const kSampleHost = "http://media.orbalink.net/syndicate/";

// The fourth character from the end is the dot before a three-letter extension.
bool hasExtension(const QString& s) { return s.size() >= 4 && s.at(s.size() - 4) == QLatin1Char('.'); }

}  // namespace

QString DefaultSyncUrl(int source) {
    return QString::fromLatin1(kSampleHost) + QStringLiteral("promo") + QString::number(source) +
           QStringLiteral(".wma");
}

QString DefaultSyncTarget(int source) {
    return QStringLiteral("c:\\promo") + QString::number(source) + QStringLiteral(".wma");
}

QStringList SyncTimeList() {
    QStringList out;
    // Quarter 50 gives hour 12 and minute 30, listed as "12:30:00 PM"; quarter 0 gives hour 0,
    // which is listed as 12 AM.
    for (int quarter = 0; quarter < 96; ++quarter) {
        const int hour = quarter / 4, minute = (quarter % 4) * 15;
        const int shown = hour % 12 == 0 ? 12 : hour % 12;
        out << QStringLiteral("%1:%2:00 %3")
                   .arg(shown, 2, 10, QLatin1Char('0'))
                   .arg(minute, 2, 10, QLatin1Char('0'))
                   .arg(hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    }
    out << NoSyncTime();
    return out;
}

bool IsSyncTime(const QString& text, double* dayFraction) {
    // A bare number has no colon and a slash means a date, so both are refused before the parser
    // sees them.
    if (!text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('/'))) return false;
    bool ok = false;
    const double v = ParseDateText(text, &ok);
    // A time alone is a fraction of a day, 0 for midnight; 1 or more would carry a whole day.
    if (!ok || v < 0 || v >= 1) return false;
    if (dayFraction) *dayFraction = v;
    return true;
}

bool IsNoSyncTime(const QString& text) {
    double v = 0;
    // Compared in whole seconds (86399), because a day fraction is rarely exact in a double.
    return IsSyncTime(text, &v) && std::lround(v * 86400) == 23 * 3600 + 59 * 60 + 59;
}

QString SyncUrlError(const QString& url) {
    if (url.isEmpty()) return QStringLiteral("Blank fields are not allowed");
    if (holdsCommaOrQuote(url)) return QStringLiteral("Commas and Quotes are not allowed");
    if (url.left(7).compare(QLatin1String("http://"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("URL source Field must begin with -- http://");
    // Only the dot's place counts: "song.mp3" passes, "song.flac" does not.
    if (!hasExtension(url))
        return QStringLiteral("URL source Field must contain a target for a valid media file -- wma, mp3, wav etc...");
    return {};
}

QString SyncTargetError(const QString& target) {
    if (target.isEmpty()) return QStringLiteral("Blank fields are not allowed");
    if (holdsCommaOrQuote(target)) return QStringLiteral("Commas and Quotes are not allowed");
    // Skips the drive letter and tests the two characters after it, so a path that starts with two
    // backslashes is refused.
    if (target.mid(1, 2) != QLatin1String(":\\"))
        return QStringLiteral("Target source Field must begin with a valid drive -- c:\\, d:\\ etc...");
    if (!hasExtension(target))
        return QStringLiteral(
            "Target source Field must contain a target for a valid media file -- wma, mp3, wav etc...");
    return {};
}

QString SyncDisableMessage(const QString& error, const QString& text, int source) {
    QString m = error + QStringLiteral("\r\n");
    if (!text.isEmpty()) m += QStringLiteral("Line was: ") + text + QStringLiteral("\r\n");
    return m + QStringLiteral("Section#") + Str(source) + QStringLiteral("will be disabled");
}

bool WriteMediaSync(const QString& path, const QStringList& items) {
    // Tested before the writer opens, so a list of the wrong length leaves the file alone.
    if (items.size() != kSyncItems) return false;
    ItemWriter out(path, ItemWriter::Mode::Replace, true);
    if (!out.isOpen()) return false;
    for (const QString& item : items) out.writeItem(item);
    // The result of the whole save comes from close, after the last item.
    return out.close();
}

QStringList ReadMediaSync(const QString& path) {
    QStringList items;
    ItemReader in(path);
    if (!in.isOpen()) return items;
    QString item;
    while (items.size() < kSyncItems && in.read(item)) items << item;
    return items;
}

}  // namespace snv::station
