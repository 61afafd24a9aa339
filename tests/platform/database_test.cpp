/*
 * Covers the database layer on a three-song SQLite file: opening and sharing connections, saved
 * queries, compaction, transactions and stepping through rows. The songs have Plays of 1, 0 and 3,
 * and the expected counts and sums follow from these. Most cases work through db, the connection
 * the fixture holds open; compaction is tried both with db closed, to compare bytes, and with it
 * open, to include the log.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/recordset.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
// An unreadable file gives an empty array, the same as an empty file.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
}  // namespace

class DatabaseTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        addThreeSongs();
    }
};

TEST_F(DatabaseTest, OpenRefusesMissingAndForeignFiles) {
    QString error;
    EXPECT_FALSE(Database::open(QString(), &error).isOpen());
    EXPECT_FALSE(Database::open(dir.filePath("none.mdb"), &error).isOpen());
    // SQLite creates a missing file on open by default; here opening must not leave one behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("none.mdb")));
    writeFile(dir.filePath("text.mdb"),
              QByteArray("not a database, just some text that is long enough to have a header").repeated(20));
    EXPECT_FALSE(Database::open(dir.filePath("text.mdb"), &error).isOpen());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Database::create(path, &error).isOpen());  // exists
}

TEST_F(DatabaseTest, SharedOpensUseOneConnectionPerFile) {
    Database a = Database::open(path);
    // The same file under another spelling: sharing goes by the file, not by the text of the path.
    Database b = Database::open(dir.filePath("./music.mdb"));
    Database c = Database::open(path, nullptr, Database::Sharing::Separate);
    // Checked first, since handles of failed opens would prove nothing when compared.
    ASSERT_TRUE(a.isOpen() && b.isOpen() && c.isOpen());
    EXPECT_EQ(a.handle(), b.handle());
    EXPECT_NE(a.handle(), c.handle());
}

TEST_F(DatabaseTest, CreateQueryDefFailsForAnExistingNameInAnyCase) {
    EXPECT_TRUE(db.createQueryDef("Title Sort", "SELECT * from Songs ORDER BY Songs.[Title];"));
    EXPECT_FALSE(db.createQueryDef("Title Sort", "SELECT * from Songs"));
    EXPECT_FALSE(db.createQueryDef("TITLE SORT"));
    EXPECT_FALSE(db.createQueryDef("songs"));  // a table's name
    EXPECT_FALSE(db.lastError().isEmpty());
    EXPECT_TRUE(db.createQueryDef("Empty One"));  // no text yet: no rows
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Empty One"));
    EXPECT_EQ(rs.RecordCount(), 0);
    // The names come in order of creation, not of the alphabet, and the refused calls have added
    // none.
    EXPECT_EQ(db.queryDefNames(), QStringList({"Title Sort", "Empty One"}));
}

TEST_F(DatabaseTest, SettingAQuerysTextReplacesItAtOnce) {
    ASSERT_TRUE(db.createQueryDef("NormSel", "SELECT * from Songs Where (Songs.[Plays] >0);"));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "normsel"));
    // Plays above 0 holds for One (1) and Three (3), not for Two (0).
    EXPECT_EQ(rs.RecordCount(), 2);

    QueryDef q = db.queryDef("NORMSEL");
    ASSERT_TRUE(q.isValid());
    EXPECT_EQ(q.name(), "NormSel");
    ASSERT_TRUE(q.setSQL("SELECT * from Songs Where (Songs.[Artist] = 'y');"));
    // The text is kept in the engine's form: [Artist] becomes "Artist", the closing semicolon
    // goes, and a text without an order of its own gets ORDER BY rowid.
    EXPECT_EQ(q.sql().toStdString(), "SELECT * from Songs Where (Songs.\"Artist\" = 'y') ORDER BY rowid");
    // The recordset was opened before the change, yet Requery runs the new text: only Two has the
    // artist y.
    ASSERT_TRUE(rs.Requery());
    EXPECT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value("Title").toText(), "Two");

    // A text the engine refuses leaves the old one in place.
    EXPECT_FALSE(q.setSQL("SELECT * from Songs Where [No Such Column] > 0"));
    EXPECT_FALSE(q.lastError().isEmpty());
    // Looked up afresh instead of through q, so this checks what the database stores and not what
    // the object remembers.
    EXPECT_EQ(db.queryDef("NormSel").sql().toStdString(),
              "SELECT * from Songs Where (Songs.\"Artist\" = 'y') ORDER BY rowid");
    EXPECT_FALSE(db.queryDef("Missing").isValid());
}

TEST_F(DatabaseTest, AQueryNamedWithBlanksWorksAsSourceAndInsideAText) {
    ASSERT_TRUE(db.createQueryDef("Title Sort", "SELECT * from Songs ORDER BY Songs.[Title];"));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "title sort"));
    EXPECT_EQ(rs.value("Title").toText(), "One");
    // The saved query stands in the text like a table. Artist x leaves One and Three, so the last
    // row is Three.
    ASSERT_TRUE(rs.open(db, "select * from [Title Sort] where [Artist] = 'x'"));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.value("Title").toText(), "Three");
}

TEST_F(DatabaseTest, CompactionMakesTheTargetOnlyOnSuccess) {
    // Closing the last connection folds the log into the main file, so the bytes read next are the
    // whole database.
    db.close();
    const QByteArray before = fileBytes(path);
    const QString target = dir.filePath("djbk.mdb");
    QString error;
    ASSERT_TRUE(CompactDatabase(path, target, &error)) << error.toStdString();
    EXPECT_EQ(fileBytes(path), before);  // source unchanged
    Database copy = Database::open(target, &error, Database::Sharing::Separate);
    ASSERT_TRUE(copy.isOpen()) << error.toStdString();
    EXPECT_EQ(copy.scalar("SELECT count(*) FROM Songs")->toInt(), 3);
    // Closed before its bytes are taken, so that the comparison below is not disturbed by an open
    // connection.
    copy.close();

    // The target exists: refused, the target untouched.
    const QByteArray made = fileBytes(target);
    EXPECT_FALSE(CompactDatabase(path, target, &error));
    EXPECT_EQ(fileBytes(target), made);

    // A damaged source and a missing one: no target, nothing left behind.
    const QString damaged = dir.filePath("damaged.mdb");
    QByteArray bytes = before;
    // Damage starts at byte 100 and hits every seventh byte (100, 107, 114). SQLite's 100-byte
    // header stays intact, so the file still looks like a database and the fault lies in its
    // contents.
    for (int i = 100; i < bytes.size(); i += 7) bytes[i] = char(0xA5);
    writeFile(damaged, bytes);
    // Taken after damaged.mdb is written, so that file is in both listings and a difference can
    // only be something the failed compactions left.
    const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(CompactDatabase(damaged, dir.filePath("out.mdb"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(CompactDatabase(dir.filePath("gone.mdb"), dir.filePath("out.mdb"), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath("out.mdb")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
}

TEST_F(DatabaseTest, CompactionCopiesWhatIsStillInTheWriteAheadLog) {
    // The write below stays in the -wal file while this connection is open.
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Plays = 77 WHERE Title = 'Two'"));
    QString error;
    ASSERT_TRUE(CompactDatabase(path, dir.filePath("djbk.mdb"), &error)) << error.toStdString();
    Database copy = Database::open(dir.filePath("djbk.mdb"), &error, Database::Sharing::Separate);
    EXPECT_EQ(copy.scalar("SELECT Plays FROM Songs WHERE Title = 'Two'")->toInt(), 77);
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    {
        // Leaving the block without commit() undoes the update, so the sum is again 1 + 0 + 3 = 4.
        // The committed one below gives 3 times 9 = 27.
        Transaction tx(db);
        ASSERT_TRUE(tx.active());
        ASSERT_TRUE(db.execute("UPDATE Songs SET [Plays] = 9"));
    }
    EXPECT_EQ(db.scalar("SELECT sum(Plays) FROM Songs")->toInt(), 4);
    {
        Transaction tx(db);
        ASSERT_TRUE(db.execute("UPDATE Songs SET [Plays] = 9"));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(db.scalar("SELECT sum(Plays) FROM Songs")->toInt(), 27);
}

TEST_F(DatabaseTest, QueryRowsReadOneRowPerStepUntilTheLastAndNameAFailure) {
    QueryRows rows;
    // The value 1 is bound to ?1, which leaves out Two with its 0 plays.
    ASSERT_TRUE(rows.open(db, "SELECT Title, Plays FROM Songs WHERE Plays >= ?1 ORDER BY Title", {Value(1)}));
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toText(), "One");
    ASSERT_TRUE(rows.next());
    EXPECT_EQ(rows.value(0).toText(), "Three");
    EXPECT_EQ(rows.value(1).toInt(), 3);
    // next() returns false after the last row; the empty lastError() tells this end from a
    // failure.
    EXPECT_FALSE(rows.next());
    EXPECT_TRUE(rows.lastError().isEmpty());

    QueryRows broken;
    // An unknown column is already refused by open(), before any step.
    EXPECT_FALSE(broken.open(db, "SELECT Nothing FROM Songs"));
    EXPECT_FALSE(broken.lastError().isEmpty());
}

}  // namespace snv
