#pragma once
// One song table row as the selection engine sees it: the fields of
// `Recordings1` by ordinal, plus the small readers that give each field the
// meaning the engine's rules need (null stays "unknown").

#include "platform/value.h"
#include "player/library/song_table.h"

#include <QString>
#include <optional>
#include <vector>

namespace snv::selection {

struct SongRow {
    std::vector<Value> f = std::vector<Value>(song::Count);

    const Value& operator[](int ordinal) const { return f.at(static_cast<size_t>(ordinal)); }
    Value& operator[](int ordinal) { return f.at(static_cast<size_t>(ordinal)); }
};

// A field change the engine writes back into the row.
struct FieldEdit {
    int ordinal;
    Value value;
};

// The number a field holds; nullopt for null or for text that is not a number
// (a comparison with it cannot be evaluated).
std::optional<double> numOf(const Value& v);
// A yes/no field: nullopt for null or unreadable text.
std::optional<bool> flagOf(const Value& v);
// Text of a field; null gives "".
QString textOf(const Value& v);

// A special record (timed promo, snippet, chart intro): Source holds a
// non-empty value. Null and "" both mean a normal song.
bool isSpecial(const SongRow& row);

// Date-time values compared at the clock's resolution: whole seconds.
long long toSeconds(double days);

// Three-valued logic over comparisons that may be unknown.
inline std::optional<bool> triAnd(std::optional<bool> a, std::optional<bool> b) {
    if ((a && !*a) || (b && !*b)) return false;
    if (!a || !b) return std::nullopt;
    return true;
}
inline std::optional<bool> triOr(std::optional<bool> a, std::optional<bool> b) {
    if ((a && *a) || (b && *b)) return true;
    if (!a || !b) return std::nullopt;
    return false;
}
// a < b, a > b, a >= b, a == b over numbers that may be unknown.
std::optional<bool> less(std::optional<double> a, std::optional<double> b);
std::optional<bool> greater(std::optional<double> a, std::optional<double> b);
std::optional<bool> atLeast(std::optional<double> a, std::optional<double> b);
std::optional<bool> equal(std::optional<double> a, std::optional<double> b);

}  // namespace snv::selection
