// The selection engine hosted in the windows: its cursor on the library
// editor, the weights on the category window, the playlists on the request
// page, its counters on the main window and its search line on the loading
// window.
#include <gtest/gtest.h>

#include "platform/database.h"
#include "platform/form.h"
#include "player/selection/fill_slot.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "player/playout/frm_loding.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/frm_viewer.h"
#include "platform/media.h"
#include "platform/media_sim.h"
#include "player/requests/request.h"
#include "player/startup/selection_windows.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

using selection::SongRow;

// Runs the engine against a fresh music database with the windows as its host. A test adds its
// songs, fills player slots one after another, then reads back what the choice left in the state,
// the windows and the database.
class SelectionInWindowsTest : public testing::StartupTest {
protected:
    // The order matters: the database file exists before the state's path names it, and the editor
    // is loaded and the status panels hold a number before the windows become the engine's host.
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        db = selection::fixtures::newMusicDatabase(home.filePath("dj1.mdb"), &error);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        Snv1State& st = state();
        st.DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        st.Q_Len = 0;
        // With no queue, its end and the schedule time both stand at the test clock's present.
        st.Q_End = clock.now();
        st.Sched_Time = clock.now();
        frmSonvareDb::instance();
        for (int p = 5; p <= 8; ++p) DJMain::instance().StatusBar1.Panels(p).setText(QStringLiteral("0"));
        HostSelectionInWindows();
    }
    // The selection host outlives a test, so it goes back to its own services and lets go of the
    // database before the fixture beneath is taken down.
    void TearDown() override {
        selection::selectionHost().useOwnServices();
        selection::selectionHost().setDatabase(QString());
        db.close();
        StartupTest::TearDown();
    }
    // The edit runs on a row that is already playable and before it is stored, so a test states
    // only the fields that differ.
    long long add(const QString& title, const std::function<void(SongRow&)>& edit = {}) {
        SongRow r = selection::fixtures::playableSong(clock.now(), title);
        if (edit) edit(r);
        const long long id = selection::fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // FillSlot takes the slot number from Ply_Ld, not as an argument, so it is set first; the
    // choice is read back as the record id in that slot.
    long long fill(int slot) {
        state().Ply_Ld = slot;
        selection::FillSlot(state(), selection::selectionHost().engine());
        return state().Sl_Table.Sl_RecId[slot];
    }
    QString weightsCount(const QString& category) {
        auto v = db.scalar(QStringLiteral("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = ?1"),
                           {Value(category)});
        return v ? v->toText() : QStringLiteral("<none>");
    }

    Database db;
};

TEST_F(SelectionInWindowsTest, EngineChoosesThroughTheWindowsControlsAndDisplays) {
    const QString category = QStringLiteral("Rock");
    // Starts the count at 3, so that one choice from this category must leave 4.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE \"Category Weights\" SET ExcludeFiles = ' 3' WHERE Type = ?1"),
                                 {Value(category)}));
    const long long id = add("Song", [&](SongRow& r) { r[song::Category] = Value(category); });
    // Not loaded beforehand, so finding it loaded later proves that the fill did it.
    ASSERT_FALSE(frmTypeLookup::isLoaded());

    EXPECT_EQ(fill(9), id);

    // The cursor is the library editor's Data3, pointed at the rotation query.
    const DataControl& data3 = frmSonvareDb::instance().Data3;
    EXPECT_EQ(data3.RecordSource(), "NormSel");
    EXPECT_EQ(data3.DatabaseName(), state().DB_Path);
    // The category count went through the category window, loaded hidden for it.
    ASSERT_TRUE(frmTypeLookup::isLoaded());
    EXPECT_FALSE(frmTypeLookup::instance().Visible());
    EXPECT_EQ(weightsCount(category), " 4");
    // The counters and the search line are the windows'.
    EXPECT_EQ(DJMain::instance().StatusBar1.Panels(5).Text(), " 1");
    // Panel 5 went from 0 to 1 with the one choice, while panel 7 keeps the text SetUp gave it.
    EXPECT_EQ(DJMain::instance().StatusBar1.Panels(7).Text(), "0");
    ASSERT_TRUE(frmLoding::isLoaded());
    EXPECT_FALSE(frmLoding::instance().Visible());
    EXPECT_EQ(frmLoding::instance().Label3.Caption(), "Count =  0");
}

TEST_F(SelectionInWindowsTest, WindowsUnloadedSinceAreLoadedAfreshAndPlaylistsComeFromTheRequestPage) {
    // With ScheduleSelect at 0, the two songs should reach a slot through the playlist and not by
    // ordinary rotation.
    auto inactive = [](SongRow& r) { r[song::ScheduleSelect] = Value(0); };
    const long long first = add("First", inactive);
    const long long second = add("Second", inactive);
    // The playlist is itself a row among the songs, marked by DJPL in its long title; the Playlist
    // rows below tie each song to its id.
    const long long header = add("List", [](SongRow& r) { r[song::LongTitle] = Value("DJPL"); });
    for (auto [song, order] : {std::pair{first, 1}, std::pair{second, 2}})
        ASSERT_TRUE(db.executeNative(
            QStringLiteral(
                "INSERT INTO Playlist (\"Song RecID\", \"Playlist RecID\", \"Play Order\") VALUES (?1, ?2, ?3)"),
            {Value(song), Value(header), Value(order)}));

    // The category window comes and goes (start-up loads and unloads it); the
    // editor may be closed by the operator.
    frmTypeLookup::instance();
    Forms::unload<frmTypeLookup>();
    Forms::unload<frmSonvareDb>();
    // Completes the unloading, so the fills cannot meet the old windows.
    Forms::flushUnloaded();

    // The slots receive the playlist's songs, not its header, and the second fill goes on where
    // the first stopped: play order 1, then 2.
    EXPECT_EQ(fill(8), first);
    EXPECT_EQ(fill(9), second);
    EXPECT_TRUE(frmSonvareDb::isLoaded());
    EXPECT_TRUE(Request::isLoaded());
}

TEST_F(SelectionInWindowsTest, EditorBrowsedAndClosedWhileTheJukeboxPlaysLeavesTheNextSetWorking) {
    const long long first = add("First");
    const long long second = add("Second");
    state().Run_Mode = 0;
    // The destructor puts the factory back however the test body ends, so no later test gets
    // simulated players.
    struct SimulatedPlayers {
        SimulatedPlayers() {
            setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
        }
        ~SimulatedPlayers() { setMediaPlayerFactory({}); }
    } players;
    // This reference is good only until the unloading is flushed below; after that the window is
    // asked for again through instance().
    frmSonvareDb& editor = frmSonvareDb::instance();
    editor.Show();
    // Sorting, searching and cloning work on the same window whose Data3 serves the engine as its
    // cursor.
    editor.SortTop40_Click();
    editor.TitleSrcBtn_Click();
    editor.CommandClone_Click();
    frmViewer::instance().setVisible(true);
    editor.cmdClose_Click();
    Forms::flushUnloaded();

    const long long a = fill(8);
    const long long b = fill(9);
    // Both songs are equally playable, so either order passes, but the same song twice or an empty
    // slot does not.
    EXPECT_TRUE((a == first && b == second) || (a == second && b == first)) << a << " " << b;
    EXPECT_TRUE(frmSonvareDb::isLoaded());
    // The fill brought the editor back for its cursor alone, without showing it to the operator
    // who closed it.
    EXPECT_FALSE(frmSonvareDb::instance().Visible());
}

}  // namespace
}  // namespace snv
