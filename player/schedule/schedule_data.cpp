#include "player/schedule/schedule_data.h"

#include <algorithm>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/schedule/schedule_eval.h"
#include "player/library/query_catalogue.h"

namespace snv::schedule {

namespace {

// "?first, ..., ?last" for n parameters from `first` on.
QString parameterList(int first, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("?%1").arg(first + i);
    return out.join(QStringLiteral(", "));
}

// Runs the statements of one pass in one transaction: all of them or none.
template <class F>
bool inTransaction(Database& db, F&& statements) {
    Transaction tx(db);
    if (!tx.active()) return false;
    if (!statements()) return false;
    if (tx.commit()) return true;
    db.executeNative(QStringLiteral("ROLLBACK"));
    return false;
}

// The first column of a query's rows as keys, in its order; nullopt when
// it fails.
std::optional<std::vector<long long>> keysOf(Database& db, const QString& sql, const QList<Value>& params = {}) {
    QueryRows rows;
    if (!rows.open(db, sql, params)) return std::nullopt;
    std::vector<long long> keys;
    while (rows.next()) keys.push_back(rows.value(0).toInt());
    if (!rows.lastError().isEmpty()) return std::nullopt;
    return keys;
}

}  // namespace

// ---- Schedule rows

bool DataControlScheduleTable::refresh() { return data_().Refresh(); }

int DataControlScheduleTable::rowCount() {
    Recordset& rs = data_().Recordset();
    return rs.isOpen() ? static_cast<int>(rs.RecordCount()) : 0;
}

std::optional<ScheduleRow> DataControlScheduleTable::read(int row) {
    Recordset& rs = data_().Recordset();
    if (!rs.isOpen()) return std::nullopt;
    const std::vector<Value> values = rs.rowAt(row);
    if (values.size() < static_cast<size_t>(col::Count)) return std::nullopt;
    ScheduleRow r;
    for (int i = 0; i < col::Count; ++i) r[i] = values[static_cast<size_t>(i)];
    return r;
}

bool DataControlScheduleTable::setRunning(int row, bool running) {
    Recordset& rs = data_().Recordset();
    if (!rs.isOpen() || !rs.setAbsolutePosition(row) || !rs.Edit()) return false;
    if (!rs.setValue(col::DOWALL, Value(running))) {
        rs.CancelUpdate();
        return false;
    }
    return rs.Update();
}

// ---- Settings row

bool DataControlSettingsRow::refresh() {
    DataControl& c = data_();
    return c.Refresh() && c.Recordset().hasCurrentRow();
}

Value DataControlSettingsRow::value(int ordinal) {
    Recordset& rs = data_().Recordset();
    if (!rs.isOpen() || ordinal >= rs.fieldCount()) return Value();
    return rs.value(ordinal);
}

bool DataControlSettingsRow::setValue(int ordinal, const Value& v) {
    Recordset& rs = data_().Recordset();
    if (!rs.isOpen() || !rs.MoveFirst() || !rs.Edit()) return false;
    if (!rs.setValue(ordinal, v)) {
        rs.CancelUpdate();
        return false;
    }
    return rs.Update();
}

// ---- Song table

Database DataControlSongTable::database() {
    DataControl& c = data_();
    if (!c.database().isOpen()) c.Refresh();
    return c.database();
}

bool DataControlSongTable::requestChart() {
    Database db = database();
    if (!db.isOpen()) return false;
    // The ranking follows today's day of the month (days 1 to 4 rank all-time
    // requests first), so the query is written afresh before each chart.
    for (const StoredQuery& q : queryCatalogue(Day(Now()))) {
        if (q.name != QLatin1String("CalcReq")) continue;
        QueryDef def = db.queryDef(q.name);
        if (!def.isValid() || !def.setSQL(q.text)) return false;
    }
    // The places: the rows of "CalcReq" in the order the data control walks them.
    DataControl& c = data_();
    c.setRecordSource(QStringLiteral("CalcReq"));
    std::vector<long long> top;
    Recordset order;
    const bool opened = order.open(db, QStringLiteral("CalcReq"));
    if (opened) {
        const long long places = std::min<long long>(order.RecordCount(), kChartPlaces);
        for (long long p = 0; p < places && order.setAbsolutePosition(p); ++p) top.push_back(order.bookmark());
    }
    order.close();
    c.setRecordSource(QStringLiteral("Recordings1"));
    if (!opened) return false;

    const QString key = songColumnSql(song::RecID);
    const QString am40 = songColumnSql(song::AM40);
    const QString noRole = QStringLiteral("(%1 IS NULL OR %1 = '')").arg(songColumnSql(song::Source));
    return inTransaction(db, [&] {
        // Every song below the chart's places, and every song without a place, is out of the chart.
        QList<Value> keys;
        for (long long k : top) keys << Value(k);
        QString outside =
            QStringLiteral("UPDATE \"Recordings1\" SET %1 = 0 WHERE %2 AND %1 IS NOT 0").arg(am40, noRole);
        if (!keys.isEmpty())
            outside += QStringLiteral(" AND %1 NOT IN (%2)").arg(key, parameterList(1, static_cast<int>(keys.size())));
        if (!db.executeNative(outside, keys)) return false;
        const QString place = QStringLiteral("UPDATE \"Recordings1\" SET %1 = ?1 WHERE %2 = ?2 AND %3 AND %1 IS NOT ?1")
                                  .arg(am40, key, noRole);
        for (size_t p = 0; p < top.size(); ++p) {
            if (!db.executeNative(place, {Value(static_cast<long long>(p + 1)), Value(top[p])})) return false;
        }
        return true;
    });
}

bool DataControlSongTable::shiftWeeks() {
    Database db = database();
    if (!db.isOpen()) return false;
    const QString rtw = songColumnSql(song::RTW);
    const QString month = songColumnSql(song::RequestThisMonth);
    const QString w1 = songColumnSql(song::RequestWeek1);
    const QString w2 = songColumnSql(song::RequestWeek1 + 1);
    const QString w3 = songColumnSql(song::RequestWeek1 + 2);
    const QString w4 = songColumnSql(song::RequestWeek4);
    // The right-hand sides read the values before the shift; an empty week
    // makes the month's sum empty.
    const QString sum = QStringLiteral("(%1 + %2 + %3 + %4)").arg(rtw, w1, w2, w3);
    const QString sql = QStringLiteral(
                            "UPDATE \"Recordings1\" SET %4 = %3, %3 = %2, %2 = %1, %1 = %5, %6 = %7, %5 = 0 "
                            "WHERE NOT (%4 IS %3 AND %3 IS %2 AND %2 IS %1 AND %1 IS %5 AND %6 IS %7 AND %5 IS 0)")
                            .arg(w1, w2, w3, w4, rtw, month, sum);
    return inTransaction(db, [&] { return db.executeNative(sql); });
}

bool DataControlSongTable::markSelectable(const std::vector<QString>& categories, bool charts) {
    Database db = database();
    if (!db.isOpen()) return false;
    QList<Value> params;
    for (const QString& c : categories) params << Value(c);
    QStringList tests;
    if (!categories.empty()) {
        const QString list = parameterList(1, static_cast<int>(categories.size()));
        for (int ordinal : {song::Category, song::Type, song::Speed})
            tests << QStringLiteral("%1 COLLATE BINARY IN (%2)").arg(songColumnSql(ordinal), list);
    }
    if (charts) {
        for (int ordinal : {song::T40, song::C40, song::D40, song::AM40})
            tests << QStringLiteral("CAST(%1 AS REAL) > 0").arg(songColumnSql(ordinal));
    }
    const QString mark =
        tests.isEmpty() ? QStringLiteral("0")
                        : QStringLiteral("(CASE WHEN %1 THEN 1 ELSE 0 END)").arg(tests.join(QStringLiteral(" OR ")));
    const QString flag = songColumnSql(song::ScheduleSelect);
    // Whether every flag already holds, from indexes alone: no flag other
    // than 0 or 1, and the songs the marks select are those whose flag is 1
    // (read until the first that is not, which a switch meets early).
    auto flagsHold = [&]() -> std::optional<bool> {
        const auto odd = db.scalar(
            QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"Recordings1\" WHERE %1 IS NOT 0 AND %1 IS NOT 1)")
                .arg(flag));
        if (!odd) return std::nullopt;
        if (odd->toInt() != 0) return false;
        const auto selectable = keysOf(
            db, QStringLiteral("SELECT rowid FROM \"Recordings1\" WHERE %1 > 0 ORDER BY rowid").arg(flag));
        if (!selectable) return std::nullopt;
        QueryRows marked;
        if (!marked.open(db, QStringLiteral("SELECT rowid FROM \"Recordings1\" WHERE %1").arg(mark), params))
            return std::nullopt;
        size_t count = 0;
        while (marked.next()) {
            if (!std::binary_search(selectable->begin(), selectable->end(), marked.value(0).toInt())) return false;
            ++count;
        }
        if (!marked.lastError().isEmpty()) return std::nullopt;
        return count == selectable->size();
    };
    // Otherwise one pass over the table that writes only the rows whose flag
    // changes. No index carries the flag in every entry (only the selectable
    // rows' partial indexes), so a changed row costs its own page and one
    // entry added or removed per partial index.
    const QString sql = QStringLiteral("UPDATE \"Recordings1\" SET %1 = %2 WHERE %1 IS NOT %2").arg(flag, mark);
    // A pass that changes most rows touches most pages of the table and its
    // indexes: it runs with room for them in the connection's page cache.
    const std::optional<Value> cache = db.scalar(QStringLiteral("PRAGMA cache_size"));
    db.executeNative(QStringLiteral("PRAGMA cache_size = -65536"));
    const bool ok = inTransaction(db, [&] {
        const std::optional<bool> hold = flagsHold();
        return (hold && *hold) || db.executeNative(sql, params);
    });
    if (cache) db.executeNative(QStringLiteral("PRAGMA cache_size = %1").arg(cache->toInt()));
    return ok;
}

}  // namespace snv::schedule
