#include "player/selection/selection_seams.h"

#include "platform/text.h"

namespace snv::selection {

RowRange rowsWithLeft(StageRows& rows, int ordinal, const QString& left, int chars) {
    if (const auto found = rows.rangeWithLeft(ordinal, left, chars)) return *found;
    const RowRange all{0, rows.count()};
    // The first row that does not sort before `left`: every row that begins
    // with it sorts there or later.
    int lo = all.first, hi = all.end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::optional<bool> before = rows.sortsBefore(mid, ordinal, left);
        if (!before) return all;
        if (*before) lo = mid + 1;
        else hi = mid;
    }
    const int first = lo;
    // From there the rows whose first characters are `left` in any case come
    // first (those with it in exactly this case among them); the range ends
    // at the first row that does not. A row that cannot be read counts as
    // one that does, so the range only grows.
    hi = all.end;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const std::optional<SongRow> row = rows.readAt(mid);
        const Value v = row ? (*row)[ordinal] : Value();
        if (!row || (!v.isNull() && Left(v.toText(), chars).compare(left, Qt::CaseInsensitive) == 0)) lo = mid + 1;
        else hi = mid;
    }
    return {first, lo};
}

QString MemorySelectionDisplay::statusPanel(int panel) { return panel >= 0 && panel < 9 ? panels[panel] : QString(); }

void MemorySelectionDisplay::setStatusPanel(int panel, const QString& text) {
    if (panel >= 0 && panel < 9) panels[panel] = text;
}

void MemorySelectionDisplay::setSearchLine(const QString& text) {
    searchLine = text;
    searchLines.push_back(text);
}

SeededRandom::SeededRandom() : gen_(std::random_device{}()) {}

double SeededRandom::next() {
    const double x = std::uniform_real_distribution<double>(0.0, 1.0)(gen_);
    return x < 1.0 ? x : 0.0;
}

}  // namespace snv::selection
