/*
 * Creates a setup database and reads it back through a Recordset: the tables, the names and places
 * of the columns, and the start values of the one settings row. A virtual clock is installed first
 * because three of those values come from the current day. Last, the row is edited and the drive
 * table is found empty.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "player/settings/setup_schema.h"

namespace snv {

TEST(SetupSchema, SettingsRowAndDriveTable) {
    // The .75 is 6 PM; the current day, week and month must drop it and hold 45123.
    VirtualClock vc(45123.75);
    setClock(&vc);
    QTemporaryDir dir;
    const QString path = dir.filePath("Setup.mdb");
    QString error;
    ASSERT_TRUE(CreateSetupDatabase(path, &error)) << error.toStdString();
    // A second call for the same path is refused, so existing settings are not overwritten.
    EXPECT_FALSE(CreateSetupDatabase(path));
    Database db = Database::open(path, &error, Database::Sharing::Separate);
    ASSERT_TRUE(db.isOpen());
    EXPECT_EQ(db.tableNames(), QStringList({"Setup", "DriveLookup"}));

    Recordset rs;
    ASSERT_TRUE(rs.open(db, "select * from [Setup]"));
    ASSERT_EQ(rs.RecordCount(), 1);
    ASSERT_EQ(rs.fieldCount(), 17);
    // Ordinals count from 0, so 16 is the last of the 17 columns. 2.0 / 1440 is two minutes after
    // midnight as a part of a day.
    const struct {
        int ordinal;
        const char* name;
        Value value;
    } row[] = {
        {1, "Active Database", Value("c:\\ktrvsnv\\dj1.mdb")},
        {2, "Use Playlist", Value(false)},
        {7, "Use Schedule", Value(false)},
        {8, "MorS", Value(false)},
        {9, "Default Mix Out", Value(10)},
        {11, "Use Weekday Filter", Value(false)},
        {12, "Use Max Plays", Value(false)},
        {13, "Time For New Day", Value::date(2.0 / 1440)},
        {14, "Current Day", Value::date(45123)},
        {15, "Current Week", Value::date(45123)},
        {16, "Current Month", Value::date(45123)},
    };
    for (const auto& c : row) {
        EXPECT_EQ(rs.fieldName(c.ordinal).toStdString(), c.name);
        EXPECT_TRUE(rs.value(c.ordinal).same(c.value)) << c.name << " = " << rs.value(c.ordinal).toText().toStdString();
    }
    // The settings row is written back through the same source.
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.setValue(setupcol::ActiveDatabase, "c:\\ktrvsnv\\dj 2.mdb"));
    ASSERT_TRUE(rs.Update());
    // A query of its own shows that Update reached the table and not just the recordset.
    EXPECT_EQ(db.scalar("SELECT \"Active Database\" FROM Setup")->toText(), "c:\\ktrvsnv\\dj 2.mdb");

    ASSERT_TRUE(rs.open(db, "DriveLookup"));
    ASSERT_EQ(rs.fieldCount(), 3);
    EXPECT_EQ(rs.fieldName(1), "AliasDrive");
    EXPECT_EQ(rs.fieldName(2), "Drive");
    EXPECT_EQ(rs.RecordCount(), 0);
    // The program holds a pointer to the local vc, so it is taken out before vc goes.
    setClock(nullptr);
}

}  // namespace snv
