// The owner-only FTP account file.
#include "station/manager/ftp_account.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "platform/errors.h"
#include "station/state.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::FtpAccount;

// Checks the FTP account file from both sides: the values the reader returns, and what is on disk,
// meaning the escaped lines, the permission bits and the absence of leftovers. Most tests either
// write an account and read it back, or put raw bytes in station/ftpacct.txt and see what the
// reader makes of them. The test on account A following account B needs no file; it hands accounts
// straight to UseFtpAccount and looks at the Ftp_ fields of the shared station state.
class FtpAccountTest : public testing::StationTest {
protected:
    // Makes the folder but no account file, so a test that writes none meets the missing-file
    // case.
    void SetUp() override {
        StationTest::SetUp();
        QDir(home.path()).mkpath("station");
    }
    // The mask drops the file type bits, so a regular file with mode 0100600 compares as 0600. A
    // failed stat gives -1, which no real mode can equal.
    int mode() const {
        struct stat s {};
        return ::stat(QFile::encodeName(home.filePath("station/ftpacct.txt")).constData(), &s) == 0 ? s.st_mode & 0777
                                                                                                    : -1;
    }
};

TEST_F(FtpAccountTest, AnyPrintablePasswordIsWrittenOwnerOnlyAndReadBackExactly) {
    QString everyPrintable;
    // Runs from 0x20 to 0x7E, 95 characters. The last is 126, so ++c still fits a signed char and
    // the loop ends.
    for (char c = ' '; c <= '~'; ++c) everyPrintable += QLatin1Char(c);
    // %41 is the percent code for A, so the first password comes back intact only if its own
    // percent sign is escaped too.
    for (const QString& password :
         {QStringLiteral("p,\"w\"d%41"), QStringLiteral(" lead and trail "), QStringLiteral("\"quoted\""),
          QStringLiteral("back\\slash,"), QStringLiteral("%%25%"), QStringLiteral("Grüße€"), everyPrintable}) {
        // The blank in "user a" and the empty user of account B put both a character to escape and
        // an empty item through the same round trip.
        const FtpAccount account{"ftp.a.example:2121", "user a", password, "ftp.b.example", "", password};
        ASSERT_TRUE(station::WriteFtpAccount(account));
        EXPECT_EQ(mode(), 0600);
        EXPECT_EQ(station::ReadFtpAccount(), account) << password.toStdString();
        // Six quoted items that hold no quote, comma or blank of their own, then the mark.
        const QList<QByteArray> lines = fileBytes("station/ftpacct.txt").split('\n');
        // Six items, the mark and the empty piece after the last line break make 8. The assert
        // also guards the indexing below.
        ASSERT_EQ(lines.size(), 8);
        for (int i = 0; i < 6; ++i) {
            // Splitting at \n leaves the \r of each line end, which is cut off here.
            const QByteArray item = lines[i].chopped(1);
            EXPECT_TRUE(item.startsWith('"') && item.endsWith('"')) << item.toStdString();
            EXPECT_FALSE(item.mid(1, item.size() - 2).contains('"')) << item.toStdString();
            EXPECT_FALSE(item.contains(',') || item.contains(' ')) << item.toStdString();
        }
        EXPECT_EQ(lines[0], "\"ftp.a.example:2121\"\r");
        EXPECT_EQ(lines[6], "escaped\r");
    }
    // Nothing else is left in the folder (the temporary went by rename).
    EXPECT_EQ(QDir(home.filePath("station")).entryList(QDir::Files), QStringList({"ftpacct.txt"}));
}

TEST_F(FtpAccountTest, AFileOfTheOlderFormIsReadAsItStands) {
    // There is no "escaped" line after the six items, so %41 stays three characters instead of
    // becoming A, and the comma inside the quotes does not split the password.
    writeFile("station/ftpacct.txt",
              "\"ftp.a.example\"\r\n\"user a\"\r\n\"p,w%41d\"\r\n\"ftp.b.example\"\r\n\"\"\r\n\"pb\"\r\n");
    EXPECT_EQ(station::ReadFtpAccount(), (FtpAccount{"ftp.a.example", "user a", "p,w%41d", "ftp.b.example", "", "pb"}));
}

// Account A sends with its own values only when it has a host and a user
// or a password; otherwise every send to it logs in as account B.
TEST_F(FtpAccountTest, AccountAWithoutUserAndPasswordFollowsB) {
    struct Case {
        const char *hostA, *userA, *passA;
        bool follows;
    };
    // A host of blanks counts as no host, even with a user and a password beside it.
    for (const Case& c : {Case{"", "", "", true}, Case{"  ", "ua", "pa", true}, Case{"ftp.b.example", "", "", true},
                          // An older file: another host, no user and no password.
                          Case{"ftp.old.example", "", "", true}, Case{"ftp.a.example", "ua", "", false},
                          Case{"ftp.a.example", "", "pa", false}, Case{"ftp.a.example", "ua", "pa", false}}) {
        const FtpAccount account{c.hostA, c.userA, c.passA, "ftp.b.example", "ub", "pb"};
        EXPECT_EQ(station::AccountAFollowsB(account), c.follows) << c.hostA << "/" << c.userA << "/" << c.passA;
        station::UseFtpAccount(account);
        const station::SnvstState& st = station::state();
        // Host, user and password switch together: ftp.old.example without a login yields
        // ftp.b.example, ub and pb, not the old host with B's login.
        EXPECT_EQ(st.Ftp_HostA, c.follows ? "ftp.b.example" : c.hostA) << c.hostA;
        EXPECT_EQ(st.Ftp_UserA, c.follows ? "ub" : c.userA) << c.hostA;
        EXPECT_EQ(st.Ftp_PassA, c.follows ? "pb" : c.passA) << c.hostA;
    }
}

TEST_F(FtpAccountTest, AMissingFileGivesEmptyValuesQuietly) {
    SkipLog log;
    EXPECT_EQ(station::ReadFtpAccount(), FtpAccount());
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(FtpAccountTest, AFileOthersMayReadIsMadeOwnerOnlyAgain) {
    // Only three of the six items are present; the values of account B must then come back empty.
    writeFile("station/ftpacct.txt", "\"host\"\r\n\"user\"\r\n\"secret\"\r\n");
    // These flags amount to 0644.
    ASSERT_TRUE(QFile::setPermissions(home.filePath("station/ftpacct.txt"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::ReadGroup));
    SkipLog log;
    // The read itself tightens the permissions, so it has to come before the mode check.
    const FtpAccount account = station::ReadFtpAccount();
    EXPECT_EQ(account.HostA, "host");
    EXPECT_EQ(account.PassA, "secret");
    EXPECT_TRUE(account.HostB.isEmpty());
    EXPECT_EQ(mode(), 0600);
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains("owner-only"));
    // The log line may name the problem but must not carry the password.
    EXPECT_FALSE(log.entries()[0].contains("secret"));
}

TEST_F(FtpAccountTest, AFileThatCannotBeReadGivesEmptyValuesWithALogLine) {
    // The path exists but cannot be opened as a file, which sets this case apart from the missing
    // file that is passed over without a log line.
    QDir(home.path()).mkpath("station/ftpacct.txt");  // a folder where the file should be
    SkipLog log;
    EXPECT_EQ(station::ReadFtpAccount(), FtpAccount());
    EXPECT_FALSE(log.entries().filter("cannot be read").isEmpty());
}

}  // namespace
}  // namespace snv
