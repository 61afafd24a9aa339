/*
 * Describes the two tables of the settings database as data and builds a new database file from
 * them. CreateSetupDatabase passes a callback that creates both tables and then inserts the one
 * settings row; the first step that fails ends the chain and makes the callback return false.
 */
#include "player/settings/setup_schema.h"

#include <cmath>

#include "platform/clock.h"
#include "platform/database.h"

namespace snv {

const TableDef& setupTableDef() {
    // The order must match the numbers in setupcol, because columns are addressed by position. The
    // Reserved entries hold places: dropping one would move Use Schedule from 7 to 6 and shift all
    // that follow.
    static const TableDef t{"Setup",
                            {
                                {"SetupID", "KEY", nullptr},
                                {"Active Database", "TEXT", "''"},
                                {"Use Playlist", "BOOLEAN", "0"},
                                {"Reserved 3", "", nullptr},
                                {"Reserved 4", "", nullptr},
                                {"Reserved 5", "", nullptr},
                                {"Reserved 6", "", nullptr},
                                {"Use Schedule", "BOOLEAN", "0"},
                                {"MorS", "BOOLEAN", "0"},
                                {"Default Mix Out", "INTEGER", "10"},
                                {"Reserved 10", "", nullptr},
                                {"Use Weekday Filter", "BOOLEAN", "0"},
                                {"Use Max Plays", "BOOLEAN", "0"},
                                {"Time For New Day", "DATETIME", nullptr},
                                {"Current Day", "DATETIME", nullptr},
                                {"Current Week", "DATETIME", nullptr},
                                {"Current Month", "DATETIME", nullptr},
                            }};
    return t;
}

const TableDef& driveLookupTableDef() {
    // ReadDriveTable reads positions 1 and 2, so AliasDrive has to stay ahead of Drive.
    static const TableDef t{"DriveLookup",
                            {{"DriveID", "KEY", nullptr}, {"AliasDrive", "TEXT", "''"}, {"Drive", "TEXT", "''"}}};
    return t;
}

QString defaultActiveDatabase() { return QStringLiteral("c:\\ktrvsnv\\dj1.mdb"); }

bool CreateSetupDatabase(const QString& path, QString* error) {
    return CreateDatabaseFile(
        path,
        [](Database& db) {
            // Dates count days, with the time of day as the fraction, so floor leaves midnight:
            // 45000.75 becomes 45000.
            const double today = std::floor(clock().now());
            const double newDay = 2.0 / 1440.0;  // 12:02:00 AM, the first time the setup screen offers
            // The insert comes last because it needs the Setup table. SetupID is left out of the
            // column list as the key, and ?3 is bound once but fills day, week and month alike.
            // DriveLookup starts without rows, with which MapNetPath leaves every letter as it is.
            return createTable(db, setupTableDef()) && createTable(db, driveLookupTableDef()) &&
                   db.executeNative(
                       QStringLiteral("INSERT INTO \"Setup\" (\"Active Database\", \"Use Playlist\", \"Use Schedule\", "
                                      "\"MorS\", \"Default Mix Out\", \"Use Weekday Filter\", \"Use Max Plays\", "
                                      "\"Time For New Day\", \"Current Day\", \"Current Week\", \"Current Month\") "
                                      "VALUES (?1, 0, 0, 0, 10, 0, 0, ?2, ?3, ?3, ?3)"),
                       {Value(defaultActiveDatabase()), Value::date(newDay), Value::date(today)});
        },
        error);
}

}  // namespace snv
