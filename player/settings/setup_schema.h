#pragma once
// The settings database Setup.mdb as a new install gets it:
//  - Setup: its first row is the settings row, columns addressed by position
//    (1 Active Database ... 16 Current Month);
//  - DriveLookup: the drive letter pairs of remote use (1 AliasDrive, 2 Drive).

#include <QString>

#include "platform/tabledef.h"

namespace snv {

namespace setupcol {
enum : int {
    SetupID = 0,
    ActiveDatabase = 1,
    UsePlaylist = 2,
    UseSchedule = 7,
    MorS = 8,
    DefaultMixOut = 9,
    UseWeekdayFilter = 11,
    UseMaxPlays = 12,
    TimeForNewDay = 13,
    CurrentDay = 14,
    CurrentWeek = 15,
    CurrentMonth = 16,
    Count = 17
};
}  // namespace setupcol

const TableDef& setupTableDef();
const TableDef& driveLookupTableDef();

// The music database a new install uses.
QString defaultActiveDatabase();

// Makes a new settings database file with its settings row: the default music
// database, every option off, a charted song every 10 songs, the new day at
// 12:02 AM and today's date as the last daily, weekly and monthly rollover.
// Fails (making nothing) when the file exists.
bool CreateSetupDatabase(const QString& path, QString* error = nullptr);

}  // namespace snv
