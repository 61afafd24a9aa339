/*
 * Reads stored field values as optional numbers, flags or text and compares them so that an
 * unreadable operand gives an unknown result, not false. Callers nest the two, as in
 * equal(numOf(field), position).
 */
#include "player/selection/song_row.h"

#include <cmath>

namespace snv::selection {

std::optional<double> numOf(const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: return std::nullopt;
    case Value::Kind::Text: {
        bool ok = false;
        // Parsed in the C locale: "2.5" is read, while "2,5" and blank text give nullopt.
        const double d = v.toText().trimmed().toDouble(&ok);
        if (!ok) return std::nullopt;
        return d;
    }
    default: return v.toDouble();
    }
}

std::optional<bool> flagOf(const Value& v) {
    if (v.kind() == Value::Kind::Text) {
        const QString t = v.toText().trimmed();
        if (t.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) return true;
        if (t.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) return false;
    }
    // Numeric text also lands here: "-1" gives true, "0" false, "yes" unknown.
    const auto n = numOf(v);
    if (!n) return std::nullopt;
    return *n != 0;
}

QString textOf(const Value& v) { return v.isNull() ? QString() : v.toText(); }

bool isSpecial(const SongRow& row) {
    const Value& src = row[song::Source];
    return !src.isNull() && !src.toText().isEmpty();
}

// Rounds because 30 s held as a fraction of a day may multiply back to just under 30, which
// truncation would turn into 29.
long long toSeconds(double days) { return std::llround(days * 86400.0); }

std::optional<bool> less(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return *a < *b;
}
std::optional<bool> greater(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return *a > *b;
}
std::optional<bool> atLeast(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    return *a >= *b;
}
std::optional<bool> equal(std::optional<double> a, std::optional<double> b) {
    if (!a || !b) return std::nullopt;
    // Exact, without tolerance: 3.5 does not match 4.
    return *a == *b;
}

}  // namespace snv::selection
