#pragma once
// Date-time values: days since 30 Dec 1899 00:00 as a double, local time.
// The whole part counts days, the fraction is the time of day (0.5 = noon),
// so 30 minutes is 1/48.
//
// Values before 30 Dec 1899 follow the classic convention of this value
// type: the whole part (rounded toward zero) is the day, and the fraction,
// whatever the sign of the value, is the positive time of that day. So -1.25
// is 29 Dec 1899 06:00, not 28 Dec 18:00, and the values -0.25 and 0.25 are
// the same instant. Plain addition of a duration to such a value is therefore
// wrong; the DateAdd functions below go through a linear time scale and get
// it right for every value.
//
// When a value is broken into its parts (Year .. Second, the text form), it
// is first rounded to the nearest second, so 23:59:59.6 on 31 Jan counts as
// 00:00:00 on 1 Feb.

#include <QString>

namespace snv {

constexpr double kDaySeconds = 86400.0;
constexpr double kOneSecond = 1.0 / kDaySeconds;
constexpr double kOneMinute = 1.0 / 1440.0;
constexpr double kOneHour = 1.0 / 24.0;

// Now, today at midnight, and the time of day, from the program's clock.
// Now() is not rounded to the second.
double Now();
double Date();
double Time();

// A date from its parts. Months and days out of range roll over into the
// neighbouring months and years (month 13 is January of the next year, day 0
// the last day of the previous month).
double DateSerial(int year, int month, int day);
// A duration from hours, minutes and seconds: (h*3600 + m*60 + s) / 86400.
// Parts may exceed their usual range (25 hours is one day and one hour); a
// negative total gives a negative duration, meant to be added to a value of
// 30 Dec 1899 or later.
double TimeSerial(int hours, int minutes, int seconds);

// The parts of a value, rounded to the nearest second.
struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0;
};
DateParts SplitDate(double v);
int Year(double v);
int Month(double v);
int Day(double v);
int Hour(double v);
int Minute(double v);
int Second(double v);
// Day of the week, Sunday = 1 .. Saturday = 7.
int Weekday(double v);

// The day (value of its midnight) and the time-of-day fraction of a value,
// without rounding. For values from 30 Dec 1899 on, DatePart + TimePart is
// the value; TimePart always lies in [0, 1), so TimePart(23:30 + 1 h) is
// 00:30.
double DatePart(double v);
double TimePart(double v);
// The value of a day (a whole number) at a time of day in [0, 1), in the
// classic convention.
double MakeDateTime(double day, double timeOfDay);

// A continuous time scale in days on which every value, also before 1899,
// can be added to and compared; and back.
double DateToLinear(double v);
double LinearToDate(double linear);

double DateAddDays(double v, double days);
double DateAddHours(double v, double hours);
double DateAddMinutes(double v, double minutes);
double DateAddSeconds(double v, double seconds);
// Same day of the month and time of day, n months on (or back); a day past
// the end of the target month becomes its last day (31 Jan + 1 month is
// 28 or 29 Feb).
double DateAddMonths(double v, int months);

// The default text form of a value, used wherever a date or time is shown or
// written: "m/d/yyyy h:mm:ss AM" (US style, 12-hour clock). A value without a
// time of day prints only the date ("6/15/2024"); a value on day 0 prints only
// the time ("2:30:00 PM"); the value 0 prints "12:00:00 AM".
QString CDateText(double v);
// Reads the default text form back: a date "m/d/yyyy", a time "h:mm[:ss] AM"
// or "h:mm[:ss] PM" (any case) or a 24-hour time "h:mm[:ss]", or a date
// followed by either time. A year of one or two digits falls into a window:
// 00-29 is 2000-2029, 30-99 is 1930-1999 ("12/24/26" is 24 Dec 2026); three or
// four digits are the year as written. Blanks around the text are ignored. On a text of
// another form, or with a part out of range, returns 0 and sets *ok false.
double ParseDateText(const QString& s, bool* ok = nullptr);

// Clock texts. ClockHMS: a number of seconds, rounded to the nearest
// second, as "h:mm:ss" (hours without a leading zero and not wrapped at 24;
// a negative number gets a minus sign). ClockHM and ClockHHMMSS: the time of
// day of a date-time value (or a duration below one day) as "hh:mm" and
// "hh:mm:ss" on the 24-hour clock.
QString ClockHMS(double seconds);
QString ClockHM(double dateTime);
QString ClockHHMMSS(double dateTime);

}  // namespace snv
