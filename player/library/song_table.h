#pragma once
// The song table Recordings1 as the program reads it: every column by its
// ordinal (the order is part of the file format; every stored query over the
// table returns all 63 columns in it), what kind of item a row is (told by
// its Long title), the role a row plays (told by Source), the chart column
// of each chart intro role and the weekday columns.
//
// Row kinds, from Long title (compared with case, as written):
//   - playlist header: the first four characters are "DJPL"; characters 5
//     to 8 "Rand" make it a random playlist ("DJPLRand", "DJPLRandom");
//   - CD row: the first two characters are "CD" ("CD Media - " and the disc);
//   - internet item: begins with "http";
//   - drive path: a drive letter, ":" and a slash ("c:\music\a.mp3"), or a
//     native absolute path, which the program keeps unchanged for a file
//     outside the install folder and the drive table (platform/paths.h);
//   - none of them: anything else, an empty text and Null.
//
// Roles, from Source: Null or "" is a normal song; "Timed Promo", "Snipit"
// and the chart intros "Top40", "TopAC", "TopDance", "TopRequest" (exact
// text); any other text is a special item of no known role.

#include <QString>

#include "platform/value.h"

namespace snv {

// Ordinals of the song table.
namespace song {
enum : int {
    RecID = 0,
    Title = 1,
    Artist = 2,
    Field1 = 3,
    Category = 4,
    Type = 5,
    Speed = 6,
    LongTitle = 7,
    Sel = 8,
    TotalRequest = 9,
    Reserved10 = 10,
    MinTimeBetweenPlays = 11,
    LastPlayed = 12,
    MaxPlayDay = 13,
    HowManyToday = 14,
    MaxPlayWeek = 15,
    HowManyThisWeek = 16,
    MaxMonth = 17,
    HowManyThisMonth = 18,
    ValidStartTime = 19,
    ValidEndTime = 20,
    ValidStartTime2 = 21,
    ValidEndTime2 = 22,
    ValidMonday = 23,
    ValidTuesday = 24,
    ValidWednesday = 25,
    ValidThursday = 26,
    ValidFriday = 27,
    ValidSaturday = 28,
    ValidSunday = 29,
    Drive = 30,
    AliasDrive = 31,
    Reserved32 = 32,
    AccessDate = 33,
    CreationDate = 34,
    Reserved35 = 35,
    Reserved36 = 36,
    Size = 37,
    Format = 38,
    Source = 39,
    MixOut = 40,
    T40 = 41,
    C40 = 42,
    D40 = 43,
    AM40 = 44,
    RTW = 45,
    RequestThisMonth = 46,
    RequestAllTime = 47,
    StartVol = 48,
    StartPos = 49,
    EndPos = 50,
    FadeIn = 51,
    FadeOut = 52,
    Reserved53 = 53,
    ScheduleSelect = 54,
    DailyReset = 55,
    WeeklyReset = 56,
    MonthlyReset = 57,
    Length = 58,
    RequestWeek1 = 59,
    RequestWeek2 = 60,
    RequestWeek3 = 61,
    RequestWeek4 = 62,
    Count = 63
};
}  // namespace song

// The column's name in the table ("Long title" for 7); empty outside 0..62.
QString songColumnName(int ordinal);
// The column's name quoted for a statement's text ("\"Long title\"" for 7):
// statements over the song table name their columns through it.
QString songColumnSql(int ordinal);
// The same for a query text in the Jet dialect of recordset sources ("[Long title]").
QString songColumnJet(int ordinal);

enum class SongRowKind { None, PlaylistHeader, CdRow, InternetItem, DrivePath };

SongRowKind songRowKind(const Value& longTitle);
bool isPlaylistHeader(const Value& longTitle);
// A playlist header whose characters 5 to 8 are "Rand".
bool isRandomPlaylist(const Value& longTitle);
bool isCdRow(const Value& longTitle);

enum class SongRole { Normal, TimedPromo, Snipit, Top40, TopAC, TopDance, TopRequest, Other };

SongRole songRole(const Value& source);
// The Source text of a role; empty for Normal and Other.
QString songRoleText(SongRole role);
// The chart column that holds the position an intro role introduces
// (T40, C40, D40, AM40); -1 for every other role.
int introChartColumn(SongRole role);

// The yes/no column of a weekday numbered 1 (Sunday) to 7 (Saturday):
// 1 -> Valid Sunday (29), 2..7 -> Valid Monday..Valid Saturday (23..28);
// -1 outside 1..7.
int weekdayColumn(int weekday);

}  // namespace snv
