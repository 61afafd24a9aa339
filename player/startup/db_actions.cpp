/*
 * Carries out the setup screen's database actions: copies are left to BackupDatabase, while
 * emptying the song table is done here by SQL in a transaction.
 */
#include "player/startup/db_actions.h"

#include <QFileInfo>

#include "platform/database.h"
#include "platform/paths.h"
#include "player/startup/db_files.h"

namespace snv {

bool PrepareRestore(const QString& chosen, QString* error) {
    return BackupDatabase(chosen, dbfile::Restore(), /*replace=*/true, error);
}

QString FreeNumberedDatabaseName() {
    int n = 2;
    while (QFileInfo::exists(MapPath(NumberedDatabaseName(n)))) ++n;
    return NumberedDatabaseName(n);
}

bool CopyToNewDatabase(const QString& dbPath, QString* made, QString* error) {
    const QString name = FreeNumberedDatabaseName();
    // Another file may take the name after the search found it free; without replace, the copy
    // then fails instead of overwriting that file.
    if (!BackupDatabase(dbPath, name, /*replace=*/false, error)) return false;
    if (made) *made = name;
    return true;
}

bool ClearSongTable(const QString& dbPath, QString* error) {
    QString why;
    Database db = Database::open(dbPath, &why);
    bool ok = db.isOpen();
    if (ok) {
        // The inner block ends the transaction object before the count below runs.
        Transaction tx(db);
        ok = tx.active() && db.executeNative(QStringLiteral("DELETE FROM \"Recordings1\"")) && tx.commit();
        if (!ok) why = db.lastError();
    }
    if (ok) {
        // Counted after the commit, so true rests on the table as stored and not only on the
        // DELETE having run.
        const auto left = db.scalar(QStringLiteral("SELECT count(*) FROM \"Recordings1\""));
        ok = left && left->toInt() == 0;
        if (!ok) why = QStringLiteral("rows remain in Recordings1");
    }
    if (!ok && error) *error = why;
    return ok;
}

}  // namespace snv
