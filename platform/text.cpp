/*
 * Reads numbers and booleans from text, writes numbers as text, and cuts and searches strings by
 * 1-based positions. Reading goes through one scanner that copies the numeric start of the text
 * into a plain ASCII string and lets from_chars convert it, so the system locale plays no part.
 * Writing goes through one formatter, to which Str adds the leading blank. Out-of-range input is
 * clamped or gives an empty or zero result rather than an exception.
 */
#include "platform/text.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace snv {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
// ASCII digits only, which keeps the casts to char in the scanner lossless.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Reads the number at the start of s. *digits tells whether any digit was
// found (a text such as "-" or "abc" holds no number).
double leadingNumber(const QString& s, bool* digits) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n && isBlank(s[i])) ++i;
    std::string text;
    if (i < n && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-'))) {
        // A plus sign is skipped but not copied, because from_chars rejects it.
        if (s[i] == QLatin1Char('-')) text += '-';
        ++i;
    }
    bool any = false;
    while (i < n && isDigit(s[i])) {
        text += static_cast<char>(s[i].unicode());
        ++i;
        any = true;
    }
    if (i < n && s[i] == QLatin1Char('.')) {
        std::string frac = ".";
        ++i;
        while (i < n && isDigit(s[i])) {
            frac += static_cast<char>(s[i].unicode());
            ++i;
            any = true;
        }
        text += frac;
    }
    *digits = any;
    if (!any) return 0.0;
    if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
        // The exponent is scanned with its own index and buffer, so an incomplete one can be
        // dropped whole.
        qsizetype j = i + 1;
        std::string exp = "e";
        if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) {
            exp += static_cast<char>(s[j].unicode());
            ++j;
        }
        bool expDigits = false;
        while (j < n && isDigit(s[j])) {
            exp += static_cast<char>(s[j].unicode());
            ++j;
            expDigits = true;
        }
        if (expDigits) text += exp;  // "5e" or "5e+" is just 5
    }
    // from_chars does not accept a leading '.', so give it a zero.
    std::string parse;
    // The sign is set apart so that the zero goes between it and the point: "-.5e3x" is collected
    // as "-.5e3", parsed as "-0.5e3" and gives -500.
    const bool negative = !text.empty() && text[0] == '-';
    std::string body = negative ? text.substr(1) : text;
    if (!body.empty() && body[0] == '.') body.insert(body.begin(), '0');
    parse = (negative ? "-" : "") + body;
    double v = 0.0;
    const auto res = std::from_chars(parse.data(), parse.data() + parse.size(), v);
    if (res.ec == std::errc::result_out_of_range) {
        // Either too large (clamp) or too small (underflow to zero).
        const auto epos = body.find('e');
        // An exponent is copied only with digits, so a character always follows the 'e'. "1e400"
        // has no minus there and is clamped; "1e-400" has one and becomes zero.
        const bool hugeMagnitude = epos == std::string::npos || body[epos + 1] != '-';
        if (!hugeMagnitude) return negative ? -0.0 : 0.0;
        const double big = std::numeric_limits<double>::max();
        return negative ? -big : big;
    }
    return v;
}

QString plainDouble(double v) {
    if (std::isnan(v)) return QStringLiteral("NaN");
    if (std::isinf(v)) return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    if (v == 0.0) return QStringLiteral("0");  // also -0
    // Below this bound a whole double fits a long long exactly, so the cast loses nothing.
    if (std::trunc(v) == v && std::fabs(v) < 1e15) {
        return QString::number(static_cast<long long>(v));
    }
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

}  // namespace

QString NumText(double v) { return plainDouble(v); }
QString NumText(long long v) { return QString::number(v); }

QString Str(double v) {
    const QString t = plainDouble(v);
    return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char(' ') + t;
}

QString Str(long long v) { return v < 0 ? QString::number(v) : QLatin1Char(' ') + QString::number(v); }

double Val(const QString& s) {
    bool digits = false;
    // The flag is dropped: "abc" and "0" both give 0 here, and only ParseBool tells them apart.
    return leadingNumber(s, &digits);
}

long long CLng(double v) {
    if (std::isnan(v)) return 0;
    // nearbyint uses the default rounding mode: to nearest, halves to even.
    const double r = std::nearbyint(v);
    // 2^63 is one more than the largest long long, which no double can hold exactly, hence >=
    // above. -2^63 is itself a valid long long, so the lower test is strict.
    constexpr double two63 = 9223372036854775808.0;
    if (r >= two63) return std::numeric_limits<long long>::max();
    if (r < -two63) return std::numeric_limits<long long>::min();
    return static_cast<long long>(r);
}

int CInt(double v) {
    // Rounding comes before clamping, and infinities arrive here already clamped to the long long
    // range.
    const long long r = CLng(v);
    if (r < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    if (r > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

QString Left(const QString& s, int n) {
    if (n <= 0) return QString();
    return s.left(n);
}

QString Mid(const QString& s, int start, int len) {
    // Moving the start does not shorten the length: Mid("abc", -2, 2) gives "ab".
    if (start < 1) start = 1;
    if (start > s.size()) return QString();
    if (len < 0) return s.mid(start - 1);
    return s.mid(start - 1, len);
}

QString Right(const QString& s, int n) {
    if (n <= 0) return QString();
    return s.right(n);
}

int InStr(int start, const QString& s, const QString& sub, bool ignoreCase) {
    if (start < 1) start = 1;
    // Tested before the empty sub, so an empty s gives 0 even when sub is empty too.
    if (s.isEmpty() || start > s.size()) return 0;
    if (sub.isEmpty()) return start;
    // InStr(3, "abcabc", "b") searches from index 2, finds index 4 and returns 5.
    const qsizetype pos = s.indexOf(sub, start - 1, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return pos < 0 ? 0 : static_cast<int>(pos + 1);
}

QString UCase(const QString& s) { return s.toUpper(); }
QString LCase(const QString& s) { return s.toLower(); }

QString LTrim(const QString& s) {
    // Only spaces are removed; a tab stops the trimming, although the number reader skips tabs.
    qsizetype i = 0;
    while (i < s.size() && s[i] == QLatin1Char(' ')) ++i;
    return s.mid(i);
}

QString RTrim(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == QLatin1Char(' ')) --n;
    return s.left(n);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString BoolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// trimmed() removes tabs and line ends as well as spaces, unlike Trim.
bool IsTrueWord(const QString& s) { return s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0; }

bool ParseBool(const QString& s, bool* ok) {
    const QString t = s.trimmed();
    if (ok) *ok = true;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool digits = false;
    const double v = leadingNumber(t, &digits);
    // Only the start has to be a number: "12abc" is true, "0 off" is false with *ok true, and
    // "yes" is false with *ok false.
    if (digits) return v != 0.0;
    if (ok) *ok = false;
    return false;
}

}  // namespace snv
