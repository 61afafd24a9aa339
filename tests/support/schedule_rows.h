#pragma once
// Break schedule records in snvmgr.mdb for the station manager's tests, put in
// as a plain SQLite client would: by column name, every other column empty.
// A record starts as a daily one, powered, due today, from 21:00 to 22:00,
// ending at the end of the selection.

#include <QList>
#include <QString>
#include <utility>
#include <vector>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/value.h"

namespace snv::testing {

struct ScheduleRow {
    std::vector<std::pair<QString, Value>> fields;

    // Sets (or replaces) a column.
    ScheduleRow& set(const QString& column, const Value& v) {
        for (auto& f : fields)
            if (f.first == column) {
                f.second = v;
                return *this;
            }
        fields.emplace_back(column, v);
        return *this;
    }
    ScheduleRow& times(double start, double end) {
        return set("STime", Value::date(start)).set("ETime", Value::date(end));
    }

    static ScheduleRow daily(const QString& name, double today) {
        ScheduleRow r;
        r.set("Name", Value(name))
            .set("Power", Value(true))
            .set("DOWALL", Value(true))
            .set("DOMALL", Value(true))
            .set("DOM1", Value(1))
            .times(TimeSerial(21, 0, 0), TimeSerial(22, 0, 0))
            .set("NextRunDate", Value::date(today))
            .set("EndOfSelection", Value(true))
            .set("BlockPtyCnt", Value(2));
        return r;
    }

    // Adds the row; false when the database refused it.
    bool insertInto(Database& db) const {
        QStringList names, marks;
        QList<Value> values;
        for (const auto& [column, value] : fields) {
            names << QLatin1Char('"') + column + QLatin1Char('"');
            marks << QStringLiteral("?%1").arg(values.size() + 1);
            values << value;
        }
        return db.executeNative(QStringLiteral("INSERT INTO \"Schedule\" (%1) VALUES (%2)")
                                    .arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                values);
    }
};

}  // namespace snv::testing
