/*
 * Brings the songs of a separately installed database into the library's song table. The install
 * list yields the folder, planImport takes the column types and default values from the library,
 * and addRows converts the caller's rows by that plan. The converted rows go into a temporary
 * SQLite file first and reach the song table in a single transaction, so a failed import adds none
 * of them. The remaining functions word the questions, progress and results for the operator.
 */
#include "player/library/db_import.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

#include "platform/database.h"
#include "platform/end.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/sqlitestmt.h"
#include "platform/text.h"
#include "player/library/browse.h"
#include "player/library/song_table.h"

namespace snv::dbimport {

namespace {
// The length is tested first, so an empty or one-character item never reaches item[1].
bool isDrivePath(const QString& item) { return item.size() >= 2 && item[1] == QLatin1Char(':'); }
}  // namespace

QString installListPath() { return QStringLiteral("c:\\ktrvsnv\\linstall.txt"); }

// The last item wins and the one before it is the second choice; a drive path further up is
// ignored.
std::optional<QString> importFolder(const QStringList& items) {
    if (items.isEmpty()) return std::nullopt;
    if (isDrivePath(items.last())) return items.last();
    if (items.size() >= 2 && isDrivePath(items[items.size() - 2])) return items[items.size() - 2];
    return std::nullopt;
}

std::optional<QString> readInstallList() {
    ItemReader reader(MapPath(installListPath()));
    if (!reader.isOpen()) return std::nullopt;
    QStringList lastTwo;
    QString item;
    while (reader.read(item)) {
        lastTwo << item;
        // Two items are enough, since importFolder looks no further back, and a long list needs no
        // more memory.
        if (lastTwo.size() > 2) lastTwo.removeFirst();
    }
    return importFolder(lastTwo);
}

QString importDatabase(const QString& folder) { return folder + QStringLiteral("\\djimp.mdb"); }

// Fills a row that is already being edited, by the same skipping rules as importedValues. Column 0
// is never copied, and a row shorter than the song table leaves the remaining columns as they are.
void copyImportRow(const std::vector<Value>& row, Recordset& target) {
    for (int c = 1; c < song::Count && c < static_cast<int>(row.size()); ++c) {
        const Value& v = row[static_cast<size_t>(c)];
        if (v.isNull() || (v.kind() == Value::Kind::Text && v.toText().isEmpty())) continue;
        target.setValue(c, v);  // a refused value leaves the default
    }
}

// Types and defaults are both indexed by song column, from 0 to song::Count - 1; importedValues
// and addRows index them without a check. One column absent from the library fails the whole plan.
std::optional<ImportPlan> planImport(Database& library, QString* error) {
    const auto failed = [&](const QString& why) -> std::optional<ImportPlan> {
        if (error) *error = why;
        return std::nullopt;
    };
    ImportPlan plan;
    for (int c = 0; c < song::Count; ++c) {
        const std::optional<Database::ColumnInfo> info = library.columnInfo(browse::songTable(), songColumnName(c));
        if (!info) return failed(QStringLiteral("the song table has no column ") + songColumnName(c));
        plan.types.push_back(columnTypeFromDeclared(info->declaredType.toUtf8().constData()));
    }
    // A new row's values, as the library editor's Add gives them.
    Recordset blank;
    if (!blank.open(library, browse::songTable()) || !blank.AddNew()) return failed(blank.lastError());
    for (int c = 0; c < song::Count; ++c) plan.defaults.push_back(blank.value(c));
    // The new row served only to read its defaults; cancelling keeps it out of the song table.
    blank.CancelUpdate();
    return plan;
}

// Starts from the defaults and replaces only what the import really supplies: a Null or empty text
// in column 5 leaves plan.defaults[5] standing.
std::vector<Value> importedValues(const std::vector<Value>& row, const ImportPlan& plan) {
    std::vector<Value> values = plan.defaults;
    for (int c = 1; c < song::Count && c < static_cast<int>(row.size()); ++c) {
        const Value& v = row[static_cast<size_t>(c)];
        if (v.isNull() || (v.kind() == Value::Kind::Text && v.toText().isEmpty())) continue;
        // A value the column refuses leaves the default.
        if (const std::optional<Value> taken = convertForColumn(plan.types[static_cast<size_t>(c)], v))
            values[static_cast<size_t>(c)] = *taken;
    }
    return values;
}

int removeLeftWorkingFiles() {
    // The working file names its program: snv-import-<process id>-<random>.db.
    const QDir temp(QDir::tempPath());
    int removed = 0;
    for (const QString& name : temp.entryList({QStringLiteral("snv-import-*-*.db")}, QDir::Files)) {
        // Splitting "snv-import-4711-AbCdEf.db" at the hyphens gives 4711 as part 2. A part that
        // is no number becomes 0 and the file is left alone.
        const qint64 owner = name.section(QLatin1Char('-'), 2, 2).toLongLong();
        // A process has a folder under /proc while it runs, so files of this program and of other
        // running imports stay. Only files really deleted are counted.
        if (owner > 0 && owner != QCoreApplication::applicationPid() &&
            !QFileInfo::exists(QStringLiteral("/proc/%1").arg(owner)) && QFile::remove(temp.filePath(name)))
            ++removed;
    }
    return removed;
}

namespace {

// A database file of the import's own in the temporary folder, removed with
// its object or with the program's end.
class Staging {
public:
    Staging() {
        removeLeftWorkingFiles();
        const QDir temp(QDir::tempPath());
        file_.setFileTemplate(
            temp.filePath(QStringLiteral("snv-import-%1-XXXXXX.db").arg(QCoreApplication::applicationPid())));
        // Opening creates the file under a unique name; it is closed again so that SQLite can open
        // it by that name. A failure here or below leaves the handle null, which addRows tests.
        if (!file_.open()) return;
        file_.close();
        atEnd_ = std::make_unique<RemovedAtEnd>(file_.fileName());
        const QByteArray name = QFile::encodeName(file_.fileName());
        if (sqlite3_open_v2(name.constData(), &h_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            // SQLite can hand back a connection even when opening fails, and that one must be
            // closed too.
            sqlite3_close(h_);
            h_ = nullptr;
        }
    }
    // Runs before the members are destroyed, so the connection is closed before file_ removes the
    // file. Closing a null handle does nothing.
    ~Staging() { sqlite3_close(h_); }
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    sqlite3* handle() const { return h_; }
    QString path() const { return file_.fileName(); }

private:
    QTemporaryFile file_;
    std::unique_ptr<RemovedAtEnd> atEnd_;
    sqlite3* h_ = nullptr;
};

bool run(sqlite3* h, const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

// The plan must come from planImport on the same library. On failure, added is 0 and error holds
// the reason.
ImportResult addRows(Database& library, const ImportPlan& plan, const std::vector<std::vector<Value>>& rows,
                     const std::function<void(long long written, long long total)>& progress) {
    ImportResult result;
    const auto failed = [&](const QString& why) {
        result.error = why;
        result.added = 0;
        return result;
    };
    sqlite3* h = library.handle();
    if (!h) return failed(QStringLiteral("the library is not open"));

    // The rows are first written, converted, into a file of their own: the
    // library stays free for the players meanwhile. Then one statement in one
    // short transaction copies them into the song table.
    Staging staging;
    sqlite3* s = staging.handle();
    if (!s) return failed(QStringLiteral("no room for the import's working file in ") + QDir::tempPath());
    QStringList names, staged, marks;
    // The three lists match by position: column 7 is staged as "c7" and bound as "?7". Column 0 is
    // left out, so the song table fills it itself.
    for (int c = 1; c < song::Count; ++c) {
        names << songColumnSql(c);
        staged << QStringLiteral("c%1").arg(c);
        marks << QStringLiteral("?%1").arg(c);
    }
    // Journal and syncing can be off because a damaged working file costs nothing: the library is
    // still untouched. The staged columns have no declared type, so SQLite stores the converted
    // values unchanged.
    if (!run(s, "PRAGMA journal_mode = OFF") || !run(s, "PRAGMA synchronous = OFF") ||
        !run(s, QStringLiteral("CREATE TABLE rows (%1)").arg(staged.join(u',')).toUtf8().constData()) ||
        !run(s, "BEGIN"))
        return failed(detail::errorText(s));
    {
        detail::Stmt insert(s, QStringLiteral("INSERT INTO rows VALUES (%1)").arg(marks.join(u',')));
        if (!insert) return failed(detail::errorText(s));
        const long long total = static_cast<long long>(rows.size());
        for (long long r = 0; r < total; ++r) {
            const std::vector<Value> values = importedValues(rows[static_cast<size_t>(r)], plan);
            // SQLite refuses new bindings on a statement that has been stepped until it is reset.
            sqlite3_reset(insert.get());
            for (int c = 1; c < song::Count; ++c) bindValue(insert.get(), c, values[static_cast<size_t>(c)]);
            if (sqlite3_step(insert.get()) != SQLITE_DONE) return failed(detail::errorText(s));
            // Reports rows staged, not yet in the library, and only at full slices; a last partial
            // slice brings no call.
            if (progress && (r + 1) % kImportSlice == 0) progress(r + 1, total);
        }
    }
    // The library's connection sees the staged rows only once they are committed.
    if (!run(s, "COMMIT")) return failed(detail::errorText(s));

    {
        detail::Stmt attach(h, QStringLiteral("ATTACH DATABASE ?1 AS snv_import"));
        bindValue(attach.get(), 1, Value(staging.path()));
        if (!attach || sqlite3_step(attach.get()) != SQLITE_DONE) return failed(detail::errorText(h));
    }
    const auto detach = [h] { run(h, "DETACH DATABASE snv_import"); };
    // The write lock is taken at the start, so the transaction never meets
    // another writer halfway.
    if (!run(h, "BEGIN IMMEDIATE")) {
        // The reason is read before detaching, as later calls on the connection replace its error
        // text.
        const QString why = detail::errorText(h);
        detach();
        return failed(why);
    }
    // Sorting by rowid adds the songs in the order in which the caller gave them.
    const QString copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM snv_import.rows ORDER BY rowid")
                             .arg(detail::quoteIdentifier(browse::songTable()), names.join(u','), staged.join(u','));
    if (!run(h, copy.toUtf8().constData()) || !run(h, "COMMIT")) {
        const QString why = detail::errorText(h);
        // Needed after a failed COMMIT as well, which can leave the transaction open. It must come
        // before the detach, because SQLite will not detach a database that an open transaction is
        // using.
        run(h, "ROLLBACK");
        detach();
        return failed(why);
    }
    // COMMIT does not alter this count, so it is still that of the INSERT.
    result.added = sqlite3_changes(h);
    detach();
    return result;
}

// The same progress in five wordings. For 50 of 200 the last two are "Importing: 25%" and "25%".
// The division rounds down, so 199 of 200 shows 99%, and a total of 0 shows 0%.
QStringList progressTexts(long long written, long long total) {
    const QString percent = QString::number(total > 0 ? written * 100 / total : 0) + QLatin1Char('%');
    return {QStringLiteral("Importing: %1 of %2").arg(written).arg(total),
            QStringLiteral("Importing %1/%2").arg(written).arg(total), QStringLiteral("%1/%2").arg(written).arg(total),
            QStringLiteral("Importing: ") + percent, percent};
}

QString importQuestion(const QString& database) {
    return QStringLiteral("We have detected that you installed a new Database at (") + database +
           QStringLiteral(
               ")\r\nThese can be auto loaded into your system. \r\n"
               "WARNING: This import function DOES NOT check for duplicates\r\n"
               "Do you want to import them now?");
}

QString keepQuestion(const QString& database) {
    return QStringLiteral("Do you want to save the new Database at (") + database +
           QStringLiteral(") for import later?");
}

QString manualMessage(const QString& folder) {
    return QStringLiteral("You will have to manually add the selections at (") + folder + QStringLiteral(")");
}

QString closingMessage(int added, int failed) {
    QString text = Str(added) + QStringLiteral(" Records were ADDED from this database");
    // The line on failures appears only when there were some; the advice after it is given either
    // way.
    if (failed > 0) text += QStringLiteral("\r\n") + Str(failed) + QStringLiteral(" Records could NOT be added");
    return text + QStringLiteral(
                      "\r\nWe have moved you to the last record added.\r\nYou can now edit these new selections if "
                      "needed.\r\nMove the database pointer backward (<) and edit until your edits are complete.");
}

}  // namespace snv::dbimport
