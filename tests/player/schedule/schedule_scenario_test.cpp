// Schedules in the running jukebox: the program's evaluation and engine in
// the windows, simulated players on virtual time. Run Juke Box and the
// next-set fills choose rotation songs only from the categories active for
// the moment the songs will play.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/screen.h"
#include "player/library/demo_library.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/next_set.h"
#include "player/schedule/frm_schedule1.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/library/query_catalogue.h"
#include "player/settings/setup_schema.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv::testing {
namespace {

class ScheduleScenarioTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        selection::selectionHost().setRandom(&random);
        QString error;
        ASSERT_TRUE(CreateSetupDatabase(home.filePath("Setup.mdb"), &error)) << error.toStdString();
    }
    void TearDown() override {
        selection::selectionHost().setRandom(nullptr);
        Screen::SetBusy(false);
        db.close();
        JukeboxTest::TearDown();
    }
    // `count` playable songs of the category, every one marked selectable.
    void addSongs(const QString& category, int count) {
        QDir().mkpath(home.filePath("music"));
        for (int i = 1; i <= count; ++i) {
            const QString title = category + QStringLiteral(" %1").arg(i);
            selection::SongRow row = selection::fixtures::playableSong(clock.now(), title,
                                                                       QStringLiteral("Artist ") + title);
            const QString file = home.filePath(QStringLiteral("music/") + title + QStringLiteral(".mp3"));
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            SimMediaPlayer::catalogue().add(file, SimMediaItem{120.0, 50, 0, false, {}, {}});
            row[song::LongTitle] = Value(file);
            row[song::Category] = Value(category);
            ASSERT_GT(selection::fixtures::addSong(db, row), 0);
        }
    }
    // Rock until 12:30, Pop from then on.
    void makeLibrary() {
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(state().DB_Path, &error)) << error.toStdString();
        db = Database::open(state().DB_Path, &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.executeNative("DELETE FROM Schedule"));
        for (const auto& [category, from, to] : {std::tuple{"Rock", 0.0, TimeSerial(12, 30, 0)},
                                                 std::tuple{"Pop", TimeSerial(12, 30, 0), TimeSerial(23, 59, 59)}}) {
            ASSERT_TRUE(
                db.executeNative("INSERT INTO Schedule (Name, Power, Type1, STime, ETime) VALUES (?1, 1, ?1, ?2, ?3)",
                                 {Value(category), Value::date(from), Value::date(to)}));
        }
        addSongs("Rock", 30);
        addSongs("Pop", 30);
        setAutoRun({});  // the program's engine
    }
    // The categories of the songs in slots from .. to ("Rock", "Pop", "" for an empty slot).
    QSet<QString> categoriesIn(int from, int to) const {
        QSet<QString> out;
        for (int slot = from; slot <= to; ++slot) out.insert(state().Sl_Table.Sl_Title[slot].section(' ', 0, 0));
        return out;
    }
    // The next set is due: player `onAir` plays, slots 7 .. 12 empty.
    void fillNextSet(int onAir) {
        Snv1State& st = state();
        for (int slot = 7; slot <= 12; ++slot) st.Sl_Table.clear(slot);
        st.Ply_Now = onAir;
        st.Ply_Ld = 9;
        st.Ld_Pend = 1;
        Load_Up();
    }

    Database db;
    selection::SeededRandom random{20240615};
};

TEST_F(ScheduleScenarioTest, SetsComeFromTheCategoriesActiveWhenTheyWillPlay) {
    makeLibrary();
    Snv1State& st = state();

    // 12:00: the first set is Rock.
    DJMain::instance().mnu_File_Run_Click();
    EXPECT_EQ(categoriesIn(1, 6), QSet<QString>{"Rock"});
    EXPECT_FALSE(st.Wt_Reset) << "no random pick";
    EXPECT_EQ(st.Act_Cat[1], "Rock");
    EXPECT_EQ(DJMain::instance().StatusBar1.Panels(4).Text(), "6/15/2024 12:00:00 PM");

    // 12:10, the next set will start after the queued 12 minutes: still Rock.
    clock.set(DateSerial(2024, 6, 15) + TimeSerial(12, 10, 0));
    for (int slot = 2; slot <= 6; ++slot) st.Sl_Table.Sl_Len[slot] = TimeSerial(0, 2, 24);
    fillNextSet(2);
    EXPECT_EQ(categoriesIn(7, 12), QSet<QString>{"Rock"});

    // 12:25: the queue now reaches past the end of Rock's window at 12:30.
    clock.set(DateSerial(2024, 6, 15) + TimeSerial(12, 25, 0));
    fillNextSet(2);
    EXPECT_EQ(categoriesIn(7, 12), QSet<QString>{"Pop"});
    EXPECT_FALSE(st.Wt_Reset);

    // The schedule editor closed and the schedules changed: the next fill evaluates them again.
    Forms::unload<frmSchedule1>();
    Forms::flushUnloaded();
    ASSERT_TRUE(db.executeNative("UPDATE Schedule SET \"Run Now\" = 1 WHERE Type1 = 'Rock'"));
    ASSERT_TRUE(db.executeNative("UPDATE Schedule SET Power = 0 WHERE Type1 = 'Pop'"));
    fillNextSet(3);
    EXPECT_EQ(categoriesIn(7, 12), QSet<QString>{"Rock"});
    EXPECT_TRUE(frmSchedule1::isLoaded());
    EXPECT_FALSE(frmSchedule1::instance().Visible());
    EXPECT_EQ(frmSchedule1::instance().Label1.Caption(), "Weight Limiter ON");
    EXPECT_EQ(frmTypeLookup::instance().Label3.Caption(), "Rock, ");
}

TEST_F(ScheduleScenarioTest, FreshInstallWithTheDemoLibraryPlaysItsRotationWithoutRandomPicks) {
    QString error;
    const auto songs = DemoSongs(60);
    ASSERT_EQ(MakeDemoLibrary(state().DB_Path, home.filePath("demo"), songs, &error), 60) << error.toStdString();
    db = Database::open(state().DB_Path, &error, Database::Sharing::Separate);
    for (const StoredQuery& q : queryCatalogue(15)) ASSERT_TRUE(db.createQueryDef(q.name, q.text));
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET \"Schedule Select\" = 0"));
    for (const QString& f : QDir(home.filePath("demo")).entryList({"*.wav"}))
        SimMediaPlayer::catalogue().add(home.filePath("demo/" + f), SimMediaItem{30.0, 50, 0, false, {}, {}});
    setAutoRun({});

    DJMain::instance().mnu_File_Run_Click();

    EXPECT_EQ(state().Act_Cat[1], "Always");
    for (int slot = 1; slot <= 6; ++slot) EXPECT_FALSE(state().Sl_Table.Sl_Title[slot].isEmpty()) << slot;
    EXPECT_FALSE(state().Wt_Reset) << "no random pick";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Recordings1 WHERE \"Schedule Select\" = 1")->toInt(), 60);
}

}  // namespace
}  // namespace snv::testing
