#pragma once
// Counts the rows of one table whose chosen columns change through one
// connection: a row inserted or deleted, or a row updated to another value
// in one of the columns. Writes to other columns are not counted, so a
// caller that knows what it read can tell whether it must read it again
// without reading it. Writes of other connections are not seen here
// (PRAGMA data_version tells those).

#include <QString>
#include <QStringList>
#include <optional>

struct sqlite3;

namespace snv {

// The count for (table, columns) on the connection h, counted from the
// first call that named the same table and columns on it (which returns
// 0). A row of a statement that failed, or of a transaction rolled back,
// may be counted as well. Nothing when the table has none of the columns.
// The connection is used by one thread at a time, the caller's.
std::optional<long long> ColumnChanges(sqlite3* h, const QString& table, const QStringList& columns);

}  // namespace snv
