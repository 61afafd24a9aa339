#include <gtest/gtest.h>

#include "platform/datacontrol.h"
#include "platform/datetime.h"
#include "platform/db_lock.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/startup/db_upkeep.h"
#include "player/state.h"
#include "tests/player/startup/install_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {

using testing::InstallTest;

namespace {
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
        QStringList out;
        for (const char* f : {"djrestore.mdb", "djbk.mdb", "djlast.mdb", "djlast1.mdb", "djlast2.mdb", "djbaksun.mdb", "djbakthu.mdb"})
            if (exists(f)) out << f;
        return out;
    }
    UpkeepResult upkeep() { return DB_Upkeep(lock, dbLock); }
    InstanceLock lock{"snv1", home.path()};
    DatabaseLock dbLock;
};

TEST_F(DbUpkeepTest, ThreeStartsRotateTheCompactedCopies) {
    ASSERT_EQ(Weekday(clock.now()), 3);
    // A window that holds the database open while the upkeep replaces it reads the new file afterwards.
    DataControl data;
    data.setDatabaseName(state().DB_Path);
    data.setRecordSource("Recordings1");
    ASSERT_TRUE(data.Refresh());

    const QStringList starts[] = {{"one"}, {"two"}, {"three"}};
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
    EXPECT_EQ(data.Recordset().RecordCount(), 3);
}

TEST_F(DbUpkeepTest, WeeklyCopiesOnSundayAndFridayOnly) {
    struct Case {
        double day;
        QStringList weekly;
    };
    const Case cases[] = {{kSunday, {"djbaksun.mdb"}}, {kFriday, {"djbakthu.mdb"}}, {kThursday, {}}};
    for (const Case& c : cases) {
        QFile::remove(file("djbaksun.mdb"));
        QFile::remove(file("djbakthu.mdb"));
        clock.set(c.day);
        ASSERT_EQ(upkeep(), UpkeepResult::Done);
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
    EXPECT_FALSE(exists("djrestore.mdb"));
    EXPECT_EQ(titles("dj1.mdb"), "current,restored");
    EXPECT_EQ(titles("djlast.mdb"), "current,restored");
}

TEST_F(DbUpkeepTest, ALeftoverCompactionTargetIsNeverTakenForANewOne) {
    addSongs("dj1.mdb", {"kept"});
    writeFile("djbk.mdb", "a compaction target left by an earlier start");
    ASSERT_EQ(upkeep(), UpkeepResult::Done);
    EXPECT_EQ(titles("djlast.mdb"), "kept");
    EXPECT_EQ(titles("dj1.mdb"), "kept");
    EXPECT_FALSE(exists("djbk.mdb"));
}

TEST_F(DbUpkeepTest, ADamagedDatabaseStopsTheStartWithTheMessageAndStaysAsItWas) {
    writeFile("dj1.mdb", QByteArray("this is no database at all").repeated(200));
    writeFile("djlast.mdb", "the last good copy");
    const QByteArray before = bytes("dj1.mdb");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "could not be compacted");
    EXPECT_EQ(upkeep(), UpkeepResult::CompactionFailed);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "The Database c:\\ktrvsnv\\dj1.mdb could not be compacted! Please replace c:\\ktrvsnv\\dj1.mdb with one of the "
              "(djlast.mdb) backup files from your c:\\ktrvsnv folder");
    EXPECT_EQ(bytes("dj1.mdb"), before);
    EXPECT_EQ(bytes("djlast.mdb"), "the last good copy");
    EXPECT_EQ(tableFiles(), QStringList{"djlast.mdb"});
}

TEST_F(DbUpkeepTest, NothingIsTouchedInRemoteUseBySecondInstanceOrOnAWorkingCopy) {
    addSongs("dj1.mdb", {"held"});
    writeFile("djrestore.mdb", "pending");
    writeFile("djbk.mdb", "leftover");
    clock.set(kSunday);
    const QByteArray before = bytes("dj1.mdb");
    auto unchanged = [&] {
        EXPECT_EQ(bytes("dj1.mdb"), before);
        EXPECT_EQ(tableFiles(), (QStringList{"djrestore.mdb", "djbk.mdb"}));
        EXPECT_EQ(bytes("djrestore.mdb"), "pending");
    };
    {
        SkipLog log;
        InstanceLock first("snv1", home.path());
        ASSERT_TRUE(first.tryLock());
        EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
        EXPECT_FALSE(lock.held());
        EXPECT_EQ(log.entries().size(), 1);
        unchanged();
    }
    state().Run_Mode = 1;
    EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
    unchanged();

    state().Run_Mode = 0;
    ASSERT_TRUE(QFile::copy(file("dj1.mdb"), file("djbaksun.mdb")));
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\djbaksun.mdb");
    SkipLog log;
    EXPECT_EQ(upkeep(), UpkeepResult::NotRun);
    EXPECT_EQ(titles("djbaksun.mdb"), "held");
    EXPECT_FALSE(exists("djlast.mdb"));
}

}  // namespace snv
