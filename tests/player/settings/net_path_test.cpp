/*
 * Checks the exchange of drive letters between this computer and the master, and the reading of
 * the letter pairs from a setup database. MapNetPath gets its pairs as an argument and so is
 * tested without a database. ReadDriveTable has to keep the rows in table order, because the later
 * of two rows for a letter decides.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/database.h"
#include "platform/errors.h"
#include "platform/tabledef.h"
#include "player/settings/net_path.h"
#include "player/settings/setup_schema.h"

namespace snv {
namespace {

TEST(NetPathTest, DriveLettersAreTranslatedOnlyForDrivePathsInRemoteUse) {
    // Letters match in either case, so x and X are the same drive, but the new letter is written
    // as the row has it.
    const std::vector<DrivePair> pairs = {{"e", "g"}, {"x", "Y"}, {"X", "z"}};
    struct Case {
        const char* path;
        // 0 turns Drive into AliasDrive, 1 turns AliasDrive into Drive.
        int flag;
        int runMode;
        const char* expected;
    };
    const Case cases[] = {
        {"G:\\Music\\a.mp3", 0, 1, "e:\\Music\\a.mp3"},  // store: this computer's g is the master's e
        {"E:\\Music\\a.mp3", 1, 1, "g:\\Music\\a.mp3"},  // use: the master's e is g here
        {"e:\\Music\\a.mp3", 0, 1, "e:\\Music\\a.mp3"},  // no row for this computer's e: unchanged
        {"X:\\b.mp3", 1, 1, "z:\\b.mp3"},                // two rows for x: the later one wins
        {"G:\\Music\\a.mp3", 0, 0, "G:\\Music\\a.mp3"},  // normal use
        {"G:\\Music\\a.mp3", 0, 2, "G:\\Music\\a.mp3"},  // automatic start pending: not remote use
        {"DJPL Friday", 0, 1, "DJPL Friday"},
        {"CD Media - Blue", 1, 1, "CD Media - Blue"},
        {"http://radio.example/stream", 1, 1, "http://radio.example/stream"},
        {"\\\\master\\music\\a.mp3", 1, 1, "\\\\master\\music\\a.mp3"},
        {"", 1, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MapNetPath(c.path, c.flag, c.runMode, pairs), c.expected);
    }
}

TEST(NetPathTest, LongPathsKeepTheirWholeLength) {
    // 303 characters, above the usual Windows limit of 260, so a path cut to a fixed buffer would
    // show in the size.
    const QString path = QStringLiteral("E:\\") + QString(300, QLatin1Char('a'));
    const QString mapped = MapNetPath(path, 1, 1, {{"e", "g"}});
    EXPECT_EQ(mapped.size(), path.size());
    EXPECT_TRUE(mapped.startsWith("g:\\aaa"));
}

TEST(NetPathTest, DriveTableIsReadInTableOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Setup.mdb");
    ASSERT_TRUE(CreateSetupDatabase(path));
    {
        // This block ends the test's own handle before ReadDriveTable opens the file by its path.
        Database db = Database::open(path);
        ASSERT_TRUE(db.executeNative("INSERT INTO DriveLookup (AliasDrive, Drive) VALUES ('e', 'g'), ('x', 'y')"));
    }
    const std::vector<DrivePair> rows = ReadDriveTable(path);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].AliasDrive, "e");
    EXPECT_EQ(rows[0].Drive, "g");
    EXPECT_EQ(rows[1].AliasDrive, "x");
    // A missing file throws; an empty result would look like a table without pairs.
    EXPECT_THROW(ReadDriveTable(dir.filePath("missing.mdb")), Failure);
}

}  // namespace
}  // namespace snv
