#pragma once
// The import of a collection delivered with a music database of its own:
// c:\ktrvsnv\linstall.txt names the folder that holds djimp.mdb, whose table
// Recordings1 has the 63 columns of the song table in the same order.
// djimp.mdb keeps its name and is a SQLite database file; it is read on a
// read-only connection of its own with nothing of its schema run.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dbfield.h"
#include "platform/value.h"

namespace snv {
class Database;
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

// What the rows' write needs of the song table, read on the user-interface
// thread before the write: each column's kind and the values a new row
// starts with.
struct ImportPlan {
    std::vector<ColumnType> types;
    std::vector<Value> defaults;
};
// The plan for the song table of this library connection; nothing (with
// *error) when it cannot be read.
std::optional<ImportPlan> planImport(Database& library, QString* error);

// The values a row is added with: the defaults, where copyImportRow's rule
// takes the row's value (converted to the column's kind).
std::vector<Value> importedValues(const std::vector<Value>& row, const ImportPlan& plan);

// The rows' write: every row added to the song table of `library` (a
// connection of its own, used by nothing else meanwhile) in one
// transaction, so that a failure, a kill or a power cut adds nothing. The
// rows are converted into a working file in the temporary folder first,
// so the library's write lock is held only for the one statement that
// copies them in; the file goes when the write ends, and also when the
// program ends in the middle (EndProgram, a termination signal). Touches nothing of the user-interface thread: it may
// run on a worker thread. progress, when given, is called from that thread with the rows converted so far after every
// slice of rows.
struct ImportResult {
    int added = 0;
    QString error;  // empty: the rows were committed
};
ImportResult addRows(Database& library, const ImportPlan& plan, const std::vector<std::vector<Value>>& rows,
                     const std::function<void(long long written, long long total)>& progress = {});
// The rows written between two calls of progress.
constexpr long long kImportSlice = 2000;

// Removes the working files in the temporary folder of imports whose
// program has ended (a kill or a power cut in the middle of an import);
// those of running programs stay. Returns how many went. Start-up and every
// import call it.
int removeLeftWorkingFiles();

// The import's progress in the editor's record caption, from the longest
// form to the shortest ("Importing: 158000 of 320000" ... "49%"): the
// window shows the first that fits whole.
QStringList progressTexts(long long written, long long total);

// The question, the later-import question and the closing messages.
QString importQuestion(const QString& database);
QString keepQuestion(const QString& database);
QString manualMessage(const QString& folder);
QString closingMessage(int added, int failed);

}  // namespace dbimport
}  // namespace snv
