// The first start of the main program in a new install folder also lays out
// the station manager's files, as the installer shipped them.
#include <gtest/gtest.h>

#include "platform/database.h"
#include "player/startup/db_files.h"
#include "shared/station_files.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

class NewInstallTest : public testing::StartupTest {};

TEST_F(NewInstallTest, TheFirstStartMakesTheStationIdFileAndTheStationDatabase) {
    ASSERT_TRUE(EnsureInstallDatabases());
    EXPECT_EQ(fileBytes("station/stid.txt"), "none\r\n");
    Database db = Database::open(home.filePath("snvmgr.mdb"), nullptr, Database::Sharing::Separate);
    ASSERT_TRUE(db.isOpen());
    EXPECT_TRUE(db.isTable("Schedule"));
    EXPECT_TRUE(db.isTable("Transfer"));
}

TEST_F(NewInstallTest, AnInstallSetUpBeforeGetsNoStationFiles) {
    ASSERT_TRUE(EnsureInstallDatabases());
    QFile::remove(home.filePath("station/stid.txt"));
    RemoveDatabaseFile(home.filePath("snvmgr.mdb"));
    ASSERT_TRUE(EnsureInstallDatabases());
    EXPECT_EQ(fileBytes("station/stid.txt"), "<missing>");
}

}  // namespace
}  // namespace snv
