#pragma once
// A music database file for the engine's tests: a new install's tables, the
// stored query catalogue, and songs added through a recordset.

#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/library/query_catalogue.h"
#include "player/selection/song_row.h"

namespace snv::selection::fixtures {

// Makes a new music database at `path` with the stored query catalogue.
inline bool makeMusicDatabase(const QString& path, QString* error) {
    if (!CreateMusicDatabase(path, error)) return false;
    Database db = Database::open(path, error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    for (const StoredQuery& q : queryCatalogue(15)) {
        if (!db.createQueryDef(q.name, q.text)) {
            if (error) *error = db.lastError();
            return false;
        }
    }
    return true;
}

// A new music database at `path` (as makeMusicDatabase), open on a connection
// of its own; closed when it cannot be made.
inline Database newMusicDatabase(const QString& path, QString* error) {
    if (!makeMusicDatabase(path, error)) return Database();
    return Database::open(path, error, Database::Sharing::Separate);
}

// Adds a song row: every field the row holds a value for (the key and the
// reserved columns aside); the others take the table's defaults. Returns the
// new RecID, or -1.
inline long long addSong(const Database& db, const SongRow& row) {
    Recordset rs;
    if (!rs.open(db, QStringLiteral("Recordings1")) || !rs.AddNew()) return -1;
    for (int i = 1; i < song::Count; ++i) {
        if (i == 10 || i == 32 || i == 35 || i == 36 || i == 53) continue;
        if (!row[i].isNull() && !rs.setValue(i, row[i])) return -1;
    }
    if (!rs.Update()) return -1;
    return rs.LastModified();
}

}  // namespace snv::selection::fixtures
