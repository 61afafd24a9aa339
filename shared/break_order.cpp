#include "shared/break_order.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

#include "platform/datetime.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace snv {

namespace {

// The marker texts of lines 1 to 24 (empty where the line holds a value).
const char* const kMarkers[24] = {
    "[SysBoot]",
    "",
    "[Pgm Restart]",
    "",
    "[Load NewDB]",
    "",
    "",
    "[Break Start]",
    "",
    "[Break End]",
    "",
    "",
    "",
    "[BlockPty]",
    "",
    "",
    "[CD]",
    "",
    "[Fade]",
    "",
    "[Selection End]",
    "",
    "[Set End]",
    "",
};

// Seconds from the earliest moment a station manager's order may come ahead
// of its start.
constexpr double kOrderLead = 2400.0 / kDaySeconds;

QString timeText(double v) {
    // Rounding can reach 86400 for a time in the last half second of the day; the remainder turns
    // that into 0, midnight, so the hour stays within 0 to 23. 76500 seconds gives 21, 15 and 0.
    long long s = std::llround(TimePart(v) * kDaySeconds) % 86400;
    return CDateText(TimeSerial(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60)));
}

QString dateText(double v) {
    const DateParts p = SplitDate(DatePart(v));
    return QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year);
}

bool parseSwitch(const QString& item, bool* value) {
    const QString t = item.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        *value = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        *value = false;
        return true;
    }
    return false;
}

bool parseCount(const QString& item, int* value) {
    // Nine digits at most keep the number within an int, so toInt cannot overflow; a longer number
    // is refused, and *value is then left untouched.
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d{1,9}$"));
    const QString t = item.trimmed();
    if (!whole.match(t).hasMatch()) return false;
    *value = t.toInt();
    return true;
}

// A bracketed time of day (wantDate false) or date (wantDate true).
bool parseBracketed(const QString& item, bool wantDate, double* value) {
    const QString t = item.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return false;
    const QString inner = t.mid(1, t.size() - 2);
    const bool hasDate = inner.contains(QLatin1Char('/'));
    const bool hasTime = inner.contains(QLatin1Char(':'));
    // Exactly one kind must be present: a time holds a colon and no slash, a date a slash and no
    // colon. A full date-time, or empty brackets, is refused either way.
    if (hasDate != wantDate || hasTime == wantDate) return false;
    bool ok = false;
    const double v = ParseDateText(inner, &ok);
    if (!ok) return false;
    *value = v;
    return true;
}

}  // namespace

QStringList BreakOrderLines(const BreakOrder& o) {
    const auto sw = [](bool b) { return BoolText(b); };
    const auto br = [](const QString& s) { return QLatin1Char('[') + s + QLatin1Char(']'); };
    // The order of this list is the file format: the item at index i is line i + 1, and kMarkers
    // and ParseBreakOrder count on the same places. The two empty strings at the end must stay,
    // since HeldBreakLines and takeLines assign to indexes 24 and 25.
    return {
        QStringLiteral("[SysBoot]"),
        sw(o.Sm_Boot),
        QStringLiteral("[Pgm Restart]"),
        sw(o.Sm_Restart),
        QStringLiteral("[Load NewDB]"),
        ItemText(o.Sm_NewDb),
        ItemText(o.NewDB2),
        QStringLiteral("[Break Start]"),
        br(timeText(o.Sm_BrkStart)),
        QStringLiteral("[Break End]"),
        br(timeText(o.Sm_BrkEnd)),
        sw(o.UseEndDate),
        br(dateText(o.Sm_BrkDate)),
        QStringLiteral("[BlockPty]"),
        sw(o.Sm_BlkPty),
        Str(o.Sm_BlkSongs) + QLatin1Char(' '),
        QStringLiteral("[CD]"),
        sw(o.Sm_CD),
        QStringLiteral("[Fade]"),
        sw(o.Sm_Fade),
        QStringLiteral("[Selection End]"),
        sw(o.Sm_SelEnd),
        QStringLiteral("[Set End]"),
        sw(o.Sm_SetEnd),
        QString(),
        QString(),
    };
}

bool WriteBreakOrder(const BreakOrder& order, const QString& path) {
    return WriteLines(path, BreakOrderLines(order), ItemWriter::Mode::Replace, /*atomic=*/true);
}

std::optional<BreakOrder> ParseBreakOrder(const QByteArray& bytes, QString* problem) {
    // Takes the line number counted from 1, while items counts from 0, and returns nullopt so that
    // each check can fail in one statement.
    const auto fault = [&](int line, const QString& what) {
        if (problem) *problem = QStringLiteral("line %1: %2").arg(line).arg(what);
        return std::nullopt;
    };
    ItemReader reader = ItemReader::fromBytes(bytes);
    QString items[24];
    for (int i = 0; i < 24; ++i) {
        if (!reader.read(items[i])) return fault(i + 1, QStringLiteral("missing"));
    }
    if (!reader.lineEnded()) return fault(24, QStringLiteral("not ended by a line end"));
    for (int i = 0; i < 24; ++i) {
        const QLatin1String marker(kMarkers[i]);
        // An empty marker stands for a value line, which is checked further down by its own
        // parser.
        if (marker.size() > 0 && items[i].trimmed().compare(marker, Qt::CaseInsensitive) != 0) {
            return fault(i + 1, QStringLiteral("expected %1").arg(marker));
        }
    }

    BreakOrder o;
    struct SwitchLine {
        int line;
        bool* value;
    };
    // Pairs each switch's line number, counted from 1, with the field of o it fills. A new switch
    // needs its place here and in BreakOrderLines to agree.
    const SwitchLine switches[] = {{2, &o.Sm_Boot}, {4, &o.Sm_Restart}, {12, &o.UseEndDate}, {15, &o.Sm_BlkPty},
                                   {18, &o.Sm_CD},  {20, &o.Sm_Fade},   {22, &o.Sm_SelEnd},  {24, &o.Sm_SetEnd}};
    for (const SwitchLine& s : switches) {
        if (!parseSwitch(items[s.line - 1], s.value)) return fault(s.line, QStringLiteral("not True or False"));
    }
    o.Sm_NewDb = items[5];
    o.NewDB2 = items[6];
    if (!parseBracketed(items[8], false, &o.Sm_BrkStart)) return fault(9, QStringLiteral("not a bracketed time"));
    if (!parseBracketed(items[10], false, &o.Sm_BrkEnd)) return fault(11, QStringLiteral("not a bracketed time"));
    if (!parseBracketed(items[12], true, &o.Sm_BrkDate)) return fault(13, QStringLiteral("not a bracketed date"));
    if (!parseCount(items[15], &o.Sm_BlkSongs)) return fault(16, QStringLiteral("not a whole number"));
    return o;
}

bool SameBreakOrder(const BreakOrder& a, const BreakOrder& b) {
    // Comparing the written text rather than the fields makes differences the file cannot carry
    // vanish: starts of 21:15:00.0 and 21:15:00.2 both become the same line.
    return BreakOrderLines(a).mid(0, 24) == BreakOrderLines(b).mid(0, 24);
}

QString BreakTakeBeside(const QString& orderFile) {
    // Only the file name comes from the mapped path; the folder is the order file's own, made
    // absolute.
    return QFileInfo(orderFile).absoluteDir().filePath(QFileInfo(MapPath(BreakTakePath())).fileName());
}

QString HeldBreakBeside(const QString& orderFile) {
    return QFileInfo(orderFile).absoluteDir().filePath(QFileInfo(MapPath(HeldBreakPath())).fileName());
}

namespace {
const QLatin1String kHeldStarted("Started");
}  // namespace

QStringList HeldBreakLines(const BreakOrder& order, bool started) {
    QStringList lines = BreakOrderLines(order);
    if (started) lines[24] = kHeldStarted;
    return lines;
}

bool HeldBreakStarted(const QString& path) {
    QString items[25];
    // A file too short to give 25 items counts as not started.
    return ReadItems(path, items) == 25 && items[24].trimmed().compare(kHeldStarted, Qt::CaseInsensitive) == 0;
}

namespace {
const QLatin1String kTaken("Taken"), kDropped("Dropped"), kRan("Ran");

// A moment cut to its whole second.
double wholeSecond(double v) { return LinearToDate(std::floor(DateToLinear(v) * kDaySeconds + 1e-6) / kDaySeconds); }
}  // namespace

namespace {

constexpr int kTakeLines = 26;

QStringList takeLines(const BreakTake& take) {
    QStringList lines = BreakOrderLines(take.order);
    // Dropped wins if both flags are set, so such a take reads back with restartLetGo false.
    lines[24] = take.dropped ? kDropped : take.restartLetGo ? kRan : kTaken;
    // wholeSecond adds a millionth of a second before cutting down, so a moment meant to be a
    // whole second but held slightly below it does not fall to the second before.
    lines[25] = QLatin1Char('[') + CDateText(wholeSecond(take.at)) + QLatin1Char(']');
    return lines;
}

// One record from its 26 lines; nothing when it is not whole.
std::optional<BreakTake> parseTake(const QStringList& lines) {
    QByteArray bytes;
    // Puts the line ends back so that ParseBreakOrder can check the record's first 24 lines just
    // as it checks an order file.
    for (const QString& line : lines) bytes += line.toUtf8() + "\r\n";
    std::optional<BreakOrder> order = ParseBreakOrder(bytes);
    if (!order) return std::nullopt;
    // The bytes are read a second time because ParseBreakOrder hands back only the order, not the
    // outcome and moment in the last two lines.
    ItemReader reader = ItemReader::fromBytes(bytes);
    QString items[kTakeLines];
    for (QString& item : items)
        if (!reader.read(item)) return std::nullopt;
    BreakTake take;
    take.order = *order;
    const QString outcome = items[24].trimmed();
    if (outcome.compare(kDropped, Qt::CaseInsensitive) == 0) take.dropped = true;
    else if (outcome.compare(kRan, Qt::CaseInsensitive) == 0) take.restartLetGo = true;
    else if (outcome.compare(kTaken, Qt::CaseInsensitive) != 0) return std::nullopt;
    const QString moment = items[25].trimmed();
    if (moment.size() < 2 || !moment.startsWith(QLatin1Char('[')) || !moment.endsWith(QLatin1Char(']')))
        return std::nullopt;
    const QString inner = moment.mid(1, moment.size() - 2);
    bool ok = false;
    take.at = ParseDateText(inner, &ok);
    if (!ok || !inner.contains(QLatin1Char('/')) || !inner.contains(QLatin1Char(':'))) return std::nullopt;
    return take;
}

}  // namespace

bool WriteBreakTake(const BreakTake& take, const QString& path) {
    QStringList lines = takeLines(take);
    // The old records must be read before WriteLines replaces the file. With the new record
    // already in lines, at most seven earlier ones follow, 8 x 26 = 208 lines in all. Records
    // behind one that is not whole are not read, so this write loses them.
    for (const BreakTake& earlier : ReadBreakTakes(path)) {
        if (lines.size() >= kTakeLines * kBreakTakesKept) break;
        lines += takeLines(earlier);
    }
    return WriteLines(path, lines, ItemWriter::Mode::Replace, /*atomic=*/true);
}

std::vector<BreakTake> ReadBreakTakes(const QString& path) {
    std::vector<BreakTake> takes;
    const QString native = MapPath(path);
    if (!QFileInfo(native).isFile()) return takes;
    bool ok = false;
    const QStringList lines = ReadLines(native, &ok);
    if (!ok) return takes;
    // Records have no separator and are found by counting 26 lines each; a shorter rest at the end
    // is ignored. 60 lines hold two records and 8 lines left over.
    for (qsizetype at = 0; at + kTakeLines <= lines.size(); at += kTakeLines) {
        std::optional<BreakTake> take = parseTake(lines.mid(at, kTakeLines));
        if (!take) break;
        takes.push_back(*take);
    }
    return takes;
}

std::optional<BreakTake> ReadBreakTake(const QString& path) {
    const std::vector<BreakTake> takes = ReadBreakTakes(path);
    if (takes.empty()) return std::nullopt;
    return takes.front();
}

BreakOrderRead ReadBreakOrder(const QString& path) {
    BreakOrderRead r;
    QFile f(MapPath(path));
    if (!f.exists()) return r;
    // Set before opening, so that from here each early return reports a file that is there but
    // cannot be used. Missing remains only for a file that does not exist.
    r.status = BreakOrderStatus::NotReady;
    if (!f.open(QIODevice::ReadOnly)) {
        r.problem = QStringLiteral("cannot be opened");
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.problem = QStringLiteral("cannot be read");
        return r;
    }
    if (std::optional<BreakOrder> o = ParseBreakOrder(bytes, &r.problem)) {
        r.status = BreakOrderStatus::Ready;
        r.order = *o;
    }
    return r;
}

bool RemoveBreakOrder(const QString& path) {
    const QString native = MapPath(path);
    // The result of remove is ignored, because what counts is whether the file still exists.
    QFile::remove(native);
    return !QFile::exists(native);
}

BreakWindow BreakTimes(const BreakOrder& o, double takenAt) {
    const double startTime = TimePart(o.Sm_BrkStart);
    const double endTime = TimePart(o.Sm_BrkEnd);
    const double dateLine = std::floor(DateToLinear(DatePart(o.Sm_BrkDate)));

    double start;
    if (!o.UseEndDate) {
        start = dateLine + startTime;
    } else {
        // The start is put on the day of the limit, 40 minutes after the take, and moved back a
        // day if it lies beyond. For a 21:15 start, an order taken at 20:50 has its limit at 21:30
        // and starts that day; taken at 20:00 the limit is 20:40, so the start is 21:15 the day
        // before. Using the limit's day also covers midnight: taken at 23:50, a 00:10 start falls
        // on the next day.
        const double limit = DateToLinear(takenAt) + kOrderLead;
        start = std::floor(limit) + startTime;
        if (start > limit) start -= 1.0;
    }

    double end = dateLine + endTime;
    // A date line before the start's day is replaced by that day, and one more day is added if the
    // end time still comes first. With a start on the 5th at 10:00 and a date line of the 3rd, an
    // end of 12:00 falls on the 5th, an end of 09:00 on the 6th.
    if (end < start) {
        end = std::floor(start) + endTime;
        if (end < start) end += 1.0;
    }
    return {LinearToDate(start), LinearToDate(end)};
}

namespace {
// Moments compared in whole milliseconds, so that a clock standing exactly
// on a start or end compares the same however the two values were reached.
long long ms(double v) { return std::llround(DateToLinear(v) * kDaySeconds * 1000.0); }
}  // namespace

// Strictly later: a clock standing exactly on the start does not begin the break yet.
bool BreakStartDue(const BreakWindow& w, double now) { return ms(now) > ms(w.start); }

// For an end of 10:00:00.000 this first holds at 10:00:01.001, while BreakEndReached holds from
// 10:00:00.000 on.
bool BreakEndDue(const BreakWindow& w, double now) { return ms(now) > ms(w.end) + 1000; }

bool BreakEndReached(const BreakWindow& w, double now) { return ms(now) >= ms(w.end); }

}  // namespace snv
