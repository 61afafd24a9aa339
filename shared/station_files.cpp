/*
 * Sets up the station manager's part of an install folder that holds neither the id file nor the
 * database. Two table definitions, each built once and then shared by reference, go to createTable
 * inside the callback of CreateDatabaseFile. The entry point for a new install tests for both
 * files, then makes the folder, the database, the web templates and last the id file, and returns
 * one combined result. The order of the columns is part of the contract, because the position
 * constants in the header index into it.
 */
#include "shared/station_files.h"

#include "platform/database.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/tabledef.h"
#include "shared/web_templates.h"

namespace snv {

namespace {

// These helpers set a column's type and default. The default "0" makes a yes/no column False in a
// new row; a column that needs another start value is written out in its table instead.
ColumnDef yesNo(const char* name) { return {name, "BOOLEAN", "0"}; }
ColumnDef text(const char* name) { return {name, "TEXT", nullptr}; }
ColumnDef number(const char* name) { return {name, "INTEGER", nullptr}; }
ColumnDef when(const char* name) { return {name, "DATETIME", nullptr}; }
// Holds a place so that the columns after it keep their numbers: without Reserved 24 to 27, STime
// would move from position 28 to 24.
ColumnDef reserved(const char* name) { return {name, "", nullptr}; }

// The columns stand in position order, counted from 0, and schedule_col repeats those numbers by
// hand. A column inserted in the middle would shift all later ones away from their constants;
// after RunningNow, at 46, the next free position is 47.
const TableDef& scheduleTableDef() {
    static const TableDef t{"Schedule",
                            {
                                {"ID", "KEY", nullptr},
                                text("Name"),
                                yesNo("Power"),
                                yesNo("ProgramRestart"),
                                yesNo("SystemBoot"),
                                yesNo("WarnBoot"),
                                yesNo("DOMALL"),
                                number("DOM1"),
                                yesNo("UseEndClip"),
                                yesNo("DOWALL"),
                                yesNo("Mo"),
                                yesNo("Tu"),
                                yesNo("We"),
                                yesNo("Th"),
                                yesNo("Fr"),
                                yesNo("Sa"),
                                yesNo("Su"),
                                text("NewDB1"),
                                text("NewDB2"),
                                text("EndClipName"),
                                number("EndClipTime"),
                                yesNo("UseRestartClip"),
                                text("RestartClipName"),
                                number("RestartClipTime"),
                                reserved("Reserved 24"),
                                reserved("Reserved 25"),
                                reserved("Reserved 26"),
                                reserved("Reserved 27"),
                                when("STime"),
                                yesNo("UseStartDate"),
                                when("Start Date"),
                                reserved("Reserved 31"),
                                reserved("Reserved 32"),
                                when("ETime"),
                                yesNo("UseEndDate"),
                                when("End Date"),
                                yesNo("Run Now"),
                                reserved("Reserved 37"),
                                reserved("Reserved 38"),
                                yesNo("BlockPty"),
                                number("BlockPtyCnt"),
                                yesNo("CDEnable"),
                                yesNo("FadeOut"),
                                // A new schedule stops at the end of the selection: one stop option is
                                // always chosen, and the editor would otherwise ask at the first tick.
                                {"EndOfSelection", "BOOLEAN", "1"},
                                yesNo("EndOfSet"),
                                when("NextRunDate"),
                                yesNo("RunningNow"),
                            }};
    return t;
}

const TableDef& transferTableDef() {
    // The lambda runs once, on the first call, and lets a loop add columns before the definition
    // becomes const.
    static const TableDef t = [] {
        TableDef def{"Transfer",
                     {
                         {"ID", "KEY", nullptr},
                         text("Name"),
                         yesNo("Power"),
                         yesNo("Web_Flag"),
                         number("BlockPtyCnt"),
                         text("StartProgName"),
                         text("Type1"),
                         number("DOM1"),
                         text("DatabaseToUse"),
                         text("RestartClipName"),
                         text("EndClipName"),
                         // Empty until the operator answers "Connect to the Internet?".
                         {"WebConnect", "BOOLEAN", nullptr},
                     }};
        static const char* const kReserved[] = {
            "Reserved 12", "Reserved 13", "Reserved 14", "Reserved 15", "Reserved 16", "Reserved 17", "Reserved 18",
            "Reserved 19", "Reserved 20", "Reserved 21", "Reserved 22", "Reserved 23", "Reserved 24", "Reserved 25"};
        // Twelve columns, 0 to 11, are in place here. The fourteen reserved names take 12 to 25,
        // so HostPath lands on 26, the value of transfer_col::HostPath.
        for (const char* name : kReserved) def.columns.push_back(reserved(name));
        def.columns.push_back(text("HostPath"));
        return def;
    }();
    return t;
}

}  // namespace

bool CreateStationDatabase(const QString& path, QString* error) {
    // The callback returns false as soon as one table fails, and Transfer is not tried after a
    // failed Schedule.
    return CreateDatabaseFile(
        path, [](Database& db) { return createTable(db, scheduleTableDef()) && createTable(db, transferTableDef()); },
        error);
}

bool EnsureNewInstallStationFiles() {
    // True here means that there is nothing to do, not that both files exist: one of them is
    // enough to mark an existing install.
    if (pathExists(StationIdPath()) || pathExists(StationDatabasePath())) return true;
    if (!EnsureInstallFolder()) return false;
    // The path is mapped here because CreateStationDatabase passes it on just as it gets it.
    const bool database = CreateStationDatabase(MapPath(StationDatabasePath()));
    const bool templates = WriteWebTemplates();
    return WriteLines(StationIdPath(), {QStringLiteral("none")}, ItemWriter::Mode::Replace, true) && database &&
           templates;
}

}  // namespace snv
