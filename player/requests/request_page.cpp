#include "player/requests/request_page.h"

#include <memory>

#include <algorithm>

#include "platform/dbfunctions.h"
#include "platform/text.h"
#include "player/library/song_table.h"
#include "player/requests/playlist_edit.h"

namespace snv::requests {

namespace {

// A number field as a number; null reads as 0.
double num(const Value& v) { return v.isNull() ? 0 : v.toDouble(); }

// A song is new for 14 days after it was added (fractions of days count).
constexpr double kNewDays = 14;

}  // namespace

SlotLook slotLook(const std::vector<Value>& row, double now) {
    SlotLook look;
    const auto at = [&](int ordinal) { return ordinal < static_cast<int>(row.size()) ? row[ordinal] : Value(); };

    look.artist = at(song::Artist).toText();
    // The month's requests are marked while the song has an open request:
    // the mark goes once it is cued (or its playlist saved).
    const double thisMonth = num(at(song::RequestThisMonth));
    const double open = num(at(song::Sel));
    if (thisMonth > 0 && open > 0 && open < kQueuedFromPlaylist)
        look.artist += QStringLiteral(" :->") + NumText(thisMonth);
    look.title = Left(at(song::Title).toText(), 28);
    look.count = at(song::Sel).toText();

    look.back = kSlotGrey;
    const Value created = at(song::CreationDate);
    if (!created.isNull() && now - created.toDouble() < kNewDays) {
        look.back = kNewOrange;
        look.tip = QStringLiteral("N E W  S E L E C T I O N");
    }
    const struct {
        int column;
        const char* tip;
    } charts[] = {{song::C40, "TOP AC Pick #"},
                  {song::D40, "TOP Dance Pick #"},
                  {song::T40, "TOP 40 Pick #"},
                  {song::AM40, "TOP Requested Pick #"}};
    for (const auto& c : charts) {
        const double position = num(at(c.column));
        if (position > 0) {
            look.back = kChartViolet;
            look.tip = QString::fromLatin1(c.tip) + Str(position);
        }
    }
    const double sel = num(at(song::Sel));
    if (sel > 0) look.back = kLightGreen;
    if (sel >= kQueuedFromPlaylist) {
        look.back = kPlaylistRed;
        look.tip = QStringLiteral("Play List Selection Cue In Process");
    }
    return look;
}

long long skipHidden(const RowReader& rowAt, long long cur, long long total, const PageFilters& f) {
    const auto field = [&](long long position, int ordinal) {
        const std::vector<Value>& row = rowAt(position);
        return static_cast<size_t>(ordinal) < row.size() ? row[static_cast<size_t>(ordinal)] : Value();
    };
    if (!f.showSnippets) {
        while (cur <= total) {
            const Value source = field(cur, song::Source);
            if (source.isNull() || source.toText().isEmpty()) break;
            ++cur;
        }
    }
    if (!f.showHoliday) {
        // The holiday category is the third category column.
        while (cur <= total) {
            const Value category = field(cur, song::Speed);
            if (category.isNull()) break;
            const QString text = category.toText();
            if (!text.startsWith(QLatin1String("Holiday")) && !text.startsWith(QLatin1String("Xmas"))) break;
            ++cur;
        }
    }
    return cur;
}

RowReader lastRowReader(const Recordset& rs) {
    auto position = std::make_shared<long long>(-1);
    auto row = std::make_shared<std::vector<Value>>();
    return [&rs, position, row](long long at) -> const std::vector<Value>& {
        if (at != *position) {
            *row = rs.rowAt(at);
            *position = at;
        }
        return *row;
    };
}

long long skipHidden(const Recordset& rs, long long cur, long long total, const PageFilters& f) {
    return skipHidden(lastRowReader(rs), cur, total, f);
}

std::vector<SlotLook> fillPage(const Recordset& rs, Snv1State& st, const PageFilters& f, double now) {
    std::vector<SlotLook> looks;
    const RowReader rowAt = lastRowReader(rs);
    st.Pg_Cur = st.Pg_Start;
    for (st.Pg_Slot = 1; st.Pg_Slot <= kSlots; ++st.Pg_Slot) {
        st.Pg_Cur = skipHidden(rowAt, st.Pg_Cur, st.Pg_Total, f);
        if (st.List_Busy == 0) st.Pg_Rec[static_cast<size_t>(st.Pg_Slot)] = st.Pg_Cur;
        if (st.Pg_Slot == 1) st.Pg_Start = st.Pg_Cur;
        if (st.Pg_Cur > st.Pg_Total) break;
        const std::vector<Value>& row = rowAt(st.Pg_Cur);
        if (row.empty()) break;  // the list is shorter than it was
        looks.push_back(slotLook(row, now));
        ++st.Pg_Cur;
    }
    return looks;
}

void prevPage(Snv1State& st) {
    st.Pg_Start -= kSlots;
    if (st.Pg_Start < 0) st.Pg_Start = 0;
}

void nextPage(Snv1State& st) {
    st.Pg_Start += kSlots;
    if (st.Pg_Start > st.Pg_Total) st.Pg_Start = 0;
}

void idleTurn(Snv1State& st) {
    if (st.Pg_Idle > 0) --st.Pg_Idle;
    if (st.Pg_Idle == 0) nextPage(st);
}

bool mouseMoved(Snv1State& st) {
    const bool turning = st.Pg_Idle == 0;
    st.Pg_Idle = kIdleAfterMove;
    return turning;
}

QString walkLetter(const Value& v) { return v.isNull() ? QString() : v.toText().left(1).toUpper(); }

std::optional<long long> firstWithLetter(const std::vector<Value>& column, const QString& letter) {
    const QString wanted = letter.toUpper();
    for (size_t r = 0; r < column.size(); ++r)
        if (!column[r].isNull() && column[r].toText().startsWith(wanted, Qt::CaseInsensitive))
            return static_cast<long long>(r);
    return std::nullopt;
}

std::optional<long long> firstEqual(const std::vector<Value>& column, const QString& text) {
    for (size_t r = 0; r < column.size(); ++r)
        if (!column[r].isNull() && column[r].toText() == text) return static_cast<long long>(r);
    return std::nullopt;
}

long long prevLetter(const std::vector<Value>& column, long long start, long long& cur) {
    const auto letterAt = [&](long long r) { return walkLetter(column[static_cast<size_t>(r)]); };
    if (column.empty()) return cur = 0;
    QString current = letterAt(std::clamp<long long>(start, 0, static_cast<long long>(column.size()) - 1));
    cur = std::max<long long>(start - 1, 0);
    long long newStart = 0;
    bool found = false;
    for (long long r = std::min<long long>(cur, static_cast<long long>(column.size()) - 1); r >= 0; --r) {
        if (!found) {
            if (letterAt(r) != current) {
                newStart = r;
                current = letterAt(r);
                found = true;
            }
        } else if (letterAt(r) == current && newStart != 0) {
            newStart = r;
        }
    }
    if (!found && cur > 0) {
        // The page starts inside the first letter: the last letter group.
        for (long long r = static_cast<long long>(column.size()) - 1; r > cur; --r) {
            if (newStart == 0) {
                if (letterAt(r) != current) {
                    newStart = r;
                    current = letterAt(r);
                }
            } else if (letterAt(r) == current) {
                newStart = r;
            }
        }
    }
    return newStart;
}

long long nextLetter(const std::vector<Value>& column, long long start, long long& cur) {
    const auto letterAt = [&](long long r) { return walkLetter(column[static_cast<size_t>(r)]); };
    if (column.empty()) return cur = 0;
    cur = std::clamp<long long>(start, 0, static_cast<long long>(column.size()) - 1);
    const QString current = letterAt(cur);
    for (long long r = cur; r < static_cast<long long>(column.size()); ++r)
        if (letterAt(r) != current) return r;
    // In the last letter: the same walk from the top.
    for (long long r = 0; r <= cur; ++r)
        if (letterAt(r) != current) return r;
    return 0;
}

namespace {

// Compares a value with a text as the text columns sort: without regard to
// case, null before every text.
int compareSorted(const Value& v, const QString& text) {
    if (v.isNull()) return -1;
    const QByteArray a = v.toText().toUtf8();
    const QByteArray b = text.toUtf8();
    return compareTextNoCase(a.constData(), static_cast<int>(a.size()), b.constData(), static_cast<int>(b.size()));
}

// The first row in [lo, hi) for which `after` holds, given that it holds
// for every row from that one on (hi when for none).
long long firstWhere(long long lo, long long hi, const std::function<bool(long long)>& after) {
    while (lo < hi) {
        const long long mid = lo + (hi - lo) / 2;
        if (after(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

// The first row of the letter run that holds `row`, and one past its last.
long long runStart(const SortedColumn& c, long long row) {
    const QString letter = walkLetter(c.at(row));
    return firstWhere(0, row, [&](long long r) { return walkLetter(c.at(r)) == letter; });
}
long long runEnd(const SortedColumn& c, long long row) {
    const QString letter = walkLetter(c.at(row));
    return firstWhere(row + 1, c.size(), [&](long long r) { return walkLetter(c.at(r)) != letter; });
}

}  // namespace

std::optional<long long> firstWithLetter(const SortedColumn& column, const QString& letter) {
    const QString wanted = letter.toUpper();
    const long long at = firstWhere(0, column.size(),
                                    [&](long long r) { return compareSorted(column.at(r), wanted) >= 0; });
    if (at >= column.size()) return std::nullopt;
    const Value v = column.at(at);
    if (v.isNull() || !v.toText().startsWith(wanted, Qt::CaseInsensitive)) return std::nullopt;
    return at;
}

std::optional<long long> firstEqual(const SortedColumn& column, const QString& text) {
    // Rows equal without regard to case are one run; the first exact one counts.
    for (long long r =
             firstWhere(0, column.size(), [&](long long r) { return compareSorted(column.at(r), text) >= 0; });
         r < column.size(); ++r) {
        const Value v = column.at(r);
        if (compareSorted(v, text) != 0) break;
        if (!v.isNull() && v.toText() == text) return r;
    }
    return std::nullopt;
}

long long prevLetter(const SortedColumn& column, long long start, long long& cur) {
    const long long n = column.size();
    if (n == 0) return cur = 0;
    const long long shown = std::clamp<long long>(start, 0, n - 1);
    cur = std::max<long long>(start - 1, 0);
    const long long first = runStart(column, shown);
    // The letter before the page's: its first row.
    if (first > 0) return runStart(column, first - 1);
    // The page starts inside the first letter: the last letter, from below the page.
    if (cur > 0 && n - 1 > cur && walkLetter(column.at(n - 1)) != walkLetter(column.at(shown)))
        return std::max(runStart(column, n - 1), cur + 1);
    return 0;
}

long long nextLetter(const SortedColumn& column, long long start, long long& cur) {
    const long long n = column.size();
    if (n == 0) return cur = 0;
    cur = std::clamp<long long>(start, 0, n - 1);
    const long long end = runEnd(column, cur);
    // In the last letter: the top.
    return end < n ? end : 0;
}

namespace {

// The request counters of a song row.
constexpr int kCounters[] = {song::RTW, song::RequestThisMonth, song::RequestAllTime};

// Writes the song's Sel and counters. While this copy edits a playlist
// (`edit`), the number is noted as the edit's in the same transaction (the
// intake, which writes in a transaction of its own, waits while playlist
// mode is on and never gets here with `edit`).
bool store(Recordset& rs, long long sel, const long long (&counters)[3], bool edit) {
    bool ok = rs.setValue(song::Sel, Value(sel));
    for (int i = 0; i < 3; ++i) ok = rs.setValue(kCounters[i], Value(std::max<long long>(counters[i], 0))) && ok;
    if (!ok) {
        rs.CancelUpdate();
        return false;
    }
    Database db = rs.database();
    if (!edit || !ownPlaylistEdit().owns(db)) return rs.Update();
    const long long songId = rs.value(song::RecID).toInt();
    Transaction tx(db);
    if (!tx.active()) {
        rs.CancelUpdate();
        return false;
    }
    return rs.Update() && ownPlaylistEdit().note(db, songId, sel) && tx.commit();
}

}  // namespace

bool addRequest(Recordset& rs, Snv1State& st, const std::optional<ListenerRequest>& listener) {
    if (!rs.Edit()) return false;
    long long sel = rs.value(song::Sel).toInt() + 1;
    if (listener && sel < 2 && !rs.setValue(song::AccessDate, Value::date(listener->firstRequestAt))) {
        rs.CancelUpdate();
        return false;
    }
    long long counters[3];
    for (int i = 0; i < 3; ++i) counters[i] = rs.value(kCounters[i]).toInt();
    if (st.Pl_Mode == kPlEditing) {
        // The song takes the next order number. The counters count
        // requests: numbering a playlist is none, a listener's request is one.
        sel = st.Pl_Seq;
        ++st.Pl_Seq;
        if (!listener) return store(rs, sel, counters, true);
    }
    for (long long& c : counters) ++c;
    return store(rs, sel, counters, st.Pl_Mode != kPlOff);
}

bool undoRequest(Recordset& rs, Snv1State& st, const std::function<QString(const QString&)>& askNext) {
    if (!rs.Edit()) return false;
    const Value selValue = rs.value(song::Sel);
    long long sel = selValue.toInt();
    long long counters[3];
    for (int i = 0; i < 3; ++i) counters[i] = rs.value(kCounters[i]).toInt();
    const bool edit = st.Pl_Mode != kPlOff;
    if (selValue.isNull() || sel <= 0) return store(rs, 0, counters, edit);

    if (st.Pl_Mode == kPlEditing && sel < kQueuedFromPlaylist) {
        // The song leaves the playlist (its number counted no request) and
        // the operator says where the count goes on.
        st.Pl_Seq = std::max<long long>(st.Pl_Seq - 1, 1);
        st.Pl_Seq = nextOrderFromAnswer(askNext ? askNext(Str(st.Pl_Seq)) : QString());
        return store(rs, 0, counters, true);
    }
    // A song queued from a playlist keeps its place: no number of the edit.
    if (sel >= kQueuedFromPlaylist) return store(rs, sel, counters, false);
    --sel;
    for (long long& c : counters) c = std::max<long long>(c - 1, 0);
    return store(rs, sel, counters, edit);
}

long long nextOrderFromAnswer(const QString& answer) {
    bool ok = false;
    const double n = answer.trimmed().toDouble(&ok);
    if (!ok) return 1;
    const long long next = CLng(n);
    return next < 1 ? 1 : next;
}

}  // namespace snv::requests
