#pragma once
// Field values between snv::Value and SQLite: the column kinds the databases
// use, how a stored value reads back as a Value, and how a Value assigned to a
// field is turned into the column's kind (as Jet did on assignment: a text
// that names a number or a date goes in as one; one that does not is refused).

#include <QString>
#include <optional>

#include "platform/value.h"

struct sqlite3_stmt;

namespace snv {

// Kinds of columns, told by the declared type in the table definition:
// INTEGER -> Integer, REAL/DOUBLE -> Real, TEXT -> Text, DATETIME -> Date
// (day numbers), BOOLEAN/YESNO -> Bool (0 or 1), anything else -> Any (the
// stored value as it is).
enum class ColumnType { Any, Integer, Real, Text, Date, Bool };

ColumnType columnTypeFromDeclared(const char* declaredType);

// The value of result column `col` of a stepped statement, read as `type`.
Value readColumn(sqlite3_stmt* stmt, int col, ColumnType type);

// Binds a value to parameter `index` (1-based).
void bindValue(sqlite3_stmt* stmt, int index, const Value& v);

// The value that a column of `type` takes when `v` is assigned to it, or
// nothing when `v` cannot be turned into the column's kind. Null stays null;
// an empty text assigned to a number, date or yes/no column is null.
std::optional<Value> convertForColumn(ColumnType type, const Value& v);

// Reads a date, a time of day or both from text as a day number: the
// platform's date-time text form (datetime.h ParseDateText: "m/d/yyyy",
// "h:mm[:ss] AM", "h:mm[:ss]" or a date and a time), "yyyy-mm-dd" with an
// optional time, or a plain number of days.
std::optional<double> parseDateTimeText(const QString& text);

}  // namespace snv
