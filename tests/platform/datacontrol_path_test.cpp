/*
 * Checks that a data control given the program's own upper-case path, C:\KTRVSNV\DJ1.MDB, opens
 * the lower-case dj1.mdb in the temporary home, so drive, folder and letter case are all resolved.
 */
#include <gtest/gtest.h>

#include "platform/database.h"
#include "platform/datacontrol.h"
#include "tests/support/temp_home.h"

namespace snv {
namespace {

TEST(DataControlPathTest, DatabaseNamedInTheProgramsFormOpensFromTheInstallFolder) {
    TempHome home;
    {
        Database db = Database::create(home.filePath("dj1.mdb"));
        ASSERT_TRUE(db.executeNative("CREATE TABLE Songs (ID INTEGER PRIMARY KEY, Title TEXT)"));
    }
    DataControl data;
    data.setDatabaseName(QStringLiteral("C:\\KTRVSNV\\DJ1.MDB"));
    data.setRecordSource(QStringLiteral("Songs"));
    EXPECT_TRUE(data.Refresh()) << data.lastError().toStdString();
}

}  // namespace
}  // namespace snv
