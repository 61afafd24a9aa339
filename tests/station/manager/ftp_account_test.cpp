// The owner-only FTP account file.
#include "station/manager/ftp_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "platform/errors.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::FtpAccount;

class FtpAccountTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        QDir(home.path()).mkpath("station");
    }
    int mode() const {
        struct stat s {};
        return ::stat(QFile::encodeName(home.filePath("station/ftpacct.txt")).constData(), &s) == 0 ? s.st_mode & 0777
                                                                                                    : -1;
    }
};

TEST_F(FtpAccountTest, WrittenOwnerOnlyAndReadBack) {
    const FtpAccount account{"ftp.a.example", "user a", "p,\"w\"d", "ftp.b.example", "", "pb"};
    ASSERT_TRUE(station::WriteFtpAccount(account));
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(fileBytes("station/ftpacct.txt"),
              "\"ftp.a.example\"\r\n\"user a\"\r\n\"p,wd\"\r\n\"ftp.b.example\"\r\n\"\"\r\n\"pb\"\r\n");
    FtpAccount expected = account;
    expected.PassA = "p,wd";  // quotes cannot be kept in an item
    EXPECT_EQ(station::ReadFtpAccount(), expected);
    // Nothing else is left in the folder (the temporary went by rename).
    EXPECT_EQ(QDir(home.filePath("station")).entryList(QDir::Files), QStringList({"ftpacct.txt"}));
}

TEST_F(FtpAccountTest, AMissingFileGivesEmptyValuesQuietly) {
    SkipLog log;
    EXPECT_EQ(station::ReadFtpAccount(), FtpAccount());
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(FtpAccountTest, AFileOthersMayReadIsMadeOwnerOnlyAgain) {
    writeFile("station/ftpacct.txt", "\"host\"\r\n\"user\"\r\n\"secret\"\r\n");
    ASSERT_TRUE(QFile::setPermissions(home.filePath("station/ftpacct.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    SkipLog log;
    const FtpAccount account = station::ReadFtpAccount();
    EXPECT_EQ(account.HostA, "host");
    EXPECT_EQ(account.PassA, "secret");
    EXPECT_TRUE(account.HostB.isEmpty());
    EXPECT_EQ(mode(), 0600);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains("owner-only"));
    EXPECT_FALSE(log.entries()[0].contains("secret"));
}

TEST_F(FtpAccountTest, AFileThatCannotBeReadGivesEmptyValuesWithALogLine) {
    QDir(home.path()).mkpath("station/ftpacct.txt");  // a folder where the file should be
    SkipLog log;
    EXPECT_EQ(station::ReadFtpAccount(), FtpAccount());
    EXPECT_FALSE(log.entries().filter("cannot be read").isEmpty());
}

}  // namespace
}  // namespace snv
