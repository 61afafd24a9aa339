/*
 * Turns colon-separated, numeric and true/false text replies about a CD into values, and derives a
 * disc id, lengths and display text from them. The parsers give nullopt for a reply they can't
 * read, so a caller must test the result before using it. Everything here is a pure function with
 * no shared state, so calls need no order.
 */
#include "player/playout/cd_disc.h"

#include <QStringList>
#include <vector>

namespace snv {

namespace {

// The reply's fields between colons, each a whole number of digits only.
std::optional<std::vector<int>> fields(const QString& reply, int count) {
    const QStringList parts = reply.trimmed().split(QLatin1Char(':'));
    if (parts.size() != count) return std::nullopt;
    std::vector<int> out;
    for (const QString& p : parts) {
        // The split keeps empty parts, so "1::2" is refused here; six digits at most keep toInt
        // from overflowing.
        if (p.isEmpty() || p.size() > 6) return std::nullopt;
        for (QChar c : p)
            if (!c.isDigit()) return std::nullopt;
        out.push_back(p.toInt());
    }
    return out;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

std::optional<CdMsf> parseCdMsf(const QString& reply) {
    const auto f = fields(reply, 3);
    if (!f) return std::nullopt;
    return CdMsf{(*f)[0], (*f)[1], (*f)[2]};
}

std::optional<CdTmsf> parseCdTmsf(const QString& reply) {
    const auto f = fields(reply, 4);
    if (!f) return std::nullopt;
    return CdTmsf{(*f)[0], (*f)[1], (*f)[2], (*f)[3]};
}

std::optional<long long> parseCdCount(const QString& reply) {
    const QString s = reply.trimmed();
    // Only the leading digits count, so "12 x" gives 12; stopping at twelve keeps the value within
    // long long.
    qsizetype n = 0;
    while (n < s.size() && n < 12 && s[n].isDigit()) ++n;
    if (n == 0) return std::nullopt;
    return s.left(n).toLongLong();
}

std::optional<bool> parseCdFlag(const QString& reply) {
    const QString s = reply.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

long long cdDiscId(const CdMsf& total, int tracks, const CdMsf& firstTrack) {
    // A total of 45:10:20 with 12 tracks and a first track of 0:02:00 gives 75 * 12 + 2 = 902.
    // Different discs can share an id.
    return static_cast<long long>(total.minutes + total.seconds + total.frames) * tracks +
           (firstTrack.minutes + firstTrack.seconds + firstTrack.frames);
}

QString cdDiscKey(long long discId) { return QStringLiteral("CD") + QString::number(discId); }

QString cdDriveText(int track) { return QStringLiteral(" ") + QString::number(track); }

// The length as a fraction of a day, frames dropped: 3:36 is 216 / 86400 = 0.0025.
double cdStoredLength(const CdMsf& length) { return (length.minutes * 60.0 + length.seconds) / 86400.0; }

int cdTimeLeft(const CdMsf& length, int posMinutes, int posSeconds) {
    return length.minutes * 60 + length.seconds - posMinutes * 60 - posSeconds;
}

QString cdTimeDisplay(int track, int minutes, int seconds) {
    return QStringLiteral("[") + twoDigits(track) + QStringLiteral("] ") + twoDigits(minutes) + QStringLiteral(":") +
           twoDigits(seconds);
}

int cdPictureFor(int seconds) {
    // Last digits 1 to 9 cycle through 1, 2, 3, so 14 gives 1; 0 is kept for full tens.
    const int digit = seconds % 10;
    return digit == 0 ? 0 : (digit - 1) % 3 + 1;
}

}  // namespace snv
