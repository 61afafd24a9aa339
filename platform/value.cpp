/*
 * Converts, compares and combines nullable values of mixed kind. The kind tag tells which member
 * holds the content: i_ for whole numbers and yes/no, d_ for real numbers and dates, s_ for text.
 * The conversions switch on that tag, and the comparison and arithmetic functions build on them.
 * Those test for null first, then for the pairs of kinds with a rule of their own, and fall back
 * to doubles, so the order of the tests decides the kind of the result.
 */
#include "platform/value.h"

#include <cmath>

#include "platform/datetime.h"
#include "platform/text.h"

namespace snv {

namespace {

// A yes/no value counts as -1 (yes) or 0 (no) in arithmetic and comparisons,
// as the database's yes/no fields do.
long long boolNumber(long long i) { return i ? -1 : 0; }

// Yes is kept as 1 in i_ but leaves here as -1.0. Null gives 0.0, the same as a real zero, so a
// caller that must tell them apart tests for null first.
double numberOf(Value::Kind k, long long i, double d, const QString& s) {
    switch (k) {
    case Value::Kind::Int: return static_cast<double>(i);
    case Value::Kind::Bool: return static_cast<double>(boolNumber(i));
    case Value::Kind::Double:
    case Value::Kind::Date: return d;
    case Value::Kind::Text: return Val(s);
    case Value::Kind::Null: break;
    }
    return 0.0;
}

// Yes/no counts as whole and takes part through toInt, so yes plus 5 is -1 + 5 = 4 and stays an
// Int.
bool isWhole(const Value& v) { return v.kind() == Value::Kind::Int || v.kind() == Value::Kind::Bool; }

int sign(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

}  // namespace

long long Value::toInt() const {
    switch (kind_) {
    case Kind::Int: return i_;
    case Kind::Bool: return boolNumber(i_);
    case Kind::Double:
    case Kind::Date: return CLng(d_);
    case Kind::Text: return CLng(Val(s_));
    case Kind::Null: break;
    }
    return 0;
}

double Value::toDouble() const { return numberOf(kind_, i_, d_, s_); }

QString Value::toText() const {
    switch (kind_) {
    case Kind::Int: return NumText(i_);
    case Kind::Double: return NumText(d_);
    case Kind::Date: return CDateText(d_);
    case Kind::Bool: return BoolText(i_ != 0);
    case Kind::Text: return s_;
    case Kind::Null: break;
    }
    return QString();
}

bool Value::toBool() const {
    switch (kind_) {
    case Kind::Int:
    case Kind::Bool: return i_ != 0;
    case Kind::Double:
    case Kind::Date: return d_ != 0.0;
    case Kind::Text: return ParseBool(s_);
    case Kind::Null: break;
    }
    return false;
}

std::optional<double> numberFromText(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> boolFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers are tried only after the words: "-1" is yes, "0.0" is no, and "maybe" gives nothing.
    if (auto d = numberFromText(t)) return *d != 0;
    return std::nullopt;
}

// Text goes through boolFromText rather than toBool, so the wider set of words counts here; the
// other kinds use toBool as it is.
bool isYes(const Value& v) {
    if (v.kind() == Value::Kind::Text) return boolFromText(v.toText()).value_or(false);
    return v.toBool();
}

// Stricter than equals: Int 1 and Double 1.0 are equal there but not the same here, and "Rock"
// differs from "rock". Two nulls are the same here, while equals calls them unknown.
bool Value::same(const Value& o) const {
    if (kind_ != o.kind_) return false;
    switch (kind_) {
    case Kind::Null: return true;
    case Kind::Int:
    case Kind::Bool: return i_ == o.i_;
    case Kind::Double:
    case Kind::Date: return d_ == o.d_;
    case Kind::Text: return s_ == o.s_;
    }
    return false;
}

std::optional<int> compare(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    if (a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text) {
        const int c = QString::compare(a.toText(), b.toText(), Qt::CaseInsensitive);
        return sign(c);
    }
    // Whole numbers are compared as integers because a double cannot tell neighbours apart beyond
    // 2^53. As yes is -1, it sorts below no.
    if (isWhole(a) && isWhole(b)) {
        const long long x = a.toInt(), y = b.toInt();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return sign(a.toDouble() - b.toDouble());
}

std::optional<bool> equals(const Value& a, const Value& b) {
    const std::optional<int> c = compare(a, b);
    if (!c) return std::nullopt;
    return *c == 0;
}

namespace {

// Whole-number sum or difference when it fits, else a real one.
Value wholeOrReal(long long x, long long y, bool subtract) {
    long long r = 0;
    // The builtin reports overflow instead of running into undefined signed arithmetic; the sum is
    // then made again in doubles, which gives up exact digits for the right size.
    const bool overflow = subtract ? __builtin_sub_overflow(x, y, &r) : __builtin_add_overflow(x, y, &r);
    if (!overflow) return Value(r);
    return Value(subtract ? static_cast<double>(x) - static_cast<double>(y)
                          : static_cast<double>(x) + static_cast<double>(y));
}

}  // namespace

Value add(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return Value::null();
    if (a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text) return Value(a.toText() + b.toText());
    // Must come before the whole-number test and the real sum, or the result would lose its Date
    // kind. It holds with the date on either side.
    if (a.kind() == Value::Kind::Date || b.kind() == Value::Kind::Date) return Value::date(a.toDouble() + b.toDouble());
    if (isWhole(a) && isWhole(b)) return wholeOrReal(a.toInt(), b.toInt(), false);
    return Value(a.toDouble() + b.toDouble());
}

Value sub(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return Value::null();
    // A date less a date is a number of days; a date less a number a date.
    if (a.kind() == Value::Kind::Date && b.kind() == Value::Kind::Date) return Value(a.toDouble() - b.toDouble());
    // Only a date on the left gives a date; a number less a date falls through to a plain real
    // number.
    if (a.kind() == Value::Kind::Date) return Value::date(a.toDouble() - b.toDouble());
    if (isWhole(a) && isWhole(b)) return wholeOrReal(a.toInt(), b.toInt(), true);
    return Value(a.toDouble() - b.toDouble());
}

Value concat(const Value& a, const Value& b) {
    if (a.isNull() || b.isNull()) return Value::null();
    return Value(a.toText() + b.toText());
}

}  // namespace snv
