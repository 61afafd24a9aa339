#pragma once
// Schedule Select of every song, as the evaluation's active categories and
// charts give it, written without holding the program for long.
//
// What is known: after a pass that completed (or a check that found every
// flag right), the marks, the connection, its count of changes to the
// columns the marks depend on (Category, Type, Speed, T40, C40, D40, AM40,
// Schedule Select; through this connection) and PRAGMA data_version (what
// other connections committed). The next call with the same marks asks only
// those: while nothing changed, nothing is read or written.
//
// Otherwise every flag is checked from the indexes; when one is wrong a pass
// writes them in slices over the song table's key range, each slice one
// transaction: first every song the new marks select is made selectable,
// then every other song's flag is set. A call works on slices for at most
// its time budget and leaves the rest to resume() (the schedule window's
// timer), so the window and the players go on between slices. The budget is
// measured on the program's clock (platform/clock.h), like every interval
// of the program: on a virtual clock, which stands still during a call, a
// call goes on to the end of the pass, and a budget of 0 gives one slice a
// call.
//
// A set loaded while a pass is under way draws from the songs of the marks
// before the switch and the songs of the new marks written so far: during
// the first half no song leaves rotation, during the second half every song
// of the new marks is in it. A call with other marks while a pass is under
// way starts it again with those.

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/database.h"

namespace snv::schedule {

class SelectableMarks {
public:
    // Rows of the key range per slice, and the time a call may spend (its
    // check of the flags included) before it leaves the rest to resume(). A negative budget writes the whole pass at
    // once in one transaction (every flag or none) and keeps nothing between calls.
    static constexpr long long kSliceRows = 1000;
    static constexpr long long kBudgetMs = 40;

    SelectableMarks() = default;
    SelectableMarks(long long sliceRows, long long budgetMs) : sliceRows_(sliceRows), budgetMs_(budgetMs) {}

    // Called when a pass stays under way after a call: something that calls
    // resume() later (the schedule window's timer).
    void setResumeLater(std::function<void()> f) { resumeLater_ = std::move(f); }

    // The marks the flags must follow: Schedule Select := 1 for a song whose
    // Category, Type or Speed equals one of the categories (exact,
    // case-sensitive) or, with charts, that has a chart position above 0,
    // else 0. False when the table cannot be read or a slice cannot be
    // written (the slices committed so far stay; the next call checks the
    // flags again).
    bool mark(Database db, const std::vector<QString>& categories, bool charts);
    // Goes on with a pass under way for up to the budget; true when no pass
    // is under way afterwards.
    bool resume();
    bool underWay() const { return pass_.has_value(); }

private:
    struct Marks {
        std::vector<QString> categories;
        bool charts = false;
        bool operator==(const Marks&) const = default;
    };
    // What tells that the flags may have changed since they were right.
    struct Stamp {
        long long changes = 0;
        long long others = 0;
        long long schema = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Known {
        std::weak_ptr<detail::Connection> connection;
        Marks marks;
        Stamp stamp;
    };
    struct Pass {
        Database db;
        Marks marks;
        int phase = 1;       // 1: make selectable, 2: set every flag
        long long done = 0;  // the keys up to this one are done in this phase
        Stamp start;         // before the first slice
        long long written = 0;
    };

    std::optional<Stamp> stampOf(Database& db);
    std::optional<bool> flagsHold(Database& db, const Marks& marks);
    // One slice of the pass; false when it failed (the pass is dropped).
    bool slice();
    // Slices until the program's clock reads untilMs (one at least).
    bool work(long long untilMs);
    // Every flag in one transaction (a negative budget).
    bool wholePass(Database& db, const Marks& marks);

    long long sliceRows_ = kSliceRows;
    long long budgetMs_ = kBudgetMs;
    std::function<void()> resumeLater_;
    std::optional<Known> known_;
    std::optional<Pass> pass_;
};

}  // namespace snv::schedule
