/*
 * Copies one whole table of a database file into memory, over a connection that lives only for the
 * call. The order of steps matters: open, restrict the connection, check that the name is a table,
 * then prepare the SELECT and step through it. A failure to open, find or read the table ends the
 * call with a reason and no rows.
 */
#include "platform/readonly_table.h"

#include <memory>

#include "platform/dbfield.h"
#include "platform/paths.h"
#include "platform/sqlitestmt.h"

namespace snv {

namespace {
struct Closer {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
}  // namespace

std::optional<std::vector<std::vector<Value>>> ReadTableReadOnly(const QString& path, const QString& table,
                                                                 QString* error) {
    auto failed = [error](const QString& why) -> std::optional<std::vector<std::vector<Value>>> {
        if (error) *error = why;
        return std::nullopt;
    };
    sqlite3* raw = nullptr;
    const QByteArray file = MapPath(path).toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite can hand out a handle even when the open fails, so the closer takes it before the
    // result is tested.
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK) return failed(QStringLiteral("cannot open ") + path);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    {
        // SQLite reads the file's content only when a statement needs it, so a file that is no
        // database can pass the open and end here. A view of that name has another type and is
        // refused.
        detail::Stmt kind(raw, QStringLiteral("SELECT type FROM sqlite_master WHERE name = ?1 COLLATE NOCASE"));
        const QByteArray name = table.toUtf8();
        if (!kind.get() ||
            sqlite3_bind_text(kind.get(), 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT) !=
                SQLITE_OK ||
            sqlite3_step(kind.get()) != SQLITE_ROW ||
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(kind.get(), 0))) !=
                QLatin1String("table"))
            return failed(path + QStringLiteral(" holds no table ") + table);
    }
    QString quoted = table;
    // A quote inside the name is doubled so that it cannot end the quoted name: a"b becomes
    // "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    detail::Stmt st(raw, QStringLiteral("SELECT * FROM \"") + quoted + QStringLiteral("\""));
    if (!st.get()) return failed(QString::fromUtf8(sqlite3_errmsg(raw)));
    const int columns = sqlite3_column_count(st.get());
    std::vector<ColumnType> types;
    for (int c = 0; c < columns; ++c) types.push_back(columnTypeFromDeclared(sqlite3_column_decltype(st.get(), c)));
    std::vector<std::vector<Value>> rows;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(st.get())) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int c = 0; c < columns; ++c) row.push_back(readColumn(st.get(), c, types[static_cast<size_t>(c)]));
        rows.push_back(std::move(row));
    }
    // An error part of the way drops the rows read so far.
    if (step != SQLITE_DONE) return failed(QString::fromUtf8(sqlite3_errmsg(raw)));
    return rows;
}

}  // namespace snv
