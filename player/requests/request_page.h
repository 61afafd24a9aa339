#pragma once
// The jukebox page's rules, apart from its window: which rows of the list
// fill the fourteen slots (the snippet and holiday filters), how a slot's
// request button is coloured and titled, paging by hand and by itself, the
// letter, search, Prev Letter and Next Letter walks, and the request step
// of a request button (and of the request intake) with its take-back.
//
// The list is the page's recordset (its data control's); rows are addressed
// by their 0-based position in it. Positions and counters are 64-bit, so the
// page works on lists of any length.

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/color.h"
#include "platform/recordset.h"
#include "platform/value.h"
#include "player/state.h"

namespace snv::requests {

constexpr int kSlots = 14;
// The songs the idle counter allows after a mouse movement.
constexpr int kIdleAfterMove = 6;

// Colours of the page.
constexpr Color kSlotGrey = RGB(224, 224, 224);
constexpr Color kNewOrange = RGB(255, 192, 128);
constexpr Color kChartViolet = RGB(255, 192, 255);
constexpr Color kRequestedGreen = kLightGreen;
constexpr Color kPlaylistRed = RGB(255, 0, 0);
constexpr Color kArtistTeal = RGB(0, 192, 192);
constexpr Color kSwitchOnGreen = kGreen;

// Sel from this value on marks a song queued from a playlist.
constexpr long long kQueuedFromPlaylist = 1000;

// What the filters hide while a page is filled: special records (a Source
// of any text) while snippets are off, holiday songs while holidays are off.
struct PageFilters {
    bool showSnippets = false;  // "S On"
    bool showHoliday = false;   // "H On"
};

// What one slot shows.
struct SlotLook {
    QString artist;  // Label1
    QString title;   // RB caption
    QString count;   // RD caption
    Color back = kSlotGrey;
    QString tip;
};

// The look of a song row's slot at `now` (colour and tooltip rules in order).
SlotLook slotLook(const std::vector<Value>& row, double now);

// From row `cur` on, skips the rows the snippet filter and then the holiday
// filter hide (each once); gives the first row not hidden, or one past
// `total` at the end of the list.
long long skipHidden(const Recordset& rs, long long cur, long long total, const PageFilters& f);
// Rows of a list by position (empty past its end).
using RowReader = std::function<const std::vector<Value>&(long long position)>;
// The same over rows read through `rowAt`.
long long skipHidden(const RowReader& rowAt, long long cur, long long total, const PageFilters& f);
// A reader of the recordset's rows that keeps the row read last, so that the
// filters and the caller read each row once.
RowReader lastRowReader(const Recordset& rs);

// Fills the page from st.Pg_Start: sets Pg_Cur, Pg_Slot, Pg_Rec (unless
// List_Busy) and Pg_Start (the first shown row) and gives the looks of the
// slots shown, 0 to 14 of them.
std::vector<SlotLook> fillPage(const Recordset& rs, Snv1State& st, const PageFilters& f, double now);

// Paging by hand: the page start 14 rows back (stopping at the top) or on
// (back to the top past the end).
void prevPage(Snv1State& st);
void nextPage(Snv1State& st);

// A status write: the idle counter goes down, never below 0; once at 0 each
// write turns the page (back to the top past the end).
void idleTurn(Snv1State& st);
// A mouse movement over the window: true when the page was turning by
// itself (its letters and artist lines are then coloured afresh); the idle
// counter allows 6 songs again.
bool mouseMoved(Snv1State& st);

// The first letter of a value as the letter walks compare it (upper case;
// "" for an empty or null value).
QString walkLetter(const Value& v);
// The first row whose value begins with `letter` (case ignored).
std::optional<long long> firstWithLetter(const std::vector<Value>& column, const QString& letter);
// The first row whose value is exactly `text`.
std::optional<long long> firstEqual(const std::vector<Value>& column, const QString& text);
// The page start after Prev Letter / Next Letter on the column of the list
// from `start` (the last row is column.size() - 1); also sets st.Pg_Cur as
// the walks leave it.
long long prevLetter(const std::vector<Value>& column, long long start, long long& cur);
long long nextLetter(const std::vector<Value>& column, long long start, long long& cur);

// The same walks on a list ordered by the column (ascending without regard
// to case, as the song table's text columns sort), read by position: a few
// rows are read where the whole column is read above. The rows of a letter
// are then one run, so its bounds are found by halving.
class SortedColumn {
public:
    SortedColumn(std::function<Value(long long)> at, long long size) : at_(std::move(at)), size_(size) {}
    long long size() const { return size_; }
    Value at(long long row) const { return at_(row); }

private:
    std::function<Value(long long)> at_;
    long long size_ = 0;
};
std::optional<long long> firstWithLetter(const SortedColumn& column, const QString& letter);
std::optional<long long> firstEqual(const SortedColumn& column, const QString& text);
long long prevLetter(const SortedColumn& column, long long start, long long& cur);
long long nextLetter(const SortedColumn& column, long long start, long long& cur);

// What a listener's request from the request intake adds to the step: a
// song whose Sel is then below 2 (its first open request) gets AccessDate
// `firstRequestAt`.
struct ListenerRequest {
    double firstRequestAt = 0;
};

// The request step on the row at rs's cursor: Sel and the three request
// counters up by one; while a playlist is edited, the song takes the next
// order number as its Sel and Pl_Seq goes on, the counters unchanged (a
// listener's request still counts one). The row is stored. False (with
// rs.lastError()) when it cannot be written.
bool addRequest(Recordset& rs, Snv1State& st, const std::optional<ListenerRequest>& listener = std::nullopt);
// A take-back on the row at rs's cursor: one request off (never below 0;
// songs queued from a playlist stay); while editing, the song's number is
// cleared, the counters unchanged, and `askNext` (given the proposed next
// number as text) answers where the count goes on. The row is stored.
bool undoRequest(Recordset& rs, Snv1State& st, const std::function<QString(const QString&)>& askNext);
// The next order number from the operator's answer: empty, not a number or
// below 1 gives 1; a fraction is rounded as whole numbers are.
long long nextOrderFromAnswer(const QString& answer);

}  // namespace snv::requests
