/*
 * Tests how the start-up finds its settings and its music database in a temporary install folder.
 * A test writes the one settings row, scripts the answers to the boxes it expects, runs start(),
 * and then compares the shared state, the row and the boxes shown. The script has to be in place
 * before start(), because the questions are asked while Read_Setup runs. Two tests go one step
 * further and run Upkeep_Step on the path that start() left in the state.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "platform/db_lock.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/startup/frm_setup.h"
#include "player/startup/startup_db.h"
#include "player/state.h"
#include "tests/player/startup/install_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {

using testing::InstallTest;
using testing::StartupTest;

namespace {
const char* const kMissingTitle = "SNVMS DATABASE MISSING!!!";
}

TEST_F(StartupTest, AFreshInstallFolderGetsBothDatabasesWithAllTables) {
    ASSERT_TRUE(EnsureInstallDatabases());
    Database setup = Database::open(home.filePath("Setup.mdb"), nullptr, Database::Sharing::Separate);
    Database music = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
    ASSERT_TRUE(setup.isOpen() && music.isOpen());
    EXPECT_EQ(setup.tableNames(), (QStringList{"Setup", "DriveLookup"}));
    for (const char* t : {"Recordings1", "Type Lookup", "Category Weights", "Schedule", "Playlist"})
        EXPECT_TRUE(music.isTable(t)) << t;
    // The row holds the drive-letter form although the file lies in the temporary folder:
    // c:\ktrvsnv stands for the install folder.
    EXPECT_EQ(setup.scalar("SELECT \"Active Database\" FROM Setup")->toText(), "c:\\ktrvsnv\\dj1.mdb");
    // Closed before the file is removed, so that this test has no connection left on it; the
    // settings database can stay open.
    music.close();

    // A folder set up before keeps a missing music database missing: start-up asks for it.
    ASSERT_TRUE(RemoveDatabaseFile(home.filePath("dj1.mdb")));
    EXPECT_TRUE(EnsureInstallDatabases());
    EXPECT_FALSE(QFile::exists(home.filePath("dj1.mdb")));
}

// Adds a second drive to the install folder and a start() that runs the settings part of the
// start-up alone. An end of the program is counted in end.calls, so a test can go on after it.
class ReadSetupTest : public InstallTest {
protected:
    // The base class has to run first: the dj1.mdb copied here comes from its install folder.
    void SetUp() override {
        InstallTest::SetUp();
        ASSERT_TRUE(QDir(home.path()).mkpath("d/music"));
        ASSERT_TRUE(QFile::copy(file("dj1.mdb"), file("d/music/dj1.mdb")));
    }
    // Start-up steps 6 to 8.
    bool start() {
        // The setup window is loaded before the settings are read; a successful Read_Setup unloads
        // it again, which the run mode test checks.
        frmSetup::instance();
        return Read_Setup();
    }
    // Maps drive d: to the folder d, so d:\music\dj1.mdb is found as d/music/dj1.mdb below the
    // install folder.
    EnvGuard drives{"SNV_DRIVES", ("d=" + home.filePath("d")).toUtf8()};
    TestProgramEnd end;
};

TEST_F(ReadSetupTest, RunModeComesFromTheRowAndTheDriveOfThePath) {
    struct Case {
        QString path;
        int remote, autoRun;
        int runMode;
    };
    // Use Playlist is the remote box and Use Schedule the auto start. On this machine 0/0 gives
    // mode 0, 1/0 gives 1, and an auto start gives 2 whatever the remote box says. On d: the auto
    // start is ignored and the mode is 1.
    const Case cases[] = {
        {"c:\\ktrvsnv\\dj1.mdb", 0, 1, 2},   {"C:\\KTRVSNV\\DJ1.MDB", 0, 1, 2},
        {"d:\\music\\dj1.mdb", 0, 1, 1},      // another computer's drive is always remote use
        {home.filePath("dj1.mdb"), 0, 0, 0},  // a native path is on this machine
        {home.filePath("dj1.mdb"), 1, 1, 2},  // the auto start overrides the remote box
        {home.filePath("dj1.mdb"), 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Without the reset, a mode left by the case before could pass for the result of this one.
        resetState();
        setRow("\"Active Database\" = ?1, \"Use Playlist\" = ?2, \"Use Schedule\" = ?3",
               {Value(c.path), Value(c.remote), Value(c.autoRun)});
        ASSERT_TRUE(start());
        // The path is kept as spelled in the row, capitals included.
        EXPECT_EQ(state().DB_Path, c.path);
        EXPECT_EQ(state().Run_Mode, c.runMode);
        EXPECT_FALSE(frmSetup::isLoaded());
    }
    EXPECT_NE(fileBytes("djbp.ini"), "<missing>");  // the setup window's unload wrote it
    EXPECT_EQ(end.calls, 0);
}

TEST_F(ReadSetupTest, ChartIntervalAndSwitchesComeFromTheRow) {
    // Use Max Plays is set opposite to the other two switches in both rows, so mixing it up with
    // one of them fails. The counter Chart_Cnt starts at the full interval, here 7.
    setRow("MorS = 1, \"Default Mix Out\" = 7, \"Use Weekday Filter\" = 1, \"Use Max Plays\" = 0");
    ASSERT_TRUE(start());
    const Snv1State& st = state();
    EXPECT_EQ(st.TwoX_On, 1);
    EXPECT_EQ(st.Chart_Every, 7);
    EXPECT_EQ(st.Chart_Cnt, 7);
    EXPECT_EQ(st.Ply7_On, 1);
    EXPECT_EQ(st.Air_State, 0);

    resetState();
    setRow("MorS = 0, \"Default Mix Out\" = 0, \"Use Weekday Filter\" = 0, \"Use Max Plays\" = 1");
    ASSERT_TRUE(start());
    EXPECT_EQ(st.TwoX_On, 0);
    EXPECT_EQ(st.Chart_Every, 0);
    EXPECT_EQ(st.Chart_Cnt, 0);
    EXPECT_EQ(st.Air_State, 1);
}

TEST_F(ReadSetupTest, AMissingDatabaseIsAskedForAndTheDefaultStored) {
    setRow("\"Active Database\" = 'c:\\ktrvsnv\\gone.mdb'");
    ScriptedDialogs boxes;
    // The typed path does not exist, Yes accepts the default, which does exist, and the last box
    // reports the change. The default must then be in both the row and the state.
    boxes.answerInputBox("c:\\nowhere\\x.mdb", kMissingTitle)
        .answerMsgBox(vbYes, "Ouch!")
        .answerMsgBox(vbOK, "hase been changed");
    ASSERT_TRUE(start());
    ASSERT_EQ(boxes.shown().size(), 3u);
    EXPECT_EQ(boxes.shown()[0].text, "Enter the EXACT path and file name of your database Ex(c:\\ktrvsnv\\dj1.mdb): ");
    EXPECT_EQ(boxes.shown()[0].defaultText, "c:\\ktrvsnv\\gone.mdb");
    EXPECT_EQ(boxes.shown()[1].text, "THAT Didn't Work! Do you want to try the default (c:\\ktrvsnv\\dj1.mdb)?");
    EXPECT_EQ(boxes.shown()[1].style, vbYesNo + vbQuestion);
    EXPECT_EQ(boxes.shown()[2].text, "Your Database hase been changed to: c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(boxes.shown()[2].title, "Sonvare Music System");
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(state().DB_Path, "c:\\ktrvsnv\\dj1.mdb");
}

TEST_F(ReadSetupTest, TheQuestionComesBackUntilAFileExistsOrTheAnswerIsEmpty) {
    // With the default file gone too, answering Yes cannot end the questions; only the empty
    // answer does, and it leaves the row as it was.
    ASSERT_TRUE(RemoveDatabaseFile(file("dj1.mdb")));
    setRow("\"Active Database\" = 'c:\\ktrvsnv\\gone.mdb'");
    ScriptedDialogs boxes;
    boxes.answerInputBox("x.mdb", kMissingTitle)
        .answerMsgBox(vbNo, "Ouch!")
        .answerInputBox("y.mdb", kMissingTitle)
        .answerMsgBox(vbYes, "Ouch!")
        .answerInputBox("", kMissingTitle);
    EXPECT_FALSE(start());
    EXPECT_EQ(end.calls, 1);
    ASSERT_EQ(boxes.shown().size(), 5u);
    EXPECT_EQ(boxes.shown()[2].defaultText, "x.mdb");                 // No keeps the last answer
    EXPECT_EQ(boxes.shown()[4].defaultText, "c:\\ktrvsnv\\dj1.mdb");  // Yes tried the default, which is missing too
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\gone.mdb");
}

TEST_F(ReadSetupTest, AWorkingCopyOfTheUpkeepIsNeverTakenAsTheActiveDatabase) {
    // The file has to exist: the question then comes from its name and not from a missing file.
    ASSERT_TRUE(QFile::copy(file("dj1.mdb"), file("djbaksun.mdb")));
    setRow("\"Active Database\" = 'c:\\ktrvsnv\\djbaksun.mdb'");
    ScriptedDialogs boxes;
    boxes.answerInputBox("", kMissingTitle);
    EXPECT_FALSE(start());
    EXPECT_EQ(end.calls, 1);
}

TEST_F(ReadSetupTest, ARowThatCannotBeSavedIsReportedAndAskedForAgainNextTime) {
    // Set before the trigger exists, since the trigger would abort this update as well.
    setRow("\"Active Database\" = 'c:\\ktrvsnv\\gone.mdb'");
    {
        // The trigger makes each later update of the row fail while reading still works. The run
        // then uses the typed path, but the row goes on naming gone.mdb.
        Database d = Database::open(file("Setup.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(
            d.executeNative("CREATE TRIGGER keep BEFORE UPDATE ON Setup BEGIN SELECT RAISE(ABORT, 'read only'); END"));
    }
    ScriptedDialogs boxes;
    boxes.answerInputBox("c:\\ktrvsnv\\dj1.mdb", kMissingTitle).answerMsgBox(vbOK, "could not be saved");
    ASSERT_TRUE(start());
    EXPECT_EQ(boxes.shown().back().text, SettingsNotSavedText("c:\\ktrvsnv\\dj1.mdb"));
    EXPECT_EQ(state().DB_Path, "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\gone.mdb");
    // No upkeep on a database the settings do not name.
    {
        SkipLog log;
        InstanceLock lock("snv1", home.path());
        DatabaseLock dbLock;
        // A skipped upkeep still returns true, so the start-up can go on; the missing backup and
        // the log entry show that it was skipped.
        EXPECT_TRUE(Upkeep_Step(lock, dbLock));
        EXPECT_FALSE(exists("djlast.mdb"));
        ASSERT_EQ(log.entries().size(), 1);
        EXPECT_TRUE(log.entries()[0].contains("the settings row does not name c:\\ktrvsnv\\dj1.mdb"));
    }

    // The row still names gone.mdb, so the next start asks again.
    boxes.answerInputBox("", kMissingTitle);
    EXPECT_FALSE(start());
}

// With no row to read, the question offers no default, the interval and switches are 0, and drive
// d: alone gives run mode 1. The typed path cannot be stored, hence the second box.
TEST_F(ReadSetupTest, WithoutASettingsDatabaseThePathIsAskedForAndDecidesRemoteUse) {
    ASSERT_TRUE(RemoveDatabaseFile(file("Setup.mdb")));
    SkipLog log;
    ScriptedDialogs boxes;
    boxes.answerInputBox("d:\\music\\dj1.mdb", kMissingTitle).answerMsgBox(vbOK, "could not be saved");
    ASSERT_TRUE(start());
    EXPECT_EQ(boxes.shown()[0].defaultText, "");
    const Snv1State& st = state();
    EXPECT_EQ(st.DB_Path, "d:\\music\\dj1.mdb");
    EXPECT_EQ(st.Run_Mode, 1);
    EXPECT_EQ(st.Chart_Every, 0);
    EXPECT_EQ(st.TwoX_On, 0);
    EXPECT_FALSE(log.entries().isEmpty());
}

TEST_F(ReadSetupTest, AFailedCompactionShowsTheSetupWindowAndClosingItEndsTheProgram) {
    setRow("\"Active Database\" = 'c:\\ktrvsnv\\dj1.mdb'");
    // Leaves the setup window unloaded and the path in the state, so a window found loaded later
    // was opened by the upkeep.
    ASSERT_TRUE(start());
    InstanceLock lock("snv1", home.path());
    DatabaseLock dbLock;
    EXPECT_TRUE(Upkeep_Step(lock, dbLock));
    EXPECT_FALSE(frmSetup::isLoaded());

    // Overwrites the library with 2100 bytes that are no database, after one upkeep has succeeded
    // with the same locks.
    writeFile("dj1.mdb", QByteArray("damaged").repeated(300));
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "could not be compacted");
    EXPECT_FALSE(Upkeep_Step(lock, dbLock));
    ASSERT_TRUE(frmSetup::isLoaded());
    EXPECT_TRUE(frmSetup::instance().Visible());
    EXPECT_EQ(end.calls, 0);
    // The failed upkeep leaves the program running with the setup window open; the end comes only
    // when that window closes.
    frmSetup::instance().widget()->close();  // the close box
    EXPECT_FALSE(frmSetup::isLoaded());
    EXPECT_EQ(end.calls, 1);
}

}  // namespace snv
