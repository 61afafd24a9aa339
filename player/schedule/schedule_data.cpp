/*
 * Reads and writes the schedule rows, the settings row and the song table through recordsets that
 * data controls supply. Row edits follow one path: position the recordset, call Edit, set the
 * value, then Update, with CancelUpdate when the value is refused. The song-wide passes go to the
 * database as SQL instead, each inside one transaction, so that a failed statement never reaches
 * the commit. Failures come back as false or an empty result, and the evaluation decides what to
 * log.
 */
#include "player/schedule/schedule_data.h"

#include <algorithm>

#include "platform/sqlitestmt.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/schedule/schedule_eval.h"
#include "player/library/query_catalogue.h"

namespace snv::schedule {

namespace {

// Runs the statements of one pass in one transaction: all of them or none.
template <class F>
bool inTransaction(Database& db, F&& statements) {
    Transaction tx(db);
    if (!tx.active()) return false;
    if (!statements()) return false;
    if (tx.commit()) return true;
    // SQLite can refuse a COMMIT, for instance while the database is busy, and leave the
    // transaction open. Without this ROLLBACK, later statements on the connection would run inside
    // the failed pass.
    db.executeNative(QStringLiteral("ROLLBACK"));
    return false;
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
    // A table with fewer than the 19 expected columns is refused whole, because the copy below
    // indexes every ordinal up to col::Count. Extra columns are ignored.
    if (values.size() < static_cast<size_t>(col::Count)) return std::nullopt;
    ScheduleRow r;
    for (int i = 0; i < col::Count; ++i) r[i] = values[static_cast<size_t>(i)];
    return r;
}

bool DataControlScheduleTable::setRunning(int row, bool running) {
    Recordset& rs = data_().Recordset();
    // The chain stops at the first failure, so Edit is not called unless the recordset already
    // stands on the wanted row.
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
    // A column beyond the table's field count yields a default Value instead of a failed read.
    if (!rs.isOpen() || ordinal >= rs.fieldCount()) return Value();
    return rs.value(ordinal);
}

bool DataControlSettingsRow::setValue(int ordinal, const Value& v) {
    Recordset& rs = data_().Recordset();
    // Moves to the first row before editing, since that row is the settings row wherever the
    // recordset stood.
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
    // Refreshes the control only when its database is not open yet. The refresh may fail, so
    // callers test isOpen() on the result.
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
        // With 30 ranked rows this gives 30 places, with 200 it gives 75. The bookmark of each row
        // serves as the song's key: both updates below compare it with RecID.
        const long long places = std::min<long long>(order.RecordCount(), kChartPlaces);
        for (long long p = 0; p < places && order.setAbsolutePosition(p); ++p) top.push_back(order.bookmark());
    }
    order.close();
    // Put back before the test of opened, so that a failed open also leaves the control on
    // Recordings1.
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
        // With no ranked rows the condition is left out, and every song with an empty Source loses
        // its place.
        if (!keys.isEmpty())
            outside +=
                QStringLiteral(" AND %1 NOT IN (%2)").arg(key, detail::parameterList(1, static_cast<int>(keys.size())));
        if (!db.executeNative(outside, keys)) return false;
        const QString place = QStringLiteral("UPDATE \"Recordings1\" SET %1 = ?1 WHERE %2 = ?2 AND %3 AND %1 IS NOT ?1")
                                  .arg(am40, key, noRole);
        // Index 0 writes place 1. A song with a Source uses up its place without being written: if
        // it ranks third, no row gets 3 from this pass and the next song still gets 4.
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
    // With RTW 5 and weeks 3, 2, 1, 4, the row becomes weeks 5, 3, 2, 1, month 11 and RTW 0. The
    // WHERE clause skips rows that the shift would leave as they are, such as one with all zeros;
    // IS is used because it also compares empty values, where = would give null.
    const QString sql = QStringLiteral(
                            "UPDATE \"Recordings1\" SET %4 = %3, %3 = %2, %2 = %1, %1 = %5, %6 = %7, %5 = 0 "
                            "WHERE NOT (%4 IS %3 AND %3 IS %2 AND %2 IS %1 AND %1 IS %5 AND %6 IS %7 AND %5 IS 0)")
                            .arg(w1, w2, w3, w4, rtw, month, sum);
    return inTransaction(db, [&] { return db.executeNative(sql); });
}

bool DataControlSongTable::markSelectable(const std::vector<QString>& categories, bool charts) {
    Database db = database();
    if (!db.isOpen()) return false;
    // Marks kept by the caller carry a pass from one call to the next, so the object behind marks_
    // must outlive this one.
    if (marks_) return marks_->mark(db, categories, charts);
    // No marks kept between calls: the whole pass at once.
    SelectableMarks once(SelectableMarks::kSliceRows, -1);
    return once.mark(db, categories, charts);
}

}  // namespace snv::schedule
