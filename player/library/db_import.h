#pragma once
// The import of a collection delivered with a music database of its own:
// c:\ktrvsnv\linstall.txt names the folder that holds djimp.mdb, whose table
// Recordings1 has the 63 columns of the song table in the same order.
// djimp.mdb keeps its name and is a SQLite database file; it is read on a
// read-only connection of its own with nothing of its schema run.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "platform/value.h"

namespace snv {
class Recordset;

namespace dbimport {

// c:\ktrvsnv\linstall.txt
QString installListPath();

// The folder of the last two items read from linstall.txt: the last when
// its second character is ":", else the one before it when its second
// character is; nothing otherwise.
std::optional<QString> importFolder(const QStringList& items);

// The folder linstall.txt names; nothing when the file is absent or names none.
std::optional<QString> readInstallList();

// The import database of a folder: the folder followed by "\djimp.mdb".
QString importDatabase(const QString& folder);

// Copies an import row into the row being added, positions 1 to 62; a Null
// or empty text keeps the column's default, and so does a value the column
// refuses. The row key is never copied.
void copyImportRow(const std::vector<Value>& row, Recordset& target);

// The question, the later-import question and the closing messages.
QString importQuestion(const QString& database);
QString keepQuestion(const QString& database);
QString manualMessage(const QString& folder);
QString closingMessage(int added, int failed);

}  // namespace dbimport
}  // namespace snv
