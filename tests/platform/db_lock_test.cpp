#include "platform/db_lock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Nobody);
    ASSERT_TRUE(first.hold(db(), 7)) << first.lastError().toStdString();
    EXPECT_EQ(DatabaseSlotLock::slotFileOf(db()), dir.filePath(".dj1.mdb.slots.lock"));
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Someone);
    EXPECT_FALSE(second.hold(db(), 7));
    EXPECT_FALSE(second.lastError().isEmpty());
    // Other slots and the database's own lock are apart from it.
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 8), Holder::Nobody);
    ASSERT_TRUE(second.hold(db(), 8));
    DatabaseLock whole;
    whole.setDatabase(db());
    EXPECT_TRUE(whole.lockExclusive());

    first.release();
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 7), Holder::Nobody);
    EXPECT_EQ(DatabaseSlotLock::holderOf(db(), 8), Holder::Someone);
}

}  // namespace snv
