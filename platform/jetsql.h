#pragma once
// Translation of the program's own query texts, written in the Jet dialect,
// into SQLite SQL. Only texts that belong to the program pass through here;
// values from outside always go in as bound parameters.
//
//   [Column Name]            -> "Column Name"
//   "text" (a Jet string)    -> 'text'
//   Like '*x?y*'             -> LIKE '%x_y%' (a literal % or _ is escaped)
//   True / False             -> 1 / 0
//   a & b                    -> a || b
//   #m/d/yyyy#               -> the day number
//   a trailing ;             -> dropped
//
// Case-insensitive comparison and LIKE, and empty values first in ascending
// order, come from the columns' collation and the engine's functions
// (dbfunctions.h), not from the text.
//
// Stable row order: a plain SELECT over one table (no join, grouping, union
// or DISTINCT) gets the table's rowid as its last ORDER BY term, so rows that
// tie on the given order, and queries without any order, always come back in
// key order.

#include <QString>
#include <functional>

namespace snv {

// isRowidTable tells whether a name (as written in the text) is a table whose
// rows have a rowid; without it no order term is added.
QString translateJetSql(const QString& jet, const std::function<bool(const QString&)>& isRowidTable = {});

// For a SQLite "SELECT * FROM <one table> ... ORDER BY ..., rowid" (as the
// translation makes them), the same query selecting only the rowid, which
// gives the same rows in the same order at a fraction of the cost; empty for
// any other statement.
QString keyOnlySelect(const QString& sqliteSelect, const std::function<bool(const QString&)>& isRowidTable);

// For the same kind of query as keyOnlySelect: the rowids of the rows keyed
// ?1 and ?2 that meet its condition, in its order (a row that no longer meets
// it is left out), so that the place of a changed row in the query's rows can
// be found by comparing it with a few of them; empty for any other statement.
QString keysAmongSelect(const QString& sqliteSelect, const std::function<bool(const QString&)>& isRowidTable);

// The Jet pattern of a Like as the pattern for SQLite's LIKE with '\' as
// escape character; escaped tells whether the pattern needs ESCAPE '\'.
QString translateLikePattern(const QString& jetPattern, bool* escaped);

}  // namespace snv
