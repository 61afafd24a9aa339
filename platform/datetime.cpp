/*
 * Converts date-time values, doubles that count days, to and from calendar parts and text, and
 * does arithmetic on them. Arithmetic passes through a linear scale: DateToLinear unfolds a value
 * from before day 0, the sum is made there, and LinearToDate folds it back. Splitting goes the
 * same way, then rounds to whole seconds before civilFromDays finds the date, so a carry reaches
 * the day, month and year. Text output builds on that split, while parsing checks the parts and
 * joins them with DateSerial, TimeSerial and MakeDateTime. Apart from the clock read by Now, Date
 * and Time, no state is shared.
 */
#include "platform/datetime.h"

#include "platform/clock.h"

#include <QRegularExpression>

#include <cmath>

namespace snv {

namespace {

// 1 Jan 1970 is day 25569 of the date-time scale.
constexpr long long kUnixEpochDays = 25569;

// Division rounded down, where C++ rounds toward zero. Days and months before the origin need
// this: floorDiv(-1, 86400) is -1, which leaves a remainder of 86399 rather than -1.
long long floorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days since 1 Jan 1970 of a proleptic Gregorian date.
long long daysFromCivil(long long y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end, where it shifts no later month.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    // Days before the month in a year that starts in March. For 1 Mar 1970 doy is 0, doe is 135139
    // and era is 4, which gives day 59.
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, with z in days since 1 Jan 1970.
void civilFromDays(long long z, int& year, int& month, int& day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this is
    // (146096 - 100 + 4 - 1) / 365 = 399, not a year 400 that the era does not have.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = yoe + era * 400;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

// The month must be 1 to 12, as it indexes the table unchecked.
int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

// Whole seconds on the linear scale, rounded to the nearest second.
long long linearSeconds(double v) { return static_cast<long long>(std::floor(DateToLinear(v) * kDaySeconds + 0.5)); }

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

double Now() { return clock().now(); }
double Date() { return std::floor(clock().now()); }
// Reads the clock once, so the whole part and the fraction belong to the same instant even around
// midnight.
double Time() {
    const double n = clock().now();
    return n - std::floor(n);
}

// Only the month is normalised into the year; the day is added as an offset from the 1st, which
// lets it run past either end of the month. Month 14 gives m0 = 13, so one year is carried and m0
// = 1, February. Month 0 becomes December of the year before.
double DateSerial(int year, int month, int day) {
    long long y = year;
    long long m0 = static_cast<long long>(month) - 1;
    y += floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    const long long days = daysFromCivil(y, static_cast<int>(m0 + 1), 1) + kUnixEpochDays +
                           (static_cast<long long>(day) - 1);
    return static_cast<double>(days);
}

double TimeSerial(int hours, int minutes, int seconds) {
    // Widened before multiplying, so large hour or minute counts do not overflow int.
    const long long total = static_cast<long long>(hours) * 3600 + static_cast<long long>(minutes) * 60 + seconds;
    return static_cast<double>(total) / kDaySeconds;
}

// Rounding comes before the split, so parts never show 60 seconds. For -1.25 the linear value is
// -0.75, or -64800 seconds: day -1 and 21600 seconds into it, 06:00.
DateParts SplitDate(double v) {
    const long long s = linearSeconds(v);
    const long long day = floorDiv(s, 86400);
    const long long sod = s - day * 86400;
    DateParts p;
    civilFromDays(day - kUnixEpochDays, p.year, p.month, p.day);
    p.hour = static_cast<int>(sod / 3600);
    p.minute = static_cast<int>(sod / 60 % 60);
    p.second = static_cast<int>(sod % 60);
    return p;
}

int Year(double v) { return SplitDate(v).year; }
int Month(double v) { return SplitDate(v).month; }
int Day(double v) { return SplitDate(v).day; }
int Hour(double v) { return SplitDate(v).hour; }
int Minute(double v) { return SplitDate(v).minute; }
int Second(double v) { return SplitDate(v).second; }

int Weekday(double v) {
    // Day 0, 30 Dec 1899, was a Saturday.
    const long long day = floorDiv(linearSeconds(v), 86400);
    // The second modulo keeps the result in 0 to 6 for days far below zero: day -8 gives -2, then
    // 5, a Friday.
    const long long w = ((day + 6) % 7 + 7) % 7;
    return static_cast<int>(w) + 1;
}

double DatePart(double v) { return std::trunc(v) + 0.0; }  // + 0.0 turns -0 into 0

double TimePart(double v) { return std::fabs(v - std::trunc(v)); }

// On a negative day the time is subtracted, because the fraction counts away from zero: day -1 at
// 0.25 is -1.25.
double MakeDateTime(double day, double timeOfDay) { return day >= 0 ? day + timeOfDay : day - timeOfDay; }

double DateToLinear(double v) {
    if (v >= 0) return v;
    const double day = std::trunc(v);
    return day + std::fabs(v - day);
}

// Floor finds the day that has begun, leaving a time in [0, 1): -0.75 splits into day -1 and 0.25,
// which is stored as -1.25.
double LinearToDate(double linear) {
    if (linear >= 0) return linear;
    const double day = std::floor(linear);
    return MakeDateTime(day, linear - day);
}

double DateAddDays(double v, double days) { return LinearToDate(DateToLinear(v) + days); }
double DateAddHours(double v, double hours) { return DateAddDays(v, hours / 24.0); }
double DateAddMinutes(double v, double minutes) { return DateAddDays(v, minutes / 1440.0); }
double DateAddSeconds(double v, double seconds) { return DateAddDays(v, seconds / kDaySeconds); }

// The time of day is carried over unrounded. For 31 Jan 2024 plus one month, m0 is 1 and the day
// is min(31, 29) = 29. Going back a month from January makes m0 -1, which floorDiv turns into
// December of the year before.
double DateAddMonths(double v, int months) {
    const double linear = DateToLinear(v);
    const double day = std::floor(linear);
    const double time = linear - day;
    int y = 0, m = 0, d = 0;
    civilFromDays(static_cast<long long>(day) - kUnixEpochDays, y, m, d);
    long long m0 = static_cast<long long>(m) - 1 + months;
    const long long ny = y + floorDiv(m0, 12);
    m0 -= floorDiv(m0, 12) * 12;
    const int nm = static_cast<int>(m0 + 1);
    const int nd = std::min(d, daysInMonth(static_cast<int>(ny), nm));
    const double newDay = static_cast<double>(daysFromCivil(ny, nm, nd) + kUnixEpochDays);
    return LinearToDate(newDay + time);
}

QString CDateText(double v) {
    const long long s = linearSeconds(v);
    const long long day = floorDiv(s, 86400);
    const long long sod = s - day * 86400;
    const DateParts p = SplitDate(v);
    const QString date = QStringLiteral("%1/%2/%3").arg(p.month).arg(p.day).arg(p.year);
    const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
    const QString time = QStringLiteral("%1:%2:%3 %4")
                             .arg(h12)
                             .arg(two(p.minute), two(p.second),
                                  p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
    // Tested before the midnight case, so that value 0 prints as a time and not as a date. Both
    // tests use the rounded seconds, so a value just short of midnight prints as the next date
    // alone.
    if (day == 0) return time;
    if (sod == 0) return date;
    return date + QLatin1Char(' ') + time;
}

double ParseDateText(const QString& s, bool* ok) {
    // Both halves are optional, so blank text matches too and is turned away below. The lookbehind
    // stops a time from starting inside a run of digits, as in "1/2/202410:30".
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,2})/(\\d{1,2})/(\\d{1,4}))?"
                       "(?:\\s*(?<!\\d)(\\d{1,2}):(\\d{2})(?::(\\d{2}))?(?:\\s*([AaPp][Mm]))?)?\\s*$"));
    // Set first, so each early return below reports failure.
    if (ok) *ok = false;
    const QRegularExpressionMatch m = re.match(s);
    if (!m.hasMatch()) return 0;
    const bool hasDate = m.capturedLength(1) > 0;
    const bool hasTime = m.capturedLength(4) > 0;
    if (!hasDate && !hasTime) return 0;
    // A date and a time need a blank between them.
    if (hasDate && hasTime && m.capturedStart(4) == m.capturedEnd(3)) return 0;

    double day = 0;
    if (hasDate) {
        const int month = m.captured(1).toInt();
        const int dd = m.captured(2).toInt();
        int year = m.captured(3).toInt();
        // A year typed with one or two digits is taken into a window: 00-29 is
        // 2000-2029, 30-99 is 1930-1999.
        if (m.capturedLength(3) <= 2) year += year < 30 ? 2000 : 1900;
        // The month is checked before daysInMonth uses it as an index.
        if (year < 1 || month < 1 || month > 12 || dd < 1 || dd > daysInMonth(year, month)) return 0;
        day = DateSerial(year, month, dd);
    }
    double time = 0;
    if (hasTime) {
        int hour = m.captured(4).toInt();
        const int minute = m.captured(5).toInt();
        const int second = m.capturedLength(6) > 0 ? m.captured(6).toInt() : 0;
        if (minute > 59 || second > 59) return 0;
        if (m.capturedLength(7) > 0) {
            if (hour < 1 || hour > 12) return 0;
            const bool pm = m.captured(7).startsWith(QLatin1Char('P'), Qt::CaseInsensitive);
            // Hour 12 counts as 0 before the PM offset: 12 AM is 0 and 12 PM is 12.
            hour = hour % 12 + (pm ? 12 : 0);
        } else if (hour > 23) {
            return 0;
        }
        time = TimeSerial(hour, minute, second);
    }
    if (ok) *ok = true;
    return MakeDateTime(day, time);
}

QString ClockHMS(double seconds) {
    // Rounds the magnitude and adds the sign afterwards, so -1.5 gives "-0:00:02" while -0.4
    // rounds to zero and gets no minus.
    const long long s = static_cast<long long>(std::floor(std::fabs(seconds) + 0.5));
    const QString sign = (seconds < 0 && s > 0) ? QStringLiteral("-") : QString();
    return sign + QStringLiteral("%1:%2:%3")
                      .arg(s / 3600)
                      .arg(two(static_cast<int>(s / 60 % 60)), two(static_cast<int>(s % 60)));
}

// Seconds are dropped after the rounding to a whole second: 10:30:59 shows as 10:30, but
// 10:30:59.6 as 10:31.
QString ClockHM(double dateTime) {
    const DateParts p = SplitDate(dateTime);
    return two(p.hour) + QLatin1Char(':') + two(p.minute);
}

QString ClockHHMMSS(double dateTime) {
    const DateParts p = SplitDate(dateTime);
    return two(p.hour) + QLatin1Char(':') + two(p.minute) + QLatin1Char(':') + two(p.second);
}

}  // namespace snv
