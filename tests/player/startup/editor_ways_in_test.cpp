// The main window's ways into an editor that is already open, and the
// program's ways out, with an edit standing in an editor: through the real
// windows on a fresh install's music database, offscreen, the operator's menu
// choices and presses, scripted boxes.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <functional>

#include <QFile>

#include "platform/controls.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/recordset.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/library/song_table.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/db_files.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_setup.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/test_services.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

using testing::typeOver;
namespace fixtures = selection::fixtures;

// The operator's choice of a menu item (or its shortcut key).
void choose(Menu& item) { item.action()->trigger(); }
// The operator's click on a button.
void press(CommandButton& b) { static_cast<QPushButton*>(b.widget())->click(); }

class EditorWaysInTest : public testing::LibraryEditorTest {
protected:
    QString stored(const char* table, const char* key, long long id, const char* column) {
        const auto v = db.scalar(QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"%3\" = ?1").arg(column, table, key),
                                 {Value(id)});
        if (!v) return QStringLiteral("<none>");
        return v->isNull() ? QStringLiteral("<null>") : v->toText();
    }
    long long addSong(const QString& title) {
        const long long id = fixtures::addSong(db, fixtures::playableSong(fixtures::baseNow(), title));
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    // The next case starts from a window loaded anew (a box still holding
    // what cannot be stored goes with it, unsaved).
    template <class W>
    static void closeFresh() {
        Forms::unload<W>();
        Forms::flushUnloaded();
    }
    long long addSchedule(const QString& name) {
        EXPECT_TRUE(db.executeNative(QStringLiteral("INSERT INTO Schedule (Name) VALUES (?1)"), {Value(name)}));
        return db.scalar(QStringLiteral("SELECT max(ID) FROM Schedule"))->toInt();
    }
};

// The program director brought forward from the main window with a corrected
// title: stored before the editor re-reads its rows (shown as the way in
// shows them); beside a length it cannot store, a "Not Saved" box, and the
// editor stays on the record with both boxes as typed, nothing stored, and
// the way in goes no further.
TEST_F(EditorWaysInTest, TheProgramDirectorBroughtForwardKeepsItsEdit) {
    addSong("First");
    const long long id = addSong("Second");
    addSong("Third");
    DJMain& main = DJMain::instance();
    const struct {
        const char* way;
        Menu* item;
        const char* saysAfter;  // the box the way in says after a stored edit
        int tab;                // the tab it shows
    } ways[] = {
        {"Program Director (F4)", &main.mnu_Options_DisplayTime, nullptr, 1},
        {"Find And Edit", &main.Mnu_Find, nullptr, 3},
        {"Auto Add Wizard", &main.Mnu_Aut_Add, "Press \"Continue Wizard\" to continue.", 3},
    };
    for (const auto& w : ways)
        for (const bool storable : {true, false}) {
            SCOPED_TRACE(std::string(w.way) + (storable ? ", a title" : ", a title and a length it cannot store"));
            ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Title = 'Second' WHERE RecID = ?1"),
                                         {Value(id)}));
            frmSonvareDb& editor = frmSonvareDb::instance();
            editor.Show();
            editor.SSTab1.setTab(1);
            ASSERT_TRUE(editor.Data1.Recordset().setBookmark(id));
            const double length = stored("Recordings1", "RecID", id, "Length").toDouble();
            typeOver(editor.txtFields(2), "Second (live)");
            if (!storable) typeOver(editor.Text2, "1:2x");

            ScriptedDialogs boxes;
            if (storable && w.saysAfter) boxes.answerMsgBox(vbOK, w.saysAfter);
            if (!storable) boxes.answerMsgBox(vbOK, "Length: '1:2x' is not a length (h:mm:ss)");
            choose(*w.item);
            boxes.verifyDone();

            EXPECT_TRUE(editor.Visible());
            if (storable) {
                EXPECT_EQ(stored("Recordings1", "RecID", id, "Title"), "Second (live)");
                EXPECT_EQ(editor.Data1.Caption(), "Record: 1");
                EXPECT_EQ(editor.txtFields(2).Text(), "First");
                EXPECT_EQ(editor.SSTab1.Tab(), w.tab);
            } else {
                EXPECT_EQ(boxes.shown().size(), 1u);
                EXPECT_TRUE(!boxes.shown().empty() && boxes.shown()[0].title == "Not Saved");
                EXPECT_EQ(editor.Data1.Recordset().value(song::RecID).toInt(), id);
                EXPECT_EQ(editor.Data1.Caption(), "Record: 2");
                EXPECT_EQ(editor.txtFields(2).Text(), "Second (live)");
                EXPECT_EQ(editor.Text2.Text(), "1:2x");
                EXPECT_EQ(editor.SSTab1.Tab(), 1);
                EXPECT_FALSE(editor.DFrame.Visible());
                EXPECT_EQ(stored("Recordings1", "RecID", id, "Title"), "Second");
                EXPECT_EQ(stored("Recordings1", "RecID", id, "Length").toDouble(), length);
            }
            closeFresh<frmSonvareDb>();
        }
}

// The schedule editor, brought forward with View > Schedule (F3) or re-read
// with its own Refresh button, keeps a corrected name the same way.
TEST_F(EditorWaysInTest, TheScheduleEditorBroughtForwardOrRefreshedKeepsItsEdit) {
    const long long rock = addSchedule("Rock");
    addSchedule("Soul");
    DJMain& main = DJMain::instance();
    const struct {
        const char* way;
        std::function<void(frmSchedule1&)> run;
    } ways[] = {
        {"Schedule (F3)", [&main](frmSchedule1&) { choose(main.mnu_View_Schedule1); }},
        {"its Refresh button", [](frmSchedule1& w) { press(w.cmdRefresh); }},
    };
    for (const auto& way : ways)
        for (const bool storable : {true, false}) {
            SCOPED_TRACE(std::string(way.way) + (storable ? ", a name" : ", a name and an end time it cannot store"));
            ASSERT_TRUE(
                db.executeNative(QStringLiteral("UPDATE Schedule SET Name = 'Rock' WHERE ID = ?1"), {Value(rock)}));
            choose(main.mnu_View_Schedule1);
            frmSchedule1& w = frmSchedule1::instance();
            ASSERT_TRUE(w.Visible());
            w.SSTab1.setTab(0);
            ASSERT_TRUE(w.datPrimaryRS.Recordset().MoveNext());
            ASSERT_EQ(w.txtFields(1).Text(), "Rock");
            const QString endTime = stored("Schedule", "ID", rock, "ETime");
            typeOver(w.txtFields(1), "Rock Late");
            if (!storable) w.Combo5.setText("half past two");

            ScriptedDialogs boxes;
            if (!storable) boxes.answerMsgBox(vbOK, "ETime: 'half past two' is not a time (h:mm:ss AM)");
            way.run(w);
            boxes.verifyDone();

            EXPECT_TRUE(w.Visible());
            if (storable) {
                EXPECT_EQ(stored("Schedule", "ID", rock, "Name"), "Rock Late");
                EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");
                EXPECT_EQ(w.txtFields(1).Text(), "Always");
            } else {
                EXPECT_EQ(boxes.shown().size(), 1u);
                EXPECT_TRUE(!boxes.shown().empty() && boxes.shown()[0].title == "Not Saved");
                EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 2");
                EXPECT_EQ(w.txtFields(1).Text(), "Rock Late");
                EXPECT_EQ(w.Combo5.Text(), "half past two");
                EXPECT_EQ(stored("Schedule", "ID", rock, "Name"), "Rock");
                EXPECT_EQ(stored("Schedule", "ID", rock, "ETime"), endTime);
            }
            closeFresh<frmSchedule1>();
        }
}

// Closing the main window (File > Exit, or its close box and Alt+F4) with
// edits standing in the program director and the schedule editor stores both
// first, as each editor's own close would, and then ends the program, the
// log saying how. Beside a length the program director cannot store: one
// "Not Saved" box (closing again while it is up adds none), nothing of that
// record stored, and the program stays with the edit as typed until it is
// corrected.
TEST_F(EditorWaysInTest, ClosingTheMainWindowStoresTheEditorsEditsFirst) {
    addSong("First");
    const long long id = addSong("Second");
    const long long rock = addSchedule("Rock");
    const struct {
        const char* way;
        std::function<void(DJMain&)> run;
        const char* logged;
    } ways[] = {
        {"File > Exit", [](DJMain& main) { choose(main.mnu_File_Exit); }, "End: File > Exit: the program closes"},
        // Alt+F4 reaches the window as its close box does, from the window manager.
        {"the close box", [](DJMain& main) { main.widget()->close(); },
         "End: the main window's close box or Alt+F4: the program closes"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        DJMain& main = DJMain::instance();
        ASSERT_TRUE(
            db.executeNative(QStringLiteral("UPDATE Recordings1 SET Title = 'Second' WHERE RecID = ?1"), {Value(id)}));
        ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Schedule SET Name = 'Rock' WHERE ID = ?1"), {Value(rock)}));
        const QString length = stored("Recordings1", "RecID", id, "Length");
        choose(main.mnu_Options_DisplayTime);
        frmSonvareDb& editor = frmSonvareDb::instance();
        ASSERT_TRUE(editor.Data1.Recordset().setBookmark(id));
        typeOver(editor.txtFields(2), "Second (live)");
        typeOver(editor.Text2, "1:2x");
        choose(main.mnu_View_Schedule1);
        frmSchedule1& schedules = frmSchedule1::instance();
        schedules.SSTab1.setTab(0);
        ASSERT_TRUE(schedules.datPrimaryRS.Recordset().MoveNext());
        ASSERT_EQ(schedules.txtFields(1).Text(), "Rock");
        typeOver(schedules.txtFields(1), "Rock Late");

        TestProgramEnd end;
        {
            ScriptedDialogs boxes;
            boxes.answerMsgBox(vbOK, "Length: '1:2x' is not a length (h:mm:ss)").whileOpen([&main](const auto&) {
                choose(main.mnu_File_Exit);
                main.widget()->close();
            });
            way.run(main);
            boxes.verifyDone();
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].title, "Not Saved");
        }
        EXPECT_EQ(end.calls, 0);
        EXPECT_TRUE(main.Loaded());
        EXPECT_TRUE(editor.Visible());
        EXPECT_EQ(editor.txtFields(2).Text(), "Second (live)");
        EXPECT_EQ(editor.Text2.Text(), "1:2x");
        EXPECT_EQ(stored("Recordings1", "RecID", id, "Title"), "Second");
        EXPECT_EQ(stored("Recordings1", "RecID", id, "Length"), length);

        // Corrected: the close stores both edits and ends the program.
        typeOver(editor.Text2, "0:03:10");
        ScriptedDialogs none;
        SkipLog log;
        way.run(main);
        EXPECT_TRUE(none.shown().empty());
        EXPECT_EQ(end.calls, 1);
        EXPECT_EQ(log.entries().filter(QString::fromLatin1(way.logged)).size(), 1)
            << log.entries().join("\n").toStdString();
        EXPECT_EQ(stored("Recordings1", "RecID", id, "Title"), "Second (live)");
        EXPECT_EQ(stored("Schedule", "ID", rock, "Name"), "Rock Late");
        resetAllForms();
    }
}

// Setup's database actions (Change, Restore, New, Clear) end the program
// through the main window's exit: a name standing in the schedule editor is
// stored, djbp.ini is written and the log says which action closed the
// program. Beside an end time the schedule editor cannot store, the "Not
// Saved" box follows the action's own and the program stays, the action done
// and the edit as typed.
TEST_F(EditorWaysInTest, SetupsDatabaseActionsEndTheProgramThroughTheMainWindowsExit) {
    ASSERT_TRUE(EnsureInstallDatabases());
    ASSERT_TRUE(BackupDatabase(home.filePath("dj1.mdb"), home.filePath("djlast.mdb"), false));
    addSong("First");
    const long long rock = addSchedule("Rock");
    const QString dj1 = home.filePath("dj1.mdb"), djlast = home.filePath("djlast.mdb");
    const struct {
        const char* action;
        std::function<void(ScriptedDialogs&)> boxes;
        std::function<CommandButton&(frmSetup&)> button;
        const char* why;
    } actions[] = {
        {"Change",
         [&](ScriptedDialogs& b) {
             b.answerOpen(dj1, "Sonvare DB Search").answerMsgBox(vbOK, "The Program will now EXIT.");
         },
         [](frmSetup& w) -> CommandButton& { return w.Command2; }, "Setup's Change of the active database"},
        {"Restore",
         [&](ScriptedDialogs& b) {
             b.answerOpen(djlast, "Sonvare DB RESTORE")
                 .answerMsgBox(vbYes, "SNVMS DATABASE RESTORE WARNING")
                 .answerMsgBox(vbOK, "RESTORE SUCCESSFUL!");
         },
         [](frmSetup& w) -> CommandButton& { return w.CmdRestore; }, "Setup's Restore of a database"},
        {"New",
         [](ScriptedDialogs& b) {
             b.answerMsgBox(vbOK, "create a copy").answerMsgBox(vbOK, "All records have been copied to");
         },
         [](frmSetup& w) -> CommandButton& { return w.Command7; }, "Setup's New database"},
        {"Clear",
         [](ScriptedDialogs& b) {
             b.answerMsgBox(vbOK, "Mass Data Delete WARNING").answerMsgBox(vbOK, "All Records have been cleared");
         },
         [](frmSetup& w) -> CommandButton& { return w.Command8; }, "Setup's Clear of the music database"},
    };
    for (const auto& a : actions)
        for (const bool storable : {true, false}) {
            SCOPED_TRACE(std::string(a.action) + (storable ? ", a name" : ", a name and an end time it cannot store"));
            state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
            ASSERT_TRUE(
                db.executeNative(QStringLiteral("UPDATE Schedule SET Name = 'Rock' WHERE ID = ?1"), {Value(rock)}));
            QFile::remove(home.filePath("djbp.ini"));
            DJMain& main = DJMain::instance();
            choose(main.mnu_View_Schedule1);
            frmSchedule1& schedules = frmSchedule1::instance();
            schedules.SSTab1.setTab(0);
            ASSERT_TRUE(schedules.datPrimaryRS.Recordset().MoveNext());
            ASSERT_EQ(schedules.txtFields(1).Text(), "Rock");
            typeOver(schedules.txtFields(1), "Rock Late");
            if (!storable) schedules.Combo5.setText("half past two");
            choose(main.mnu_Options_Setup);
            frmSetup& setup = frmSetup::instance();

            TestProgramEnd end;
            SkipLog log;
            ScriptedDialogs boxes;
            a.boxes(boxes);
            if (!storable) boxes.answerMsgBox(vbOK, "ETime: 'half past two' is not a time (h:mm:ss AM)");
            press(a.button(setup));
            boxes.verifyDone();

            const QString logged = QString::fromLatin1(a.why) + ": the program closes";
            if (storable) {
                EXPECT_EQ(end.calls, 1);
                EXPECT_EQ(stored("Schedule", "ID", rock, "Name"), "Rock Late");
                EXPECT_TRUE(QFile::exists(home.filePath("djbp.ini")));
                EXPECT_EQ(log.entries().filter(logged).size(), 1) << log.entries().join("\n").toStdString();
            } else {
                EXPECT_EQ(end.calls, 0);
                EXPECT_EQ(boxes.shown().back().title, "Not Saved");
                EXPECT_TRUE(schedules.Visible());
                EXPECT_EQ(schedules.txtFields(1).Text(), "Rock Late");
                EXPECT_EQ(schedules.Combo5.Text(), "half past two");
                EXPECT_EQ(stored("Schedule", "ID", rock, "Name"), "Rock");
                EXPECT_FALSE(QFile::exists(home.filePath("djbp.ini")));
                EXPECT_TRUE(log.entries().filter(logged).isEmpty());
            }
            resetAllForms();
        }
}

// Music Category Setup (Ctrl+T) chosen again with a category's file limit
// typed: the limit is stored before the weights are read again.
TEST_F(EditorWaysInTest, TheCategoryWindowChosenAgainKeepsATypedLimit) {
    DJMain& main = DJMain::instance();
    ScriptedDialogs boxes;
    choose(main.mnu_Options_AutoRewind);
    frmTypeLookup& w = frmTypeLookup::instance();
    const Recordset& weights = w.Data1.Recordset();
    ASSERT_TRUE(weights.hasCurrentRow());
    const QString type = weights.value(1).toText();
    w.Combo9.setText("12");
    choose(main.mnu_Options_AutoRewind);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ValidFiles FROM \"Category Weights\" WHERE Type = ?1"), {Value(type)})
                  ->toText(),
              "12");
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace snv
