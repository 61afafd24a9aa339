#include "player/library/db_import.h"

#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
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
