// The station files of a new install folder and the layout of snvmgr.mdb.
#include <gtest/gtest.h>

#include <QDir>

#include "platform/database.h"
#include "platform/recordset.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

class StationFilesTest : public testing::StationTest {};

TEST_F(StationFilesTest, ANewInstallFolderGetsTheIdFileHoldingNoneAndAnEmptyDatabase) {
    // The function is called directly here, without install(), because its effect on a folder that
    // holds neither file is what is tested.
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    EXPECT_EQ(fileBytes("station/stid.txt"), "none\r\n");
    Database db = stationDb();
    ASSERT_TRUE(db.isOpen());
    // A count of 0 shows two things at once: the table exists, and no row was put in it.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Schedule\"")->toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM \"Transfer\"")->toInt(), 0);
}

TEST_F(StationFilesTest, AnExistingInstallKeepsWhatItHasAndGetsNothingNew) {
    // Either file means the folder was installed before: a missing stid.txt stays missing.
    ASSERT_TRUE(CreateStationDatabase(home.filePath("snvmgr.mdb")));
    // Only the database is present now. The call still returns true, since leaving an existing
    // install alone counts as success.
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    EXPECT_FALSE(exists("station/stid.txt"));

    // mkpath also succeeds when the folder exists, so this half does not depend on what the first
    // half left behind.
    QDir(home.path()).mkpath("station");
    writeFile("station/stid.txt", "FM53749\r\n");
    // The mirror case: the id file alone marks the folder as installed, so the removed database
    // must not be made again and the id must keep its bytes.
    QFile::remove(home.filePath("snvmgr.mdb"));
    ASSERT_TRUE(EnsureNewInstallStationFiles());
    EXPECT_FALSE(exists("snvmgr.mdb"));
    EXPECT_EQ(fileBytes("station/stid.txt"), "FM53749\r\n");
}

TEST_F(StationFilesTest, EveryFixedColumnStandsAtItsPosition) {
    install();
    Database db = stationDb();
    Recordset schedule, transfer;
    ASSERT_TRUE(schedule.open(db, "Schedule"));
    ASSERT_TRUE(transfer.open(db, "Transfer"));
    // Each pair ties a column number to the name expected there. Rows are read by these numbers,
    // so a column inserted or moved in the table would shift the ones after it and make readers
    // take the wrong field without an error.
    const std::vector<std::pair<int, const char*>> scheduleColumns = {
        {schedule_col::ID, "ID"},
        {schedule_col::Name, "Name"},
        {schedule_col::Power, "Power"},
        {schedule_col::ProgramRestart, "ProgramRestart"},
        {schedule_col::SystemBoot, "SystemBoot"},
        {schedule_col::WarnBoot, "WarnBoot"},
        {schedule_col::DOMALL, "DOMALL"},
        {schedule_col::DOM1, "DOM1"},
        {schedule_col::DOWALL, "DOWALL"},
        {10, "Mo"},
        {11, "Tu"},
        {12, "We"},
        {13, "Th"},
        {14, "Fr"},
        {15, "Sa"},
        {16, "Su"},
        {schedule_col::NewDB1, "NewDB1"},
        {schedule_col::NewDB2, "NewDB2"},
        {schedule_col::STime, "STime"},
        {schedule_col::UseStartDate, "UseStartDate"},
        {schedule_col::StartDate, "Start Date"},
        {schedule_col::ETime, "ETime"},
        {schedule_col::UseEndDate, "UseEndDate"},
        {schedule_col::EndDate, "End Date"},
        {schedule_col::RunNow, "Run Now"},
        {schedule_col::BlockPty, "BlockPty"},
        {schedule_col::BlockPtyCnt, "BlockPtyCnt"},
        {schedule_col::CDEnable, "CDEnable"},
        {schedule_col::FadeOut, "FadeOut"},
        {schedule_col::EndOfSelection, "EndOfSelection"},
        {schedule_col::EndOfSet, "EndOfSet"},
        {schedule_col::NextRunDate, "NextRunDate"},
        {schedule_col::RunningNow, "RunningNow"},
    };
    // The position is printed on failure; after an inserted column, the first one reported shows
    // where the shift begins.
    for (const auto& [position, name] : scheduleColumns) EXPECT_EQ(schedule.fieldName(position), name) << position;
    // The weekdays stand in the table above as bare numbers 10 to 16; these two checks tie both
    // ends of that run to the constants, which loops over the days rely on.
    EXPECT_EQ(schedule_col::Mo, 10);
    EXPECT_EQ(schedule_col::Su, 16);
    // The clip columns are reached by name.
    for (const char* name :
         {"UseEndClip", "EndClipName", "EndClipTime", "UseRestartClip", "RestartClipName", "RestartClipTime"})
        EXPECT_GE(schedule.fieldOrdinal(name), 0) << name;

    // Four Transfer columns are checked by position, and the names after them for presence only.
    for (const auto& [position, name] : std::vector<std::pair<int, const char*>>{{transfer_col::Name, "Name"},
                                                                                 {transfer_col::Web_Flag, "Web_Flag"},
                                                                                 {transfer_col::DOM1, "DOM1"},
                                                                                 {transfer_col::HostPath, "HostPath"}})
        EXPECT_EQ(transfer.fieldName(position), name) << position;
    for (const char* name :
         {"Power", "BlockPtyCnt", "StartProgName", "Type1", "DatabaseToUse", "RestartClipName", "EndClipName"})
        EXPECT_GE(transfer.fieldOrdinal(name), 0) << name;
}

TEST_F(StationFilesTest, YesNoFieldsReadBackAsTrueOrFalseAndANewRowHoldsFalse) {
    install();
    Database db = stationDb();
    // A row added by a plain SQLite client, as an operator's tool would.
    ASSERT_TRUE(db.executeNative("INSERT INTO \"Schedule\" (\"Name\", \"Su\") VALUES ('Sunday only', 1)"));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Schedule"));
    // The row was stored with the integer 1, yet the field must come back as a Bool, whose text is
    // True rather than 1.
    EXPECT_EQ(rs.value(schedule_col::Su).kind(), Value::Kind::Bool);
    EXPECT_EQ(rs.value(schedule_col::Su).toText(), "True");
    // The loop covers positions 10 to 15, Monday to Saturday, and stops before Su, the one day
    // that was set.
    for (int day = schedule_col::Mo; day < schedule_col::Su; ++day) EXPECT_EQ(rs.value(day).toText(), "False") << day;
    EXPECT_EQ(rs.value(schedule_col::RunNow).toText(), "False");
}

TEST_F(StationFilesTest, TheEditorsOrderByNameIgnoresCase) {
    install();
    Database db = stationDb();
    // The names go in unsorted and in mixed case, so neither insertion order nor a plain byte
    // order gives the expected list.
    for (const char* name : {"beta", "Alpha", "gamma", "ALPHA 2"})
        ASSERT_TRUE(db.execute("INSERT INTO [Schedule] ([Name]) VALUES (?)", {Value(name)}));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "select * from [Schedule] Order by [Name]"));
    QStringList names;
    // value() reads the current row, so MoveNext has to follow each read for the loop to reach the
    // end.
    for (; !rs.Eof(); rs.MoveNext()) names << rs.value(schedule_col::Name).toText();
    // By bytes, ALPHA 2 would come before Alpha, because a capital L sorts before a small one.
    // Ignoring case, Alpha is the beginning of ALPHA 2 and so comes first.
    EXPECT_EQ(names, QStringList({"Alpha", "ALPHA 2", "beta", "gamma"}));
}

}  // namespace
}  // namespace snv
