// The station manager's start procedure on a temporary install folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>

#include "platform/datetime.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "station/manager/frm_about.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/ftp_account.h"
#include "tests/support/ending_copy.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"

namespace snv {
namespace {

using station::frmAbout;
using station::frmStationMgr;
using station::Main;
using station::state;

// Calls the station manager's Main on a temporary install folder and checks which way the start
// goes: the main window comes up, or a message box is answered and the program's end is requested.
// Each test first arranges what Main will meet, such as the clock, the id file, the instance lock
// or the launcher's answer, then looks at the shared state, the loaded forms and the files. Main
// leaves its forms and the station lock behind, so tests that start twice must reset the forms and
// release the lock in between.
class StationMainTest : public testing::StationTest {};

TEST_F(StationMainTest, AFirstStartInANewFolderGivesTheStationItsIdAndShowsTheMainWindow) {
    // Day 1, month 1, hour 0, minute 0 and second 5 are joined without padding, which gives
    // FM11005.
    clock.set(DateSerial(2025, 1, 1) + TimeSerial(0, 0, 5));
    ScriptedDialogs boxes;  // no box at all
    Main();
    ASSERT_FALSE(programEnded());
    EXPECT_EQ(state().Stn_Id, "FM11005");
    EXPECT_EQ(fileBytes("station/stid.txt"), "FM11005\r\n");
    // Asserted before the form's instance is used, so the checks below look at a window that Main
    // loaded.
    ASSERT_TRUE(frmStationMgr::isLoaded());
    EXPECT_TRUE(frmStationMgr::instance().Visible());
    EXPECT_EQ(frmStationMgr::instance().Label14.Caption(), "FM11005");
    // The about window serves as the splash and must be gone after a successful start; a start
    // that ends early can leave it loaded.
    EXPECT_FALSE(frmAbout::isLoaded());
    EXPECT_EQ(programTitle(), "Sonvare Music System Station Manager");
    ASSERT_NE(station::stationLock(), nullptr);
    EXPECT_TRUE(station::stationLock()->held());
    // The broadcaster's station fields are there from the start, so the web
    // player files can be made before anyone edits them.
    frmStationMgr& w = frmStationMgr::instance();
    EXPECT_TRUE(fileBytes("snvmain.txt").startsWith("Orbalink\r\nOrbalink Network\r\nDJ NAME\r\n"));
    state().Pl_Step = 1;
    w.playerChain().Make_Asx();
    EXPECT_NE(w.Label10.Caption(), "Cannot Make ASX file");
}

TEST_F(StationMainTest, ASecondCopyIsRefusedBeforeAnythingIsTouched) {
    QDir(home.path()).mkpath(".");
    // Takes the lock under the name Main uses, so this object plays the running copy.
    InstanceLock running(QStringLiteral("snvst"));
    ASSERT_TRUE(running.tryLock());
    state().Stn_Id = "kept";  // the running copy's state is not reset

    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Station Manager is already running on this machine");
    Main();
    // The end is counted here and does not stop the test process, which is why the checks can go
    // on after Main returns.
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(boxes.shown().at(0).title, "Sonvare Music System Station Manager");
    EXPECT_EQ(boxes.shown().at(0).style, vbOKOnly);
    // The refused start must not take or release the lock of the copy that was there first.
    EXPECT_TRUE(running.held());
    EXPECT_EQ(state().Stn_Id, "kept");
    EXPECT_FALSE(frmAbout::isLoaded());
    // Neither the id file nor the database was made, so the refusal came before any setup of the
    // folder.
    EXPECT_FALSE(exists("station/stid.txt"));
    EXPECT_FALSE(exists("snvmgr.mdb"));
}

// A copy killed just before this start lets go of the install folder only
// once the system has ended it, and it answers no call to the front: the
// start waits for it and runs, with no box saying a copy is running.
TEST_F(StationMainTest, ACopyEndingAsTheNextStartsLetsItRun) {
    QDir(home.path()).mkpath(".");
    testing::EndingCopy ending(QStringLiteral("snvst"));
    ASSERT_TRUE(ending.held());
    ScriptedDialogs boxes;  // no box at all
    Main();
    EXPECT_FALSE(programEnded());
    // A held lock shows that the start really obtained it after the other copy let go, and did not
    // just carry on without one.
    ASSERT_NE(station::stationLock(), nullptr);
    EXPECT_TRUE(station::stationLock()->held());
    EXPECT_TRUE(frmStationMgr::isLoaded());
}

TEST_F(StationMainTest, WithoutTheMainProgramItEndsWithTheSplashStillUp) {
    install();
    // The install is otherwise complete, which leaves the missing main program as the reason for
    // the refusal.
    launcher.programsInstalled = false;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "The Sonvare Music System is not installed! please install it before using this software");
    Main();
    EXPECT_EQ(end.calls, 1);
    // The splash is loaded and the main window is not, so the check for the main program falls
    // between the two.
    EXPECT_TRUE(frmAbout::isLoaded());
    EXPECT_FALSE(frmStationMgr::isLoaded());
}

TEST_F(StationMainTest, AnExistingInstallWithoutTheIdFileIsRefused) {
    install();
    // With the rest of the install in place, a missing id file is an error; only a new folder is
    // given a fresh id.
    QFile::remove(home.filePath("station/stid.txt"));
    ScriptedDialogs boxes;
    // The message carries a fixed Windows path, although the file removed above lies in the
    // temporary folder.
    boxes.answerMsgBox(vbOK, "c:\\ktrvsnv\\station\\stid.txt does not exist! please re-install this software");
    Main();
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(frmStationMgr::isLoaded());
    EXPECT_FALSE(exists("station/stid.txt"));
}

TEST_F(StationMainTest, TheStationIdFile) {
    // This time yields FM53749, so that id in a result means the file's content was replaced by a
    // generated one.
    clock.set(DateSerial(2024, 3, 5) + TimeSerial(7, 4, 9));
    struct Case {
        const char* file;
        const char* id;
        const char* fileAfter;
    };
    // Only the first item counts as the id, without its quotes. The file is rewritten just for the
    // lower-case "none"; otherwise its bytes stay as they were, including text after a comma.
    const Case cases[] = {
        {"none\r\n", "FM53749", "FM53749\r\n"},
        {" none\r\n", "FM53749", "FM53749\r\n"},  // the blank before the item is skipped
        {"None\r\n", "None", "None\r\n"},         // the test is case-sensitive
        {"FM3112235959,more text\r\n", "FM3112235959", "FM3112235959,more text\r\n"},
        {"\"FM11005\"\r\n", "FM11005", "\"FM11005\"\r\n"},
        {"", "", ""},  // an empty file: no id for this run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        install();
        writeFile("station/stid.txt", c.file);
        ScriptedDialogs boxes;
        Main();
        EXPECT_EQ(state().Stn_Id, c.id);
        EXPECT_EQ(fileBytes("station/stid.txt"), c.fileAfter);
        // Without this the next pass would start with the previous pass's window loaded and its
        // lock still held.
        resetAllForms();
        station::releaseStationLock();
    }
}

TEST_F(StationMainTest, AGeneratedIdIsWrittenOnceAndKeptByTheNextStart) {
    // Every field has two digits here, so the id reaches its full ten digits after FM.
    clock.set(DateSerial(2024, 12, 31) + TimeSerial(23, 59, 59));
    {
        ScriptedDialogs boxes;
        Main();
    }
    EXPECT_EQ(state().Stn_Id, "FM3112235959");
    resetAllForms();
    station::releaseStationLock();
    const QString path = home.filePath("station/stid.txt");
    // The inode is remembered because a file replaced by rename gets a new one even when its bytes
    // are the same.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    // An id generated at this time would be FM12123, so keeping the old one shows that the file
    // was read.
    clock.set(DateSerial(2025, 2, 1) + TimeSerial(1, 2, 3));
    ScriptedDialogs boxes;
    Main();
    EXPECT_EQ(state().Stn_Id, "FM3112235959");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // not written again
}

TEST_F(StationMainTest, TheFtpAccountsComeFromTheAccountFile) {
    install();
    // Account A has a host and a login of its own, so its values are not replaced by those of B.
    // The comma in its password must not split the item.
    ASSERT_TRUE(station::WriteFtpAccount({"ftp.a.example", "ua", "pa,1", "ftp.b.example", "ub", "pb"}));
    ScriptedDialogs boxes;
    Main();
    const station::SnvstState& st = state();
    EXPECT_EQ(st.Ftp_HostA, "ftp.a.example");
    EXPECT_EQ(st.Ftp_UserA, "ua");
    EXPECT_EQ(st.Ftp_PassA, "pa,1");
    EXPECT_EQ(st.Ftp_HostB, "ftp.b.example");
    EXPECT_EQ(st.Ftp_UserB, "ub");
    EXPECT_EQ(st.Ftp_PassB, "pb");
}

TEST_F(StationMainTest, NewStationIds) {
    // The order is day, month, hour, minute, second, with no leading zeros and no year: 5 March
    // 07:04:09 gives 5, 3, 7, 4, 9.
    const std::vector<std::pair<double, const char*>> cases = {
        {DateSerial(2024, 3, 5) + TimeSerial(7, 4, 9), "FM53749"},
        {DateSerial(2024, 12, 31) + TimeSerial(23, 59, 59), "FM3112235959"},
        {DateSerial(2025, 1, 1) + TimeSerial(0, 0, 5), "FM11005"},
    };
    for (const auto& [now, id] : cases) EXPECT_EQ(station::NewStationId(now), id);
}

}  // namespace
}  // namespace snv
