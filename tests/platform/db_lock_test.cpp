#include "platform/db_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "tests/support/temp_home.h"

namespace snv {

class DatabaseLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile f(db());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString db() const { return dir.filePath("dj1.mdb"); }
    QTemporaryDir dir;
};

TEST_F(DatabaseLockTest, CopiesShareItAndTheUpkeepTakesItOnlyAlone) {
    DatabaseLock first, second;
    first.setDatabase(db());
    second.setDatabase(db());
    EXPECT_EQ(first.lockFile(), dir.filePath(".dj1.mdb.lock"));
    ASSERT_TRUE(first.lockShared());
    ASSERT_TRUE(second.lockShared());
    EXPECT_FALSE(second.lockExclusive());  // the first copy has the file open
    EXPECT_TRUE(second.held());            // and the second keeps its shared hold
    EXPECT_FALSE(second.lastError().isEmpty());

    first.unlock();
    ASSERT_TRUE(second.lockExclusive());
    EXPECT_FALSE(first.lockShared());  // nobody opens the file while it is replaced
    ASSERT_TRUE(second.lockShared());  // lowered in one step: the others may come
    EXPECT_TRUE(first.lockShared());
    EXPECT_FALSE(second.exclusive());
}

TEST_F(DatabaseLockTest, FollowsTheFileWhateverNameAnInstallFolderGivesIt) {
    QTemporaryDir other;
    ASSERT_TRUE(QFile::link(db(), other.filePath("library.mdb")));
    DatabaseLock viaLink, direct;
    viaLink.setDatabase(other.filePath("library.mdb"));
    direct.setDatabase(db());
    EXPECT_EQ(viaLink.lockFile(), direct.lockFile());
    ASSERT_TRUE(viaLink.lockShared());
    EXPECT_FALSE(direct.lockExclusive());

    // The program's form of a path in the install folder.
    TempHome home;
    QFile f(home.filePath("dj1.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(DatabaseLock::lockFileOf("c:\\ktrvsnv\\dj1.mdb"), home.filePath(".dj1.mdb.lock"));
}

TEST_F(DatabaseLockTest, PointingAtAnotherDatabaseLetsTheFirstGo) {
    QFile f(dir.filePath("dj 2.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    DatabaseLock mine, other;
    mine.setDatabase(db());
    ASSERT_TRUE(mine.lockExclusive());
    mine.setDatabase(dir.filePath("dj 2.mdb"));
    EXPECT_FALSE(mine.held());
    other.setDatabase(db());
    EXPECT_TRUE(other.lockExclusive());
}

TEST_F(DatabaseLockTest, ASlotHasOneHolderUntilItLetsGoAndEveryoneCanAskAboutIt) {
    using Holder = DatabaseSlotLock::Holder;
    DatabaseSlotLock first, second;
    // A slot never held on a lock file just made: a holder may be on its way to it.
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Unknown);
    ASSERT_TRUE(first.hold(db(), 7)) << first.lastError().toStdString();
    EXPECT_EQ(DatabaseSlotLock::slotFileOf(db()), dir.filePath(".dj1.mdb.slots.lock"));
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Someone);
    EXPECT_FALSE(second.hold(db(), 7));
    EXPECT_FALSE(second.lastError().isEmpty());
    // Other slots and the database's own lock are apart from it.
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 8), Holder::Unknown);
    ASSERT_TRUE(second.hold(db(), 8));
    DatabaseLock whole;
    whole.setDatabase(db());
    EXPECT_TRUE(whole.lockExclusive());

    first.release();
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Nobody);
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 8), Holder::Someone);
}

// A lock file removed (a clean-up, an operator) or replaced while a copy
// holds its lock: the lock on the old file protects nothing, so the holder
// takes the lock again on the file now at the path, in the mode it held.
TEST_F(DatabaseLockTest, ALockWhoseFileWasRemovedOrReplacedIsTakenAgainOnTheNewFile) {
    const QString file = dir.filePath(".dj1.mdb.lock");
    const struct {
        const char* name;
        bool exclusive;
        bool replace;  // another file renamed over it, else removed
    } cases[] = {
        {"shared, removed", false, false},
        {"shared, replaced", false, true},
        {"exclusive, removed", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DatabaseLock holder, other;
        holder.setDatabase(db());
        other.setDatabase(db());
        ASSERT_TRUE(c.exclusive ? holder.lockExclusive() : holder.lockShared());
        ASSERT_TRUE(holder.onItsFile());
        if (c.replace) {
            QFile f(dir.filePath("new.lock"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_EQ(std::rename(QFile::encodeName(dir.filePath("new.lock")).constData(),
                                  QFile::encodeName(file).constData()),
                      0);
        } else {
            ASSERT_TRUE(QFile::remove(file));
        }
        EXPECT_FALSE(holder.onItsFile());
        EXPECT_TRUE(holder.held()) << "still held, on a file nobody else finds";

        ASSERT_TRUE(holder.keep());  // the minute's check
        EXPECT_TRUE(holder.onItsFile());
        EXPECT_EQ(holder.exclusive(), c.exclusive);
        EXPECT_FALSE(other.lockExclusive()) << "another copy's upkeep meets the lock again";
        holder.unlock();
    }

    // A step that relies on the lock takes it on the new file itself: the
    // upkeep's raise to exclusive.
    DatabaseLock holder, other;
    holder.setDatabase(db());
    ASSERT_TRUE(holder.lockShared());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(holder.lockExclusive());
    EXPECT_TRUE(holder.onItsFile());
    other.setDatabase(db());
    EXPECT_FALSE(other.lockShared());

    // A new file someone else locked first: the holder does not have it.
    ASSERT_TRUE(holder.lockShared());
    ASSERT_TRUE(QFile::remove(file));
    DatabaseLock upkeep;
    upkeep.setDatabase(db());
    ASSERT_TRUE(upkeep.lockExclusive());
    EXPECT_FALSE(holder.keep());
    EXPECT_FALSE(holder.held() && holder.onItsFile());
}

// A slot whose lock file was removed while its holder lived: the holder
// takes it again within its minute; until then the slot is neither free
// nor held to anyone asking, and a slot its holder let go on this very file
// is free.
TEST_F(DatabaseLockTest, ASlotWhoseFileWasRemovedIsUnknownUntilItsHolderTakesItAgain) {
    using Holder = DatabaseSlotLock::Holder;
    DatabaseSlotLock holder;
    ASSERT_TRUE(holder.hold(db(), 7)) << holder.lastError().toStdString();
    ASSERT_TRUE(QFile::remove(DatabaseSlotLock::slotFileOf(db())));
    EXPECT_FALSE(holder.onItsFile());
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Unknown) << "not free: its holder lives";

    ASSERT_TRUE(holder.keep()) << holder.lastError().toStdString();
    EXPECT_TRUE(holder.onItsFile());
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Someone);
    DatabaseSlotLock second;
    EXPECT_FALSE(second.hold(db(), 7));

    holder.release();
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Nobody);
}

// A slot whose lock file was replaced by something its holder cannot lock
// (here a folder): the holder does not have it, and each later check tries
// again until it is held on the file then at the path.
TEST_F(DatabaseLockTest, ASlotThatCannotBeHeldAgainIsTriedAgainAtEachCheck) {
    using Holder = DatabaseSlotLock::Holder;
    DatabaseSlotLock holder;
    ASSERT_TRUE(holder.hold(db(), 7)) << holder.lastError().toStdString();
    const QString file = DatabaseSlotLock::slotFileOf(db());
    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QDir().mkdir(file));
    EXPECT_FALSE(holder.keep());
    EXPECT_FALSE(holder.keep());
    EXPECT_FALSE(holder.lastError().isEmpty());

    ASSERT_TRUE(QDir().rmdir(file));
    ASSERT_TRUE(holder.keep()) << holder.lastError().toStdString();
    EXPECT_TRUE(holder.held() && holder.onItsFile());
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Someone);
    holder.release();
    EXPECT_FALSE(holder.keep()) << "a slot let go is not taken again";
}

}  // namespace snv
