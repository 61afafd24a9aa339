#pragma once
// A music database file for the engine's tests: a new install's tables, the
// stored queries the engine opens, and songs added through a recordset.

#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/selection/song_row.h"

namespace snv::selection::fixtures {

// The engine's stored queries as the catalogue writes them.
inline const std::pair<const char*, const char*> kEngineQueries[] = {
    {"BPSort", "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Artist], "
               "Recordings1.[Last Played];"},
    {"Title Sort", "SELECT * from Recordings1 ORDER BY Recordings1.[Title];"},
    {"Timed Promo", "SELECT * from Recordings1 Where (Recordings1.[Source] = 'Timed Promo');"},
    {"SRequest", "SELECT * from Recordings1 Where (Recordings1.[Sel] >0) ORDER BY Recordings1.[Sel]DESC, "
                 "Recordings1.[Last Played];"},
    {"HotList", "SELECT * from Recordings1 where (Recordings1.[T40] >0)or (Recordings1.[C40]>0) or (Recordings1.[D40] >0) "
                "or (Recordings1.[AM40] >0);"},
    {"LeastPlayed", "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Total Request];"},
    {"LastPlay", "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Last Played];"},
    {"NormSel", "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0);"},
    {"Special Sort", "SELECT * from Recordings1 Where (Recordings1.[Source] <>'')ORDER BY Recordings1.[Source],Recordings1.[Title];"},
    {"CDNow", "SELECT * from Recordings1 Where (Recordings1.[Format] Like 'CD*') ORDER BY Recordings1.[Format], "
              "Recordings1.[RecID];"},
};

// Makes a new music database at `path` with the engine's stored queries.
inline bool makeMusicDatabase(const QString& path, QString* error) {
    if (!CreateMusicDatabase(path, error)) return false;
    Database db = Database::open(path, error, Database::Sharing::Separate);
    if (!db.isOpen()) return false;
    for (const auto& [name, text] : kEngineQueries) {
        if (!db.createQueryDef(QString::fromUtf8(name), QString::fromUtf8(text))) {
            if (error) *error = db.lastError();
            return false;
        }
    }
    return true;
}

// Adds a song row: every field the row holds a value for (the key and the
// reserved columns aside); the others take the table's defaults. Returns the
// new RecID, or -1.
inline long long addSong(const Database& db, const SongRow& row) {
    Recordset rs;
    if (!rs.open(db, QStringLiteral("Recordings1")) || !rs.AddNew()) return -1;
    for (int i = 1; i < fld::kCount; ++i) {
        if (i == 10 || i == 32 || i == 35 || i == 36 || i == 53) continue;
        if (!row[i].isNull() && !rs.setValue(i, row[i])) return -1;
    }
    if (!rs.Update()) return -1;
    return rs.LastModified();
}

}  // namespace snv::selection::fixtures
