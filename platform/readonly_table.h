#pragma once
// Reading one table of a database file that came from outside: opened
// read-only, in defensive mode and with its schema not trusted, so no view,
// trigger or function of that file runs; the name must be a real table of
// the file. Values come typed by the declared column types, as the
// recordsets read them.

#include <QString>
#include <optional>
#include <vector>

#include "platform/value.h"

namespace snv {

// Every row of the table, columns in their stored order; nothing (and the
// reason in *error) when the file or the table cannot be read whole.
std::optional<std::vector<std::vector<Value>>> ReadTableReadOnly(const QString& path, const QString& table,
                                                                 QString* error = nullptr);

}  // namespace snv
