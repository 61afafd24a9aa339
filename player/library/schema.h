#pragma once
// The music database's tables as a new install gets them (dj1.mdb):
//  - Recordings1: the song table, 63 columns addressed by ordinal;
//  - Type Lookup: the categories, with the built-in ones (keys below 20);
//  - Category Weights and the stored query DSearch over it: one weights row
//    per category (weight, count), after a placeholder first row that the
//    weight cycle's scans pass over;
//  - Schedule: the category schedules, with the protected row "Always";
//  - Playlist: the songs of the saved playlists.

#include <QString>
#include <QStringList>

#include "platform/database.h"
#include "platform/tabledef.h"
#include "player/library/song_table.h"

namespace snv {

const TableDef& songTableDef();
const TableDef& typeLookupTableDef();
const TableDef& categoryWeightsTableDef();
const TableDef& scheduleTableDef();
const TableDef& playlistTableDef();
// Ordinals of the table Playlist (0 and 5 are neither read nor written).
namespace playlist {
enum : int { SongRecID = 1, PlaylistRecID = 2, EntryTitle = 3, PlaylistName = 4, PlayOrder = 6 };
}

// The built-in categories of Type Lookup, keys 1 upwards.
QStringList builtInCategories();
// Type of the first weights row, which stands for no category.
QString weightsPlaceholderType();
// The stored query over Category Weights that the program opens as "DSearch".
QString dsearchQueryText();

// Makes a new music database file with all its tables, indexes and starting
// rows. Fails (making nothing) when the file exists.
bool CreateMusicDatabase(const QString& path, QString* error = nullptr);

// Creates the song table's indexes for the selection engine's stage queries
// when they are missing (a database made before them, or from elsewhere):
// Source and Sel find the few timed promos, requests and special records
// without reading the table; rotation, block and chart keys are read in their
// order from an index much smaller than the table (those of the selectable
// songs from partial indexes, so that a Schedule Select pass changes one
// entry per index and changed song); the schedule evaluation tells whether
// any Schedule Select changes from its marks' columns and those indexes.
// Drops the earlier versions' indexes that carried Schedule Select in every
// entry. False when the database has no song table or an index cannot be
// made or dropped; the indexes made stay.
// The library editor's sorts and its duplicate test read Long title, Title
// and Artist through their indexes, in the order without regard to case that
// the stored queries sort by.
bool EnsureSongIndexes(Database& db);

// Gives the song table of a database made by an earlier version the
// defaults any SQLite client can use (its reset dates called a function only
// this program registers); rows stay as they are. True when the table has
// them now; false when there is no song table or it cannot be changed.
bool EnsureStandardDefaults(Database& db);

}  // namespace snv
