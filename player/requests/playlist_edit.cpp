#include "player/requests/playlist_edit.h"

#include "platform/db_lock.h"
#include "platform/logging.h"
#include "platform/text.h"
#include "player/library/schema.h"
#include "player/library/song_table.h"

namespace snv::requests {

namespace {

// Every Sel to 0: each value but 0 is either below or above it, so both
// ranges and the empty values are found through the Sel index.
bool clearEverySel(Database& db) {
    return db.executeNative(QStringLiteral("UPDATE \"Recordings1\" SET %1 = 0 WHERE %1 IS NULL OR %1 < 0 OR %1 > 0")
                                .arg(songColumnSql(song::Sel)));
}

}  // namespace

bool EnsurePlaylistEditTable(Database& db) {
    return db.executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"PlaylistEdit\" (\"ID\" INTEGER PRIMARY KEY CHECK (\"ID\" = 1), "
                       "\"Began\" TEXT)"));
}

bool BeginPlaylistEdit(Database& db) {
    if (!EnsurePlaylistEditTable(db)) return false;
    Transaction tx(db);
    if (!tx.active()) return false;
    if (!clearEverySel(db)) return false;
    if (!db.executeNative(QStringLiteral("INSERT OR REPLACE INTO \"PlaylistEdit\" (\"ID\", \"Began\") "
                                         "VALUES (1, datetime('now', 'localtime'))")))
        return false;
    return tx.commit();
}

bool RemovePlaylistEditMark(Database& db) {
    return EnsurePlaylistEditTable(db) && db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEdit\""));
}

std::optional<bool> PlaylistEditMarked(Database& db) {
    if (!db.isTable(QStringLiteral("PlaylistEdit"))) return false;
    const std::optional<Value> n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"PlaylistEdit\""));
    if (!n) return std::nullopt;
    return n->toInt() > 0;
}

std::optional<long long> UndoUnsavedPlaylistEdit(Database& db) {
    const std::optional<bool> marked = PlaylistEditMarked(db);
    if (!marked) return std::nullopt;
    if (!*marked) return 0;
    Transaction tx(db);
    if (!tx.active()) return std::nullopt;
    const std::optional<Value> numbered = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM \"Recordings1\" WHERE %1 > 0").arg(songColumnSql(song::Sel)));
    if (!numbered || !clearEverySel(db) || !RemovePlaylistEditMark(db) || !tx.commit()) return std::nullopt;
    return numbered->toInt();
}

void UndoUnsavedPlaylistEditAtStart(const QString& dbPath, DatabaseLock& lock) {
    QString why;
    Database db = Database::open(dbPath, &why, Database::Sharing::Separate);
    if (!db.isOpen()) {
        Warning(QStringLiteral("Start: unsaved playlist edit: the music database cannot be opened: ") + why);
        return;
    }
    const std::optional<bool> marked = PlaylistEditMarked(db);
    if (!marked) {
        Warning(QStringLiteral("Start: unsaved playlist edit: ") + db.lastError());
        return;
    }
    if (!*marked) return;
    // Another copy with the database open may be editing a playlist itself.
    if (!lock.lockExclusive()) {
        Notice(
            QStringLiteral("Start: a playlist edit is marked in the music database while another copy of the "
                           "program has it open; its order numbers are left to that copy"));
        return;
    }
    const std::optional<long long> cleared = UndoUnsavedPlaylistEdit(db);
    lock.lockShared();
    if (!cleared) {
        Warning(QStringLiteral("Start: unsaved playlist edit: the order numbers cannot be cleared: ") + db.lastError());
        return;
    }
    Notice(QStringLiteral("Start: a playlist edit an earlier run left unsaved was undone; %1 songs lost their order "
                          "number")
               .arg(*cleared));
}

}  // namespace snv::requests
