#include "player/library/db_import.h"

#include <QStringList>

#include "platform/database.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/sqlitestmt.h"
#include "platform/text.h"
#include "player/library/browse.h"
#include "player/library/song_table.h"

namespace snv::dbimport {

namespace {
bool isDrivePath(const QString& item) { return item.size() >= 2 && item[1] == QLatin1Char(':'); }
}  // namespace

QString installListPath() { return QStringLiteral("c:\\ktrvsnv\\linstall.txt"); }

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
        if (lastTwo.size() > 2) lastTwo.removeFirst();
    }
    return importFolder(lastTwo);
}

QString importDatabase(const QString& folder) { return folder + QStringLiteral("\\djimp.mdb"); }

void copyImportRow(const std::vector<Value>& row, Recordset& target) {
    for (int c = 1; c < song::Count && c < static_cast<int>(row.size()); ++c) {
        const Value& v = row[static_cast<size_t>(c)];
        if (v.isNull() || (v.kind() == Value::Kind::Text && v.toText().isEmpty())) continue;
        target.setValue(c, v);  // a refused value leaves the default
    }
}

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
    blank.CancelUpdate();
    return plan;
}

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

ImportResult addRows(Database& library, const ImportPlan& plan, const std::vector<std::vector<Value>>& rows,
                     const std::function<void(long long written, long long total)>& progress) {
    ImportResult result;
    sqlite3* h = library.handle();
    if (!h) {
        result.error = QStringLiteral("the library is not open");
        return result;
    }
    const auto exec = [h](const char* sql) { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    QStringList names, marks;
    for (int c = 1; c < song::Count; ++c) {
        names << songColumnSql(c);
        marks << QStringLiteral("?%1").arg(c);
    }
    // The write lock is taken at the start, so the transaction never meets
    // another writer halfway.
    if (!exec("BEGIN IMMEDIATE")) {
        result.error = detail::errorText(h);
        return result;
    }
    {
        detail::Stmt insert(h,
                            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(detail::quoteIdentifier(browse::songTable()), names.join(u','), marks.join(u',')));
        if (!insert) result.error = detail::errorText(h);
        const long long total = static_cast<long long>(rows.size());
        for (long long r = 0; result.error.isEmpty() && r < total; ++r) {
            const std::vector<Value> values = importedValues(rows[static_cast<size_t>(r)], plan);
            sqlite3_reset(insert.get());
            for (int c = 1; c < song::Count; ++c) bindValue(insert.get(), c, values[static_cast<size_t>(c)]);
            if (sqlite3_step(insert.get()) != SQLITE_DONE) {
                result.error = detail::errorText(h);
                break;
            }
            ++result.added;
            if (progress && (r + 1) % kImportSlice == 0) progress(r + 1, total);
        }
    }
    if (result.error.isEmpty() && !exec("COMMIT")) result.error = detail::errorText(h);
    if (!result.error.isEmpty()) {
        exec("ROLLBACK");
        result.added = 0;
    }
    return result;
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
    if (failed > 0) text += QStringLiteral("\r\n") + Str(failed) + QStringLiteral(" Records could NOT be added");
    return text + QStringLiteral(
                      "\r\nWe have moved you to the last record added.\r\nYou can now edit these new selections if "
                      "needed.\r\nMove the database pointer backward (<) and edit until your edits are complete.");
}

}  // namespace snv::dbimport
