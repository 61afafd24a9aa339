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

namespace snv {

// Ordinals of the song table that code addresses by position.
namespace song {
enum : int {
    RecID = 0, Title = 1, Artist = 2, Field1 = 3, Category = 4, Type = 5, Speed = 6, LongTitle = 7, Sel = 8,
    TotalRequest = 9, MinTimeBetweenPlays = 11, LastPlayed = 12, MaxPlayDay = 13, HowManyToday = 14,
    MaxPlayWeek = 15, HowManyThisWeek = 16, MaxMonth = 17, HowManyThisMonth = 18, ValidStartTime = 19,
    ValidEndTime = 20, ValidStartTime2 = 21, ValidEndTime2 = 22, ValidMonday = 23, ValidSunday = 29, Drive = 30,
    AliasDrive = 31, AccessDate = 33, CreationDate = 34, Size = 37, Format = 38, Source = 39, MixOut = 40, T40 = 41,
    C40 = 42, D40 = 43, AM40 = 44, RTW = 45, RequestThisMonth = 46, RequestAllTime = 47, StartVol = 48,
    StartPos = 49, EndPos = 50, FadeIn = 51, FadeOut = 52, ScheduleSelect = 54, DailyReset = 55, WeeklyReset = 56,
    MonthlyReset = 57, Length = 58, RequestWeek1 = 59, RequestWeek4 = 62, Count = 63
};
}  // namespace song

const TableDef& songTableDef();
const TableDef& typeLookupTableDef();
const TableDef& categoryWeightsTableDef();
const TableDef& scheduleTableDef();
const TableDef& playlistTableDef();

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
// order from an index much smaller than the table; the schedule evaluation
// finds the songs whose Schedule Select changes in one. False when the database
// has no song table or an index cannot be made; the indexes made stay.
bool EnsureSongIndexes(Database& db);

}  // namespace snv
