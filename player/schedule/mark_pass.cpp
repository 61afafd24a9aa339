/*
 * Brings the Schedule Select flags in Recordings1 in line with the given categories and charts.
 * mark() goes from cheap to costly: it compares change counters, then checks the flags by query,
 * and only then writes. Writing goes through work() and slice(), with pass_ keeping the position
 * between calls so that resume() can go on; known_ remembers the last state found right. The check
 * and the writes build their condition with the same helper, so they agree on which songs are
 * selected.
 */
#include "player/schedule/mark_pass.h"

#include <QStringList>
#include <algorithm>

#include "platform/clock.h"
#include "platform/sqlitestmt.h"
#include "platform/column_changes.h"
#include "player/library/song_table.h"

namespace snv::schedule {

namespace {

// The columns a song's flag is computed from, and the flag.
QStringList markColumns() {
    // Must name each column that selectsSql reads, plus the flag itself. With one left out, a
    // change to it would go unnoticed and mark() would take stale flags for right.
    QStringList out;
    for (int ordinal :
         {song::Category, song::Type, song::Speed, song::T40, song::C40, song::D40, song::AM40, song::ScheduleSelect})
        out << songColumnName(ordinal);
    return out;
}

// What selects a song, as SQL over its row with the categories bound as
// ?1 .. ?n; empty when nothing selects any song.
QString selectsSql(const std::vector<QString>& categories, bool charts) {
    // Two categories with charts give seven tests joined by OR: three IN lists that share ?1 and
    // ?2, then four chart tests. Callers that add further conditions must put the result in
    // parentheses.
    QStringList tests;
    if (!categories.empty()) {
        const QString list = detail::parameterList(1, static_cast<int>(categories.size()));
        for (int ordinal : {song::Category, song::Type, song::Speed})
            tests << QStringLiteral("%1 COLLATE BINARY IN (%2)").arg(songColumnSql(ordinal), list);
    }
    if (charts) {
        for (int ordinal : {song::T40, song::C40, song::D40, song::AM40})
            tests << QStringLiteral("CAST(%1 AS REAL) > 0").arg(songColumnSql(ordinal));
    }
    return tests.join(QStringLiteral(" OR "));
}

QString markSql(const QString& selects) {
    // The CASE also turns a NULL result, as from an empty Category, into 0, so the flag is written
    // as 0 or 1 and never as NULL.
    return selects.isEmpty() ? QStringLiteral("0") : QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(selects);
}

QList<Value> categoryParams(const std::vector<QString>& categories) {
    QList<Value> params;
    for (const QString& c : categories) params << Value(c);
    return params;
}

}  // namespace

std::optional<SelectableMarks::Stamp> SelectableMarks::stampOf(Database& db) {
    const auto changes = ColumnChanges(db.handle(), QStringLiteral("Recordings1"), markColumns());
    const auto others = db.scalar(QStringLiteral("PRAGMA data_version"));
    // SQLite changes this number when the schema changes, so an altered table also voids what is
    // known.
    const auto schema = db.scalar(QStringLiteral("PRAGMA schema_version"));
    if (!changes || !others || !schema) return std::nullopt;
    return Stamp{*changes, others->toInt(), schema->toInt()};
}

std::optional<bool> SelectableMarks::flagsHold(Database& db, const Marks& marks) {
    // From indexes alone: no flag other than 0 or 1, and the songs the marks
    // select are those whose flag is 1 (read until the first that is not,
    // which a switch meets early). One read transaction, so both lists are
    // of the same moment.
    const QString flag = songColumnSql(song::ScheduleSelect);
    const QString selects = selectsSql(marks.categories, marks.charts);
    // BEGIN fails when this connection already has a transaction open; the caller then gets no
    // answer rather than a wrong one.
    if (!db.executeNative(QStringLiteral("BEGIN"))) return std::nullopt;
    auto check = [&]() -> std::optional<bool> {
        // IS NOT treats NULL as a value, so a flag that is NULL counts as odd here, where != would
        // pass over it.
        const auto odd = db.scalar(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"Recordings1\" WHERE %1 IS NOT 0 AND %1 IS NOT 1)")
                .arg(flag));
        if (!odd) return std::nullopt;
        if (odd->toInt() != 0) return false;
        std::vector<long long> selectable;
        QueryRows flagged;
        // The order by rowid is what allows the binary search below.
        if (!flagged.open(db,
                          QStringLiteral("SELECT rowid FROM \"Recordings1\" WHERE %1 > 0 ORDER BY rowid").arg(flag)))
            return std::nullopt;
        while (flagged.next()) selectable.push_back(flagged.value(0).toInt());
        // The loop ends on an error just as at the last row, so only this test tells a full list
        // from a cut one.
        if (!flagged.lastError().isEmpty()) return std::nullopt;
        flagged.close();
        // An empty condition cannot stand after WHERE. When nothing selects a song, the flags are
        // right exactly when none is set.
        if (selects.isEmpty()) return selectable.empty();
        QueryRows marked;
        if (!marked.open(db, QStringLiteral("SELECT rowid FROM \"Recordings1\" WHERE %1").arg(selects),
                         categoryParams(marks.categories)))
            return std::nullopt;
        size_t count = 0;
        while (marked.next()) {
            if (!std::binary_search(selectable.begin(), selectable.end(), marked.value(0).toInt())) return false;
            ++count;
        }
        if (!marked.lastError().isEmpty()) return std::nullopt;
        // Each marked song was found among the flagged ones, so equal counts mean equal sets. With
        // 3, 7 and 9 flagged but only 3 and 9 marked, 2 differs from 3: song 7 is flagged wrongly.
        return count == selectable.size();
    };
    const std::optional<bool> hold = check();
    // Each return inside check() leads here, so the read transaction is ended whatever the
    // outcome.
    db.executeNative(QStringLiteral("COMMIT"));
    return hold;
}

bool SelectableMarks::mark(Database db, const std::vector<QString>& categories, bool charts) {
    const long long until = clock().monotonicMs() + budgetMs_;
    if (!db.isOpen()) return false;
    const Marks marks{categories, charts};
    if (pass_ && (pass_->db.connection() != db.connection() || !(pass_->marks == marks))) pass_.reset();
    if (!pass_) {
        const auto stamp = stampOf(db);
        if (!stamp) return false;
        // The connection is held weakly: remembering it does not keep it open, and once it is gone
        // lock() gives null, which matches no open connection.
        if (known_ && known_->connection.lock() == db.connection() && known_->marks == marks && known_->stamp == *stamp)
            return true;
        known_.reset();
        const auto hold = flagsHold(db, marks);
        if (!hold) return false;
        if (*hold) {
            // The stamp was taken before the check, so a change made in between leaves it out of
            // date and the next call checks again.
            known_ = Known{db.connection(), marks, *stamp};
            return true;
        }
        if (budgetMs_ < 0) return wholePass(db, marks);
        pass_ = Pass{db, marks, 1, 0, *stamp, 0};
        // A negative value asks slice() to look up the lowest key first.
        pass_->done = -1;
    }
    // The first slice runs at once whatever the check cost: each call
    // moves the pass on.
    const bool ok = work(until);
    if (pass_ && resumeLater_) resumeLater_();
    return ok;
}

bool SelectableMarks::wholePass(Database& db, const Marks& marks) {
    // One statement in one transaction: every flag or none. A pass that
    // changes most rows touches most pages of the table and its indexes: it
    // runs with room for them in the connection's page cache.
    const QString flag = songColumnSql(song::ScheduleSelect);
    const QString mark = markSql(selectsSql(marks.categories, marks.charts));
    // Rows that are already right are left alone. The mark appears twice in the statement, but its
    // numbered parameters are bound just once.
    const QString sql = QStringLiteral("UPDATE \"Recordings1\" SET %1 = %2 WHERE %1 IS NOT %2").arg(flag, mark);
    const std::optional<Value> cache = db.scalar(QStringLiteral("PRAGMA cache_size"));
    // A negative size is in KiB, so this is 64 MiB. The former size was read first and is put back
    // once the transaction has ended.
    db.executeNative(QStringLiteral("PRAGMA cache_size = -65536"));
    bool ok = false;
    {
        Transaction tx(db);
        ok = tx.active() && db.executeNative(sql, categoryParams(marks.categories));
        if (ok && !tx.commit()) {
            db.executeNative(QStringLiteral("ROLLBACK"));
            ok = false;
        }
    }
    if (cache) db.executeNative(QStringLiteral("PRAGMA cache_size = %1").arg(cache->toInt()));
    return ok;
}

bool SelectableMarks::resume() {
    if (!pass_) return true;
    work(clock().monotonicMs() + budgetMs_);
    // Also true after a slice failed, as work() drops the pass then; it does not say that the
    // flags are right.
    return !pass_;
}

bool SelectableMarks::work(long long untilMs) {
    while (pass_) {
        if (!slice()) {
            // known_ was cleared before the pass began, so the next mark() checks the flags
            // afresh.
            pass_.reset();
            return false;
        }
        if (budgetMs_ >= 0 && clock().monotonicMs() >= untilMs) break;
    }
    return true;
}

bool SelectableMarks::slice() {
    Pass& p = *pass_;
    Database& db = p.db;
    if (!db.isOpen()) return false;
    // Read again for each slice, so songs added at the end during the pass are covered too.
    const auto top = db.scalar(QStringLiteral("SELECT max(rowid) FROM \"Recordings1\""));
    if (!top) return false;
    if (p.done < 0) {
        const auto first = db.scalar(QStringLiteral("SELECT min(rowid) FROM \"Recordings1\""));
        if (!first) return false;
        // done is the last key finished, hence the minus 1: with a lowest key of 501 it becomes
        // 500, and a slice of 1000 covers 501 to 1500.
        p.done = first->isNull() ? 0 : first->toInt() - 1;
    }
    const QString selects = selectsSql(p.marks.categories, p.marks.charts);
    if (top->isNull() || p.done >= top->toInt() || (p.phase == 1 && selects.isEmpty())) {
        if (p.phase == 1) {
            // The second phase goes over the whole key range again from its lowest key.
            p.phase = 2;
            p.done = -1;
            return true;
        }
        // Done. What is known holds when nothing but the pass changed the
        // flags' columns meanwhile; else the next call checks them again.
        const auto now = stampOf(db);
        // The pass's own writes are allowed for: with 40 changes at the start and 1200 rows
        // written, exactly 1240 must be counted now. Any other number means someone else wrote as
        // well.
        if (now && now->others == p.start.others && now->schema == p.start.schema &&
            now->changes == p.start.changes + p.written)
            known_ = Known{db.connection(), p.marks, *now};
        pass_.reset();
        return true;
    }
    const QString flag = songColumnSql(song::ScheduleSelect);
    const int n = static_cast<int>(p.marks.categories.size());
    QList<Value> params = categoryParams(p.marks.categories);
    // The bounds follow the categories: with two of them, ?3 is done and ?4 is done + sliceRows_.
    // They span keys, not rows, so gaps in the keys make a slice smaller.
    params << Value(p.done) << Value(p.done + sliceRows_);
    const QString within = QStringLiteral("rowid > ?%1 AND rowid <= ?%2").arg(n + 1).arg(n + 2);
    const QString sql = p.phase == 1
                            ? QStringLiteral("UPDATE \"Recordings1\" SET %1 = 1 WHERE %2 AND %1 IS NOT 1 AND (%3)")
                                  .arg(flag, within, selects)
                            : QStringLiteral("UPDATE \"Recordings1\" SET %1 = %2 WHERE %3 AND %1 IS NOT %2")
                                  .arg(flag, markSql(selects), within);
    Transaction tx(db);
    if (!tx.active() || !db.executeNative(sql, params)) return false;
    // changes() reports the latest UPDATE on this connection, so it is read before any other write
    // can replace the number.
    const long long written = db.scalar(QStringLiteral("SELECT changes()")).value_or(Value(0LL)).toInt();
    if (!tx.commit()) {
        db.executeNative(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The position moves only after the commit, so a failed slice is not counted as done.
    p.written += written;
    p.done += sliceRows_;
    return true;
}

}  // namespace snv::schedule
