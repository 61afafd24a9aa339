/*
 * Runs DB_Upkeep, the start step that compacts the song database and rotates its backups, on real
 * files in a temporary install folder. A run applies a waiting djrestore.mdb, compacts, puts the
 * result in the database's place and moves djlast.mdb on to djlast1.mdb and djlast2.mdb. It
 * refuses when another copy of the program holds the instance lock or another copy or process has
 * the database open. The tests judge a run by the files present, the titles in them, and the
 * inode, which tells a replaced file from one left in place.
 */
#include <gtest/gtest.h>

#include "platform/datacontrol.h"
#include <QDir>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/datetime.h"
#include "platform/db_lock.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/library/schema.h"
#include "player/startup/db_upkeep.h"
#include "player/state.h"
#include "tests/player/startup/install_fixture.h"
#include "platform/child_process.h"
#include "tests/support/another_copy.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_home.h"
#include "tests/support/tmpfs_mount.h"

namespace snv {

using testing::InstallTest;

namespace {
// Day numbers count from 30 December 1899, and the .5 is noon. Tuesday is the fixture's day
// because no weekly copy is due then.
const double kTuesday = 45454.5;   // 11 June 2024
const double kThursday = 45456.5;  // 13 June 2024
const double kFriday = 45457.5;    // 14 June 2024
const double kSunday = 45459.5;    // 16 June 2024
}  // namespace

class DbUpkeepTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        state().Run_Mode = 0;
        clock.set(kTuesday);
    }
    QByteArray bytes(const QString& name) const { return fileBytes(name); }
    // The files of the install folder's database table that exist.
    QStringList tableFiles() const {
        // The result follows the order of this list, so expected lists have to name the files in
        // the same order. dj1.mdb is not among them.
        QStringList out;
        for (const char* f :
             {"djrestore.mdb", "djbk.mdb", "djlast.mdb", "djlast1.mdb", "djlast2.mdb", "djbaksun.mdb", "djbakthu.mdb"})
            if (exists(f)) out << f;
        return out;
    }
    // Both locks belong to the fixture, so what one call took is still held at the next. A test
    // that plays a fresh start after a refused one unlocks dbLock first.
    UpkeepResult upkeep() { return DB_Upkeep(lock, dbLock); }
    // Writing to a file keeps its inode, while a new file moved onto the name brings another one.
    static ino_t inode(const QString& path) { return testing::inodeOf(path); }
    // Database files this process still holds open although they were deleted.
    static QStringList deletedHandles() {
        QStringList out;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
            const QString target = QFileInfo(fds.filePath(fd)).symLinkTarget();
            const QString link = QFile::decodeName(QFile::encodeName(fds.filePath(fd)));
            // Linux adds " (deleted)" to the link text of an open file whose name is gone.
            // readlink writes no closing zero, so the length comes from n; if it gives nothing,
            // Qt's answer is used.
            char buf[4096];
            const ssize_t n = ::readlink(QFile::encodeName(link).constData(), buf, sizeof buf - 1);
            const QString text = n > 0 ? QString::fromLocal8Bit(buf, n) : target;
            if (text.contains(".mdb") && text.endsWith(" (deleted)")) out << text;
        }
        return out;
    }
    // Three backups with their own rows, as three earlier starts left them.
    void threeBackups() {
        // Each backup holds one song titled with the file's own name, so after a rotation the
        // title tells where a file came from.
        for (const char* f : {"djlast.mdb", "djlast1.mdb", "djlast2.mdb"}) {
            ASSERT_TRUE(CreateMusicDatabase(file(f)));
            addSongs(f, {QString::fromLatin1(f)});
        }
    }
    void expectBackupsKept() {
        for (const char* f : {"djlast.mdb", "djlast1.mdb", "djlast2.mdb"}) EXPECT_EQ(titles(f), QString::fromLatin1(f));
    }
    InstanceLock lock{"snv1", home.path()};
    // After a completed run this is held as shared and no longer exclusive, so other copies can
    // open the database.
    DatabaseLock dbLock;
};

TEST_F(DbUpkeepTest, ThreeStartsRotateTheCompactedCopies) {
    // Weekday counts Sunday as 1, so 3 is Tuesday.
    ASSERT_EQ(Weekday(clock.now()), 3);
    // A window that holds the database open while the upkeep replaces it reads the new file afterwards.
    DataControl data;
    data.setDatabaseName(state().DB_Path);
    data.setRecordSource("Recordings1");
    ASSERT_TRUE(data.Refresh());

    const QStringList starts[] = {{"one"}, {"two"}, {"three"}};
    // The song is added before the upkeep, so the first start backs up "one" and the second
    // "one,two", while the older copy moves on one place. After the third, djlast.mdb has three
    // songs, djlast1.mdb two and djlast2.mdb one.
    for (const QStringList& songs : starts) {
        addSongs("dj1.mdb", songs);
        ASSERT_EQ(upkeep(), UpkeepResult::Done);
    }
    EXPECT_EQ(tableFiles(), (QStringList{"djlast.mdb", "djlast1.mdb", "djlast2.mdb"}));
    EXPECT_EQ(titles("dj1.mdb"), "one,two,three");
    EXPECT_EQ(titles("djlast.mdb"), "one,two,three");
    EXPECT_EQ(titles("djlast1.mdb"), "one,two");
    EXPECT_EQ(titles("djlast2.mdb"), "one");
    EXPECT_EQ(state().DB_Copy, state().DB_Path);
    EXPECT_TRUE(lock.held());

    ASSERT_TRUE(data.Refresh()) << data.lastError().toStdString();
    // The file that was open at the first Refresh got only "one" before the first upkeep replaced
    // it. A count of 3 therefore means the control has opened the new file.
    EXPECT_EQ(data.Recordset().RecordCount(), 3);
}

TEST_F(DbUpkeepTest, WeeklyCopiesOnSundayAndFridayOnly) {
    struct Case {
        double day;
        QStringList weekly;
    };
    // djbakthu.mdb is written on Friday; Thursday itself gives no weekly copy.
    const Case cases[] = {{kSunday, {"djbaksun.mdb"}}, {kFriday, {"djbakthu.mdb"}}, {kThursday, {}}};
    for (const Case& c : cases) {
        // The upkeep leaves earlier weekly copies alone, so without this Sunday's file would still
        // be there in Friday's case.
        QFile::remove(file("djbaksun.mdb"));
        QFile::remove(file("djbakthu.mdb"));
        clock.set(c.day);
        ASSERT_EQ(upkeep(), UpkeepResult::Done);
        // "djbak" matches both weekly names but not djbk.mdb, the compaction target.
        QStringList weekly = tableFiles().filter("djbak");
        EXPECT_EQ(weekly, c.weekly) << Weekday(c.day);
    }
    // An older copy of that name is replaced.
    addSongs("dj1.mdb", {"new"});
    clock.set(kSunday + 7);
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_EQ(titles("djbaksun.mdb"), "new");
}

TEST_F(DbUpkeepTest, APendingRestoreIsAppliedThenCompactedAndRotated) {
    addSongs("dj1.mdb", {"current"});
    ASSERT_TRUE(QFile::copy(file("dj1.mdb"), file("djrestore.mdb")));
    addSongs("djrestore.mdb", {"restored"});
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    // If it stayed, the next start would restore it again over the songs added since.
    EXPECT_FALSE(exists("djrestore.mdb"));
    EXPECT_EQ(titles("dj1.mdb"), "current,restored");
    // The backup has the restored song as well, which it could not have if the compaction had come
    // before the restore.
    EXPECT_EQ(titles("djlast.mdb"), "current,restored");
}

TEST_F(DbUpkeepTest, ALeftoverCompactionTargetIsNeverTakenForANewOne) {
    addSongs("dj1.mdb", {"kept"});
    // This text is no database. If the mere presence of djbk.mdb counted as a finished compaction,
    // it would take the place of the song database.
    writeFile("djbk.mdb", "a compaction target left by an earlier start");
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_EQ(titles("djlast.mdb"), "kept");
    EXPECT_EQ(titles("dj1.mdb"), "kept");
    EXPECT_FALSE(exists("djbk.mdb"));
}

TEST_F(DbUpkeepTest, ADamagedDatabaseStopsTheStartWithTheMessageAndStaysAsItWas) {
    // 26 characters 200 times are 5200 bytes, well over SQLite's 100-byte header, so the file
    // fails by its content and not by being too short.
    writeFile("dj1.mdb", QByteArray("this is no database at all").repeated(200));
    writeFile("djlast.mdb", "the last good copy");
    const QByteArray before = bytes("dj1.mdb");
    ScriptedDialogs boxes;
    // The answer has to be ready before the call, since the box is shown inside it.
    boxes.answerMsgBox(vbOK, "could not be compacted");
    EXPECT_EQ(upkeep(), UpkeepResult::CompactionFailed);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(
        boxes.shown()[0].text,
        "The Database c:\\ktrvsnv\\dj1.mdb could not be compacted! Please replace c:\\ktrvsnv\\dj1.mdb with one of the "
        "(djlast.mdb) backup files from your c:\\ktrvsnv folder");
    EXPECT_EQ(bytes("dj1.mdb"), before);
    // Backups rotate only after a compaction that worked; otherwise each failed start would push
    // the good copy one place further.
    EXPECT_EQ(bytes("djlast.mdb"), "the last good copy");
    EXPECT_EQ(tableFiles(), QStringList{"djlast.mdb"});
}

TEST_F(DbUpkeepTest, NothingIsTouchedInRemoteUseBySecondInstanceOrOnAWorkingCopy) {
    addSongs("dj1.mdb", {"held"});
    writeFile("djrestore.mdb", "pending");
    writeFile("djbk.mdb", "leftover");
    // On a Sunday a weekly copy would be due too, so its absence from the list below also counts.
    clock.set(kSunday);
    const QByteArray before = bytes("dj1.mdb");
    auto unchanged = [&] {
        EXPECT_EQ(bytes("dj1.mdb"), before);
        EXPECT_EQ(tableFiles(), (QStringList{"djrestore.mdb", "djbk.mdb"}));
        EXPECT_EQ(bytes("djrestore.mdb"), "pending");
    };
    {
        SkipLog log;
        // The same name and folder as the fixture's lock, so the fixture's own attempt is refused
        // even within one process.
        InstanceLock first("snv1", home.path());
        ASSERT_TRUE(first.tryLock());
        EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(log.entries().size(), 1);
        unchanged();
    }
    // The first lock is free again by now, so the run mode alone is the reason for this refusal.
    state().Run_Mode = 1;
    EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
    unchanged();

    state().Run_Mode = 0;
    ASSERT_TRUE(QFile::copy(file("dj1.mdb"), file("djbaksun.mdb")));
    // The open database now has a name the upkeep itself writes to on Sundays, so a run would copy
    // onto the file in use.
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\djbaksun.mdb");
    SkipLog log;
    EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
    EXPECT_EQ(titles("djbaksun.mdb"), "held");
    EXPECT_FALSE(exists("djlast.mdb"));
}

TEST_F(DbUpkeepTest, ADatabaseAnotherCopyHasOpenIsLeftInPlaceAndCompactedOnceThatCopyHasEnded) {
    const QString shared = file("dj1.mdb");
    addSongs("dj1.mdb", {"shared"});
    testing::AnotherCopy first(shared);  // started from this install folder
    ASSERT_TRUE(first.running());
    const ino_t before = inode(shared);

    // A second copy started from another install folder that names the same file.
    TempHome other;
    // The full path is needed because the database lies in the first copy's folder, while the
    // backups of this start go to the other one.
    state().DB_Path = shared;
    // Another folder means another instance lock, which is free. Only the lock on the database
    // itself can stop this start.
    InstanceLock otherFolder("snv1", other.path());
    DatabaseLock otherHolds;
    {
        SkipLog log;
        EXPECT_EQ(DB_Upkeep(otherFolder, otherHolds), UpkeepResult::NotRun);
        EXPECT_EQ(log.entries().size(), 1) << log.entries().join('\n').toStdString();
    }
    EXPECT_EQ(inode(shared), before);
    // Had the file been replaced, a handle still open on the old one would show up here.
    EXPECT_EQ(deletedHandles(), QStringList());
    EXPECT_TRUE(otherHolds.held());  // shared, like any copy that has the database open
    EXPECT_FALSE(QFile::exists(other.filePath("djlast.mdb")));
    ASSERT_TRUE(first.db.executeNative("INSERT INTO Recordings1 (Title) VALUES ('after')"));  // not into a deleted file

    // The first copy ends; the next start compacts.
    first.end();
    // The refused run kept a shared lock; a new start begins without it.
    otherHolds.unlock();
    EXPECT_EQ(DB_Upkeep(otherFolder, otherHolds), UpkeepResult::Done);
    EXPECT_NE(inode(shared), before);
    EXPECT_EQ(titles(shared), "shared,after");
    EXPECT_EQ(titles(other.filePath("djlast.mdb")), "shared,after");
    EXPECT_TRUE(otherHolds.held() && !otherHolds.exclusive());
}

// Another copy whose lock file someone removed: it still holds its lock on
// the old file (until its minute's check), and its own process has the
// database open. That process is SQLite's command line shell, a connection
// in WAL mode as the program's are. The upkeep leaves the file in place.
TEST_F(DbUpkeepTest, ADatabaseAnotherProcessHasOpenIsNotReplacedAlsoWhenItsLockFileWasRemoved) {
    const QString shared = file("dj1.mdb");
    addSongs("dj1.mdb", {"shared"});
    QProcess other;
    endWithProgram(other);
    other.start(QStringLiteral("sqlite3"), {shared});
    ASSERT_TRUE(other.waitForStarted(30000));
    QByteArray said;
    // The shell works through its input in order, so the marker appears only after the statement
    // before it has ended. The output is collected in said over all calls, so each call needs a
    // marker of its own, or it would return at once.
    const auto run = [&](const QByteArray& sql, const QByteArray& done) {
        other.write(sql + "\n.print " + done + "\n");
        return testing::waitReal(
            [&] {
                said += other.readAllStandardOutput();
                return said.contains(done);
            },
            60000);
    };
    // The shell opens the file only at its first statement, so a query is needed before it counts
    // as a user of the database.
    ASSERT_TRUE(run("SELECT count(*) FROM Recordings1;", "opened")) << said.constData();
    DatabaseLock othersLock;
    othersLock.setDatabase(shared);
    ASSERT_TRUE(othersLock.lockShared());
    // The lock above stays on the removed file, so the upkeep can lock a new file of that name
    // without meeting it. Only a look at the running processes can still find the shell.
    ASSERT_TRUE(QFile::remove(DatabaseLock::lockFileOf(shared)));
    const ino_t before = inode(shared);
    {
        SkipLog log;
        EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
        ASSERT_EQ(log.entries().size(), 1) << log.entries().join('\n').toStdString();
        EXPECT_TRUE(log.entries()[0].contains(QStringLiteral("process %1 (sqlite3) has").arg(other.processId())))
            << log.entries()[0].toStdString();
    }
    EXPECT_EQ(inode(shared), before);
    EXPECT_EQ(tableFiles(), QStringList());
    // What that copy writes goes into the file every copy opens.
    ASSERT_TRUE(run("INSERT INTO Recordings1 (Title) VALUES ('after');", "written")) << said.constData();
    EXPECT_EQ(titles(shared), "shared,after");

    // It ends: the next start compacts.
    other.closeWriteChannel();
    ASSERT_TRUE(other.waitForFinished(30000));
    othersLock.unlock();
    EXPECT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_NE(inode(shared), before);
    EXPECT_EQ(titles("djlast.mdb"), "shared,after");
}

TEST_F(DbUpkeepTest, ADatabaseOnAnotherFileSystemIsCompactedBesideIt) {
    // A rename cannot cross file systems, so a copy compacted in the install folder could not be
    // moved onto this database in one step.
    testing::TmpfsMount fs;
    if (!fs.mounted()) GTEST_SKIP() << fs.why().constData();
    const QString elsewhere = fs.filePath("dj1.mdb");
    ASSERT_TRUE(CreateMusicDatabase(elsewhere));
    addSongs(elsewhere, {"elsewhere"});
    state().DB_Path = elsewhere;
    const ino_t before = inode(elsewhere);
    SkipLog log;
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_TRUE(log.entries().isEmpty()) << log.entries().join('\n').toStdString();
    EXPECT_NE(inode(elsewhere), before);  // the compacted copy took its place
    EXPECT_EQ(titles(elsewhere), "elsewhere");
    EXPECT_EQ(titles("djlast.mdb"), "elsewhere");
    EXPECT_FALSE(exists("djbk.mdb"));
    EXPECT_FALSE(QFile::exists(fs.filePath("djbk.mdb")));
    // The full list shows that no working, journal or WAL file is left beside the database. The
    // lock file stays.
    EXPECT_EQ(QDir(fs.path()).entryList({"*"}, QDir::Files | QDir::Hidden), (QStringList{".dj1.mdb.lock", "dj1.mdb"}));
}

TEST_F(DbUpkeepTest, AFileWithoutTheSongTableIsNeitherCompactedNorRotatedButAnEmptiedLibraryIs) {
    threeBackups();
    struct Case {
        const char* what;
        QByteArray bytes;  // empty: a database without the song table
    };
    const Case damaged[] = {{"zero bytes", QByteArray()}, {"no song table", QByteArray()}};
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.what);
        // Open connections would go on using the removed file while a new one is made under its
        // name.
        CloseConnections(file("dj1.mdb"));
        ASSERT_TRUE(RemoveDatabaseFile(file("dj1.mdb")));
        if (QByteArray(c.what) == "zero bytes") {
            // SQLite takes a file of zero bytes for a valid empty database, so only the missing
            // song table gives the damage away.
            writeFile("dj1.mdb", c.bytes);
        } else {
            Database d = Database::create(file("dj1.mdb"));
            ASSERT_TRUE(d.executeNative("CREATE TABLE Other (x)"));
        }
        // A rotation moves the backups one place per start, so three starts would be enough to
        // push out all three good ones.
        for (int start = 0; start < 3; ++start) {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbOK, "could not be compacted");
            EXPECT_EQ(upkeep(), UpkeepResult::CompactionFailed);
        }
        expectBackupsKept();
        EXPECT_FALSE(exists("djbk.mdb"));
    }

    // A library emptied on purpose still has its song table: rotated as usual.
    CloseConnections(file("dj1.mdb"));
    ASSERT_TRUE(RemoveDatabaseFile(file("dj1.mdb")));
    ASSERT_TRUE(CreateMusicDatabase(file("dj1.mdb")));
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_EQ(titles("djlast.mdb"), "");
    // The title shows that the former djlast.mdb moved on one place as usual.
    EXPECT_EQ(titles("djlast1.mdb"), "djlast.mdb");
}

TEST_F(DbUpkeepTest, WorkingFilesOfAnInterruptedUpkeepAreRemovedOnlyWhileNoOtherCopyHasTheDatabase) {
    addSongs("dj1.mdb", {"kept"});
    // A working file has a leading dot, the name of a database file the upkeep writes, .compact-
    // or .copy- with eight hex digits, and perhaps a SQLite ending such as -journal or -wal.
    const QStringList stale = {".djbk.mdb.compact-0123abcd", ".djbk.mdb.compact-0123abcd-journal",
                               ".djlast.mdb.copy-deadbeef", ".dj1.mdb.copy-00ff00ff-wal"};
    // Each of these misses the pattern in one point: no such suffix, no leading dot, another
    // database's name, ten digits instead of eight.
    const QStringList foreign = {".djbk.mdb.notes", "djbk.mdb.compact-0123abcd", ".other.mdb.compact-0123abcd",
                                 ".djbk.mdb.compact-0123abcdef"};
    for (const QString& f : stale + foreign) writeFile(f, QByteArray("x").repeated(4096));
    auto present = [&](const QStringList& names) {
        QStringList out;
        for (const QString& f : names)
            if (exists(f)) out << f;
        return out;
    };
    {
        // Another copy has the database open: nothing is touched.
        testing::AnotherCopy first(file("dj1.mdb"));
        ASSERT_TRUE(first.running());
        SkipLog log;
        EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
        EXPECT_EQ(present(stale), stale);
    }
    // The refused run left this lock shared; releasing it makes the next call stand for a new
    // start.
    dbLock.unlock();
    SkipLog log;
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_EQ(present(stale), QStringList());
    EXPECT_EQ(present(foreign), foreign);
    EXPECT_EQ(titles("dj1.mdb"), "kept");
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].contains("removed 4 working files")) << log.entries()[0].toStdString();
}

}  // namespace snv
