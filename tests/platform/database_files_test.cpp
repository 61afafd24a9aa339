/*
 * Exercises closing, replacing, backing up and creating whole SQLite database files, checking both
 * the results and what stays on disk. The fixture's cases start from a three-song database that db
 * holds open, with its newest rows still in the write-ahead log, so a case that needs a closed
 * file closes db first. Results are mostly checked by counting songs over a separate connection,
 * which reads the file rather than a handle the test already holds. The last case has no fixture
 * and builds its file in a temporary home.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/datacontrol.h"
#include "platform/recordset.h"
#include "tests/platform/dbtestutil.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_home.h"

namespace snv {

using testing::DbTest;

namespace {
// ASSERT_TRUE returns only from this helper, so a failed open is reported but the calling test
// goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The number of songs in a database file, -1 when it cannot be read.
int songsIn(const QString& path) {
    // A missing or foreign file gives -1 rather than 0, so it cannot pass for a database without
    // songs.
    Database d = Database::open(path, nullptr, Database::Sharing::Separate);
    if (!d.isOpen()) return -1;
    const auto n = d.scalar("SELECT count(*) FROM Songs");
    return n ? static_cast<int>(n->toInt()) : -1;
}
}  // namespace

class DatabaseFilesTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
    }
    // Matches names that start with a dot and have a hyphen later on. QDir::Hidden is needed
    // because dot files are otherwise not listed; music.mdb-wal has no leading dot and is not
    // counted.
    QStringList leftovers() const { return QDir(dir.path()).entryList({".*-*"}, QDir::Files | QDir::Hidden); }
};

TEST_F(DatabaseFilesTest, ClosingAFileClosesEveryHandleAndRecordsetAndDataControlsOpenItAgain) {
    Database shared = Database::open(path);
    Recordset rs;
    ASSERT_TRUE(rs.open(shared, "Songs"));
    DataControl data;
    data.setDatabaseName(path);
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());

    EXPECT_EQ(CloseConnections(path), 2);  // the shared one (handle, recordset, data control) and the creating one
    EXPECT_FALSE(shared.isOpen());
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(rs.isOpen());
    EXPECT_FALSE(data.Recordset().isOpen());

    // Nothing holds the file now: it can be replaced, and the data control reads the new one.
    const QString other = dir.filePath("other.mdb");
    {
        // The block ends this handle's life before the file is renamed over the other one.
        Database o = Database::create(other);
        ASSERT_TRUE(o.executeNative(testing::kSongsSchema));
        ASSERT_TRUE(o.executeNative("INSERT INTO Songs (Title) VALUES ('Only')"));
    }
    QString error;
    ASSERT_TRUE(RenameDatabaseOver(other, path, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(other));
    // The control opens the file again by its name. One row instead of three shows that it reads
    // the replacement.
    ASSERT_TRUE(data.Refresh()) << data.lastError().toStdString();
    EXPECT_EQ(data.Recordset().RecordCount(), 1);
}

TEST_F(DatabaseFilesTest, BackupCopiesAnOpenDatabaseWholeAndReplacesOnlyWhenAsked) {
    // The rows just written sit in the open database's write-ahead log.
    ASSERT_GT(QFile(path + "-wal").size(), 0);
    const QString copy = dir.filePath("copy.mdb");
    QString error;
    ASSERT_TRUE(BackupDatabase(path, copy, false, &error)) << error.toStdString();
    EXPECT_EQ(songsIn(copy), 3);

    // A fourth song tells the two backups apart: the refused call leaves 3 in the copy, the
    // replacing one brings 4.
    add("Four", "Z", 4);
    EXPECT_FALSE(BackupDatabase(path, copy, false, &error));
    EXPECT_EQ(songsIn(copy), 3);
    ASSERT_TRUE(BackupDatabase(path, copy, true, &error)) << error.toStdString();
    EXPECT_EQ(songsIn(copy), 4);

    // The text is 1,600 bytes long, so the refusal is not merely due to an empty or tiny file.
    writeFile(dir.filePath("text.mdb"), QByteArray("no database here").repeated(100));
    EXPECT_FALSE(BackupDatabase(dir.filePath("text.mdb"), dir.filePath("bad.mdb"), true, &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("bad.mdb")));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(' ').toStdString();
}

TEST_F(DatabaseFilesTest, FileCopyKeepsTheRowsOfALogLeftBehindAndDropsTheTargetsOldJournals) {
    // A database whose program ended without closing it: its log still holds the rows.
    const QString crashed = dir.filePath("crashed.mdb");
    // Both files are copied while db is open, which gives the state of a program that stopped
    // without folding its log into the database.
    ASSERT_TRUE(QFile::copy(path, crashed));
    ASSERT_TRUE(QFile::copy(path + "-wal", crashed + "-wal"));
    const QString target = dir.filePath("target.mdb");
    writeFile(target, "old");
    writeFile(target + "-wal", "a log of the old file");
    QString error;
    ASSERT_TRUE(ReplaceDatabaseFile(crashed, target, &error)) << error.toStdString();
    EXPECT_EQ(songsIn(target), 3);

    // A closed database is copied as a file over an old one.
    db.close();
    const QString second = dir.filePath("second.mdb");
    // Only the journal exists here, not second.mdb itself, so the stale journal has to go even
    // when there is no old database to replace.
    writeFile(second + "-journal", "a journal of the old file");
    ASSERT_TRUE(ReplaceDatabaseFile(path, second, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(second + "-journal"));
    EXPECT_EQ(songsIn(second), 3);
    // A missing source must fail before the target is touched: it still has its 3 songs.
    EXPECT_FALSE(ReplaceDatabaseFile(dir.filePath("gone.mdb"), second, &error));
    EXPECT_EQ(songsIn(second), 3);
}

TEST_F(DatabaseFilesTest, AFileOnAnotherComputerUsesTheRollbackJournal) {
    // Drive d: and the install folder both lead to the same directory, so the two names below
    // reach one file and only the drive in the name differs.
    EnvGuard drives("SNV_DRIVES", ("d=" + dir.path()).toUtf8());
    EnvGuard home("SNV_HOME", dir.path().toUtf8());
    // SQLite cannot take a file out of write-ahead mode while another connection has it open.
    db.close();
    struct Case {
        const char* name;
        const char* mode;
    };
    // The order matters little to the result but shows both directions: the first open turns the
    // file to the rollback journal, the second back to the log.
    const Case cases[] = {{"d:\\music.mdb", "delete"}, {"c:\\ktrvsnv\\music.mdb", "wal"}};
    for (const Case& c : cases) {
        Database d = Database::open(c.name, nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(d.isOpen()) << c.name;
        EXPECT_EQ(d.scalar("PRAGMA journal_mode")->toText(), c.mode) << c.name;
        EXPECT_EQ(d.scalar("SELECT count(*) FROM Songs")->toInt(), 3);
    }
}

TEST(CreateDatabaseFileTest, AFileIsMadeWholeOrNotAtAll) {
    TempHome home;
    const QString name = QStringLiteral("c:\\ktrvsnv\\new.mdb");  // the program's form, in the install folder
    QString error;
    EXPECT_FALSE(CreateDatabaseFile(
        name,
        [](Database& d) {
            // The first statement succeeds and the second is a syntax error, so the build fails
            // when a table has already been made.
            return d.executeNative("CREATE TABLE T (A INTEGER)") && d.executeNative("CREATE TABLE T (A");
        },
        &error));
    EXPECT_FALSE(error.isEmpty());
    // Hidden files are listed too, so a temporary file left by the failed build would show.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    ASSERT_TRUE(CreateDatabaseFile(
        name,
        [](Database& d) {
            return d.executeNative("CREATE TABLE T (A INTEGER)") && d.executeNative("INSERT INTO T VALUES (7)");
        },
        &error))
        << error.toStdString();
    {
        Database d = Database::open(name, nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(d.isOpen());
        EXPECT_EQ(d.scalar("SELECT A FROM T")->toInt(), 7);
    }
    // An existing file is refused and left as it is.
    EXPECT_FALSE(CreateDatabaseFile(
        name, [](Database&) { return false; }, &error));
    EXPECT_TRUE(QFile::exists(home.filePath("new.mdb")));
}

}  // namespace snv
