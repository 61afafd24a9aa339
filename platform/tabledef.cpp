/*
 * Turns a table layout into one CREATE TABLE statement and runs it. Names are quoted, but types
 * and defaults enter the SQL as written and must be valid there.
 */
#include "platform/tabledef.h"

#include <QStringList>

#include "platform/database.h"
#include "platform/sqlitestmt.h"

namespace snv {

QString createTableSql(const TableDef& table) {
    QStringList cols;
    for (const ColumnDef& c : table.columns) {
        const QString type = QString::fromLatin1(c.type);
        QString def = detail::quoteIdentifier(QString::fromUtf8(c.name));
        if (type == QLatin1String("KEY")) {
            // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY; a default given for
            // such a column is ignored.
            def += QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        } else {
            if (!type.isEmpty()) def += u' ' + type;
            if (type.isEmpty() || type == QLatin1String("TEXT")) def += QStringLiteral(" COLLATE NOCASE");
            if (c.defaultSql) def += QStringLiteral(" DEFAULT ") + QString::fromUtf8(c.defaultSql);
        }
        cols << def;
    }
    // Both arguments are filled in one pass, so a %1 inside a name stays untouched.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
        .arg(detail::quoteIdentifier(QString::fromUtf8(table.name)), cols.join(QStringLiteral(",\n  ")));
}

bool createTable(Database& db, const TableDef& table) { return db.executeNative(createTableSql(table)); }

}  // namespace snv
