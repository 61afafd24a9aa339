#pragma once
// Table layouts written as data: each column's name, kind and default, in
// position order. Used to make the tables of a new database file.

#include <QString>
#include <vector>

namespace snv {

class Database;

struct ColumnDef {
    const char* name;
    // Declared type: "KEY" (the table's automatic whole-number key),
    // "INTEGER", "REAL", "TEXT", "DATETIME", "BOOLEAN", or "" (kept as given).
    const char* type;
    // Default value as an SQL expression, or nullptr for none (null).
    const char* defaultSql;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
};

// The CREATE TABLE statement: text columns (and untyped ones) compare
// without regard to case; the key never reuses the number of a deleted row.
QString createTableSql(const TableDef& table);

// Makes the table; false with the reason in the database's lastError().
bool createTable(Database& db, const TableDef& table);

}  // namespace snv
