/*
 * Drives the setup window as an operator would and checks where each change lands: in the global
 * state, in the settings row of Setup.mdb, or in djbp.ini. Every test starts on a fresh install
 * folder with the local dj1.mdb as the active database. The window reads state and row when it is
 * created, so a test that needs special values sets them before it first asks for the instance.
 * Message and file boxes are answered from a script queued before the click that opens them, and a
 * request to end the program is only counted.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "platform/end.h"
#include "platform/errors.h"
#include "player/startup/frm_setup.h"
#include "player/startup/setup_choices.h"
#include "player/state.h"
#include "player/version.h"
#include "tests/player/startup/install_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {

using testing::InstallTest;

namespace {
const char* const kRemoteTitle = "SNVMS - Change Database First!";
const char* const kDatabasesFirst = "DJ Databases|DJ1*.mdb;DJ *.mdb|SNV Backup Files|DJL*.mdb;djl*.mdb;djb*.mdb";
const char* const kBackupsFirst = "SNV Backup Files|DJL*.mdb;djl*.mdb;djb*.mdb|DJ Databases|DJ1*.mdb;DJ *.mdb";
}  // namespace

// The path of the drive map is built from the inherited home folder, which exists before these
// members because base classes are constructed first.
class FrmSetupTest : public InstallTest {
protected:
    // The base set-up goes first because it creates the databases. The path and run mode follow,
    // still ahead of any window.
    void SetUp() override {
        InstallTest::SetUp();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
        state().Run_Mode = 0;
    }
    // The setup window as the Setup menu opens it.
    frmSetup& shown() {
        frmSetup& w = frmSetup::instance();
        w.Show();
        return w;
    }
    // Indexes are zero-based, so value(7) is the eighth line. A missing file or line gives an
    // empty string, which fails the comparison instead of crashing.
    QStringList djbpLines() const { return QString::fromUtf8(fileBytes("djbp.ini")).split("\r\n"); }

    // Makes the folder d under the home folder count as drive d:, so a file picked there can be
    // stored with a drive letter.
    EnvGuard drives{"SNV_DRIVES", ("d=" + home.filePath("d")).toUtf8()};
    TestProgramEnd end;
    ScriptedDialogs boxes;
};

TEST_F(FrmSetupTest, LoadShowsTheSettingsValuesAndTheSettingsRow) {
    Snv1State& st = state();
    st.Anti_Skip = 2;
    st.Blk_Chars = 5;
    st.MFilter_On = 1;
    st.TwoFor_Tue = true;
    st.Log_Mode = 1;  // a log line waiting: logging is on
    st.Snip_Max = 3;
    // Written before the window is created, because loading is what carries the row into the box
    // and on into Ply7_On.
    setRow("\"Use Weekday Filter\" = 1");
    frmSetup& w = frmSetup::instance();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(w.Caption(), "Sonvare Music System Setup");
    // One-digit numbers are shown with a leading blank, and the comparison includes it.
    EXPECT_EQ(w.Combo4.Text(), " 7");
    EXPECT_EQ(w.Combo5.Text(), " 2");
    EXPECT_EQ(w.Combo7.Text(), " 5");
    EXPECT_EQ(w.Combo10.Text(), " 3");
    EXPECT_EQ(w.Combo9.Text(), "15");
    EXPECT_EQ(w.Command4.Caption(), "MFilter ON");
    EXPECT_EQ(w.BPCkeck(0).Value(), 1);
    EXPECT_EQ(w.BPCkeck(1).Value(), 0);
    EXPECT_EQ(w.BPCkeck(2).Value(), 1);
    EXPECT_EQ(w.lblLabels(21).Caption(), QStringLiteral("Sonvare Music System Version %1.%2.%3")
                                             .arg(kVersionMajor)
                                             .arg(kVersionMinor)
                                             .arg(kVersionRevision));
    EXPECT_EQ(w.txtFields(0).Text(), "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(w.Combo8.Text(), "10");
    EXPECT_EQ(w.Combo2.Text(), "12:02:00 AM");
    EXPECT_EQ(w.chkFields(10).Value(), 1);
    EXPECT_EQ(st.Ply7_On, 1);  // the row's box ran the click handler
    EXPECT_EQ(w.datPrimaryRS.Caption(), "Record: 1");

    const QStringList times = SetupTimeChoices();
    // A day has 96 quarter hours, and 11:59:59 is added once for the morning and once for the
    // evening, which makes 98. The night starts unevenly: 12:02 and 12:35 stand where 12:00 and
    // 12:30 would be. The extra morning entry has index 48, so noon is at 49 and not at 48.
    ASSERT_EQ(w.Combo2.ListCount(), 98);
    EXPECT_EQ(times.size(), 98);
    EXPECT_EQ(times.mid(0, 5),
              (QStringList{"12:02:00 AM", "12:15:00 AM", "12:35:00 AM", "12:45:00 AM", "01:00:00 AM"}));
    EXPECT_EQ(times.mid(47, 4), (QStringList{"11:45:00 AM", "11:59:59 AM", "12:00:00 PM", "12:15:00 PM"}));
    EXPECT_EQ(times.last(), "11:59:59 PM");
    EXPECT_EQ(w.Combo3.ListCount(), 26);
}

TEST_F(FrmSetupTest, BoxesAndChoicesTakeEffectAtOnceAndReachDjbpIniWhenTheWindowCloses) {
    state().Log_Mode = 0;
    frmSetup& w = shown();
    // Unticking must end as 2, not 0, so a Log_Mode still at 0 shows that the handler has not run
    // yet.
    w.BPCkeck(2).setValue(0);
    EXPECT_EQ(state().Log_Mode, 0);  // nothing until the box loses the focus
    w.BPCkeck_LostFocus(2);
    EXPECT_EQ(state().Log_Mode, 2);
    w.BPCkeck(1).setValue(1);
    w.BPCkeck_LostFocus(1);
    EXPECT_TRUE(state().TwoFor_On);

    // The index is not the value in every list. Here index 3 gives 3, in Combo4 index 9 gives 10,
    // and in Combo8 index 0 gives 2. Inserting an entry at the front of a list would shift what is
    // stored.
    w.Combo5.setListIndex(3);
    EXPECT_EQ(state().Anti_Skip, 3);
    w.Combo4.setListIndex(9);
    EXPECT_EQ(state().Ply7_Mix, 10);
    EXPECT_EQ(state().Ply7_MixIni, 10);
    w.Combo6.setText(" 9");  // typed without choosing: not taken
    EXPECT_EQ(state().Blk_Songs, 2);
    // Text that is no number ends as 1 when the click handler reads it.
    w.Combo10.setText("many");
    w.Combo10_Click();
    EXPECT_EQ(state().Snip_Max, 1);
    w.Combo8.setListIndex(0);
    EXPECT_EQ(state().Chart_Every, 2);

    // Closing is what writes the file, so djbp.ini is read only after this call.
    w.Command1_Click();  // Save And Close
    EXPECT_FALSE(frmSetup::isLoaded());
    const QStringList lines = djbpLines();
    EXPECT_EQ(lines.value(0), "1");
    EXPECT_EQ(lines.value(7), " 10");
    EXPECT_EQ(lines.value(8), " 3");
    EXPECT_EQ(lines.value(10), " 2");
    EXPECT_EQ(rowField("Default Mix Out").toInt(), 2);  // the bound combo's choice
}

// Save And Close with a box its field cannot take: one box says which, the
// window stays with what was typed, and nothing of the row is saved.
TEST_F(FrmSetupTest, SaveAndCloseKeepsTheWindowOpenWhileABoxCannotBeStored) {
    frmSetup& w = shown();
    w.txtFields(1).setText("tomorrow");
    w.Combo2.setText("12:35:00 AM");
    boxes.answerMsgBox(vbOK, "Current Day: 'tomorrow' is not a date or time");
    // Clicks the real button instead of calling the handler, so the connection between the two is
    // tested as well.
    static_cast<QPushButton*>(w.Command1.widget())->click();
    boxes.verifyDone();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(frmSetup::isLoaded());
    EXPECT_EQ(w.txtFields(1).Text(), "tomorrow");
    EXPECT_EQ(w.Combo2.Text(), "12:35:00 AM");
    // The time was valid, yet the row keeps its old value: one bad box holds back the whole row,
    // not just its own field.
    EXPECT_EQ(rowField("Time For New Day").toText(), "12:02:00 AM");

    w.txtFields(1).setText("6/15/2024");
    static_cast<QPushButton*>(w.Command1.widget())->click();
    EXPECT_FALSE(frmSetup::isLoaded());
    EXPECT_EQ(rowField("Time For New Day").toText(), "12:35:00 AM");
    // Still the one box from the first attempt, so the successful save shows no message.
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(FrmSetupTest, AntiSkipInfoSaysWhatTheModeDoes) {
    struct Case {
        int mode;
        const char* text;  // nullptr: no message
    };
    const Case cases[] = {
        {0, "Antiskip mode is off"},
        {2, "Antiskip mode has Set Reload delay of:  2 Sec"},
        {3, "Antiskip mode (3) is Set For ASF operation. Set Antiskip to zero if poor sound quality"},
        {4,
         "Antiskip mode (4) is Set For ASF operation and 1 sec load advance on mix. Set Antiskip to zero if poor sound "
         "quality"},
        {5, nullptr},
    };
    // One window serves all cases, so the click has to read Anti_Skip afresh each time and not a
    // value kept from loading.
    frmSetup& w = frmSetup::instance();
    for (const Case& c : cases) {
        state().Anti_Skip = c.mode;
        // The list of shown boxes grows over the whole test, so each case compares with the count
        // before its own click.
        const size_t before = boxes.shown().size();
        if (c.text) boxes.answerMsgBox(vbOK, c.text);
        w.Command9_Click();
        ASSERT_EQ(boxes.shown().size(), before + (c.text ? 1 : 0)) << c.mode;
        // A scripted answer may name just a fragment of the text, as other tests here do, so the
        // full wording is compared separately.
        if (c.text) {
            EXPECT_EQ(boxes.shown().back().text, c.text);
        }
    }
}

TEST_F(FrmSetupTest, BoxesCopyIntoTheSettingsValuesAlsoWhenAnotherWindowSetsThem) {
    frmSetup& w = frmSetup::instance();
    w.chkFields(10).setValue(1);
    EXPECT_EQ(state().Ply7_On, 1);
    w.chkFields(11).setValue(1);
    EXPECT_EQ(state().Air_State, 1);
    w.chkFields(10).setValue(0);
    EXPECT_EQ(state().Ply7_On, 0);
    // The button toggles: the first click switches the filter on, the second off, and the caption
    // follows each time.
    w.Command4_Click();
    EXPECT_EQ(state().MFilter_On, 1);
    EXPECT_EQ(w.Command4.Caption(), "MFilter ON");
    w.Command4_Click();
    EXPECT_EQ(w.Command4.Caption(), "MFilter Off");
}

TEST_F(FrmSetupTest, RemoteUseFromTheDatabasePathSurvivesTheSetupWindow) {
    struct Case {
        const char* path;
        int runMode;  // after a box changes and the row is saved
    };
    // Both cases start in remote mode with the remote box unticked. The database on d: keeps mode
    // 1, while the local one on c: drops to 0 as soon as a box changes.
    const Case cases[] = {{"d:\\music\\dj1.mdb", 1}, {"c:\\ktrvsnv\\dj1.mdb", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        state().DB_Path = c.path;
        state().Run_Mode = 1;
        setRow("\"Use Schedule\" = 1, \"Use Playlist\" = 0");  // the auto-start box ticks as the row shows
        frmSetup& w = shown();
        w.chkFields(7).setValue(1);
        EXPECT_EQ(state().TwoX_On, 1);
        EXPECT_EQ(state().Run_Mode, c.runMode);
        w.Command1_Click();
        EXPECT_EQ(state().Run_Mode, c.runMode);
        EXPECT_TRUE(rowField("MorS").toBool());
        // Puts the field back so that in the next pass ticking the box is a real change and the
        // saved value is a new one.
        setRow("MorS = 0");
    }
}

TEST_F(FrmSetupTest, TheRemoteSwitchTellsTheOperatorAndStartsChange) {
    frmSetup& w = shown();
    // Ticking the box opens two boxes in a row, first the message and then the file box of Change.
    // The empty file name cancels that one, but the run mode has changed all the same.
    boxes.answerMsgBox(vbOK, "Remote Use active").answerOpen("", "SNV Backup Files");
    w.chkFields(1).setValue(1);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].title, kRemoteTitle);
    EXPECT_EQ(boxes.shown()[0].style, vbExclamation);
    EXPECT_EQ(boxes.shown()[1].text, kBackupsFirst);
    EXPECT_EQ(state().Run_Mode, 1);

    boxes.answerMsgBox(vbOK, "Re-enter this program to remove remote operation.").answerOpen("", "DJ Databases");
    w.chkFields(1).setValue(0);
    // Boxes 0 and 1 belong to the ticking, 2 is the message for unticking, and 3 is its file box.
    // The filter now lists databases first, where going remote listed backups first.
    EXPECT_EQ(boxes.shown()[3].text, kDatabasesFirst);
    EXPECT_EQ(state().Run_Mode, 0);

    // A database on another computer keeps remote use when the box is unticked.
    state().DB_Path = QStringLiteral("d:\\music\\dj1.mdb");
    boxes.answerMsgBox(vbOK, "Remote Use active").answerOpen("");
    w.chkFields(1).setValue(1);
    boxes.answerMsgBox(vbOK, "Re-enter").answerOpen("");
    w.chkFields(1).setValue(0);
    EXPECT_EQ(state().Run_Mode, 1);
    EXPECT_EQ(end.calls, 0);
}

TEST_F(FrmSetupTest, ChangeStoresThePickedFileAndEndsTheProgram) {
    frmSetup& w = shown();
    boxes.answerMsgBox(vbOK, "Remote Use active").answerOpen(home.filePath("d/music/dj1.mdb"), "Sonvare DB Search");
    boxes.answerMsgBox(vbOK, "The Program will now EXIT.");
    // Only the folder is made, not dj1.mdb itself. It has to be there before the tick below, which
    // runs the whole change.
    ASSERT_TRUE(QDir(home.path()).mkpath("d/music"));
    w.chkFields(1).setValue(1);
    EXPECT_EQ(boxes.shown()[1].title, "Sonvare DB Search");
    EXPECT_EQ(
        boxes.shown()[2].text,
        "The Program will now EXIT. The new database will be applied the next time you run The Sonvare Music System");
    EXPECT_EQ(boxes.shown()[2].title, "New Database DETECTED");
    EXPECT_EQ(boxes.shown()[2].style, vbExclamation);
    EXPECT_EQ(end.calls, 1);
    // Stored under the drive letter of the mount it lies on; the box's new state goes with it.
    EXPECT_EQ(rowField("Active Database").toText(), "d:\\music\\dj1.mdb");
    EXPECT_TRUE(rowField("Use Playlist").toBool());
}

TEST_F(FrmSetupTest, ChangeCancelledOrOnAWorkingCopyChangesNothing) {
    frmSetup& w = shown();
    // The first answer cancels the file box. The second picks djbk.mdb, which is turned down.
    boxes.answerOpen("").answerOpen(home.filePath("djbk.mdb"));
    w.Command2_Click();
    SkipLog log;
    w.Command2_Click();
    // Two file boxes and nothing else: neither the cancel nor the refused file brings up a
    // message.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(end.calls, 0);
}

TEST_F(FrmSetupTest, RestorePreparesThePendingRestoreOnlyWhenConfirmedAndCopied) {
    addSongs("dj1.mdb", {"backed up"});
    ASSERT_TRUE(BackupDatabase(file("dj1.mdb"), file("djlast.mdb"), false));
    // Gives the last step a file that can be chosen and confirmed but not restored from.
    writeFile("notes.mdb", QByteArray("not a database").repeated(100));
    frmSetup& w = shown();

    struct Step {
        int runMode;
        QString chosen;       // "" cancels the file box
        MsgBoxResult answer;  // to the warning, when it comes
        QStringList texts;    // the boxes after the file box
    };
    const QString warning =
        "WARNING! This will replace your existing ACTIVE database with the archive you selected -- Are you sure?";
    // Each step stops one stage later than the one before: at the run mode, at the file box, at
    // the warning, and at the copy.
    const Step steps[] = {
        {1, {}, vbOK, {"Not Available in REMOTE mode"}},
        {0, "", vbOK, {"Restore Aborted"}},
        {0, file("djlast.mdb"), vbNo, {warning}},
        {0, file("notes.mdb"), vbYes, {warning, "Restore Aborted"}},
    };
    for (const Step& s : steps) {
        state().Run_Mode = s.runMode;
        // A script of its own for each step, so pending() shows whether exactly the boxes of this
        // step came up.
        ScriptedDialogs stepBoxes;
        if (s.runMode != 1) stepBoxes.answerOpen(s.chosen, "SNV Backup Files");
        for (const QString& t : s.texts) stepBoxes.answerMsgBox(t == warning ? s.answer : vbOK, t.left(20));
        w.CmdRestore_Click();
        EXPECT_EQ(stepBoxes.pending(), 0);
        // A leftover djrestore.mdb would count as a pending restore, so a stopped attempt must not
        // leave one.
        EXPECT_FALSE(exists("djrestore.mdb"));
    }
    EXPECT_EQ(end.calls, 0);

    // Relies on the run mode 0 left by the last step, since remote mode would refuse the restore.
    boxes.answerOpen(file("djlast.mdb"), "Sonvare DB RESTORE").answerMsgBox(vbYes, "SNVMS DATABASE RESTORE WARNING");
    boxes.answerMsgBox(vbOK, "RESTORE SUCCESSFUL!");
    w.CmdRestore_Click();
    EXPECT_EQ(titles("djrestore.mdb"), "backed up");
    EXPECT_EQ(boxes.shown().back().title, "New Database DETECTED");
    EXPECT_EQ(end.calls, 1);
    // A restore leaves the active path alone; the archive only waits in djrestore.mdb.
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\dj1.mdb");
}

TEST_F(FrmSetupTest, NewCopiesTheOpenDatabaseToTheFirstFreeNumber) {
    addSongs("dj1.mdb", {"a", "b"});
    // The contents are no database, so the name alone makes a number taken. With 2 and 3 in use
    // the copy becomes dj 4.mdb.
    writeFile("dj 2.mdb", "taken");
    writeFile("dj 3.mdb", "taken");
    frmSetup& w = shown();
    boxes.answerMsgBox(vbCancel, "create a copy");
    w.Command7_Click();
    EXPECT_FALSE(exists("dj 4.mdb"));

    boxes.answerMsgBox(vbOK, "create a copy").answerMsgBox(vbOK, "All records have been copied to");
    w.Command7_Click();
    // The second button is the default, so pressing Enter by habit cancels.
    EXPECT_EQ(boxes.shown()[0].style, vbOKCancel + vbExclamation + vbDefaultButton2);
    EXPECT_EQ(
        boxes.shown().back().text,
        "All records have been copied to c:\\ktrvsnv\\dj 4.mdb, Changes will be applied when The Sonvare is restarted");
    EXPECT_EQ(boxes.shown().back().title, "Program Restart needed");
    EXPECT_EQ(titles("dj 4.mdb"), "a,b");
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\dj 4.mdb");
    EXPECT_EQ(state().DB_Path, "c:\\ktrvsnv\\dj 4.mdb");
    EXPECT_EQ(end.calls, 1);
}

TEST_F(FrmSetupTest, NewThatCannotCopyReportsItAndChangesNothing) {
    // The state names a file that does not exist while the row still names dj1.mdb, so the checks
    // below can tell which of the two was touched.
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\gone.mdb");
    frmSetup& w = shown();
    boxes.answerMsgBox(vbOK, "create a copy").answerMsgBox(vbOK, "could not be made");
    w.Command7_Click();
    EXPECT_FALSE(exists("dj 2.mdb"));
    EXPECT_EQ(rowField("Active Database").toText(), "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(state().DB_Path, "c:\\ktrvsnv\\gone.mdb");
    EXPECT_EQ(end.calls, 0);
}

TEST_F(FrmSetupTest, ClearDeletesEverySongAndSaysSo) {
    addSongs("dj1.mdb", {"a", "b", "c"});
    frmSetup& w = shown();
    // Cancel comes first, to show that the songs survive until the warning is confirmed.
    boxes.answerMsgBox(vbCancel, "Mass Data Delete WARNING");
    w.Command8_Click();
    EXPECT_EQ(titles("dj1.mdb"), "a,b,c");

    boxes.answerMsgBox(vbOK, "Mass Data Delete WARNING").answerMsgBox(vbOK, "All Records have been cleared");
    w.Command8_Click();
    EXPECT_EQ(titles("dj1.mdb"), "");
    EXPECT_EQ(boxes.shown().back().title, "Program Restart needed");
    EXPECT_EQ(end.calls, 1);
}

TEST_F(FrmSetupTest, DrivePairsAreAddedAndDeleted) {
    frmSetup& w = frmSetup::instance();
    w.Command6_Click();  // an empty table: nothing happens
    w.Command5_Click();
    w.Combo3.setText("g");
    w.Combo1.setText("e");
    // The pair is typed after the click on Command5, and closing the window stores it.
    ASSERT_TRUE(w.Unload());
    Database d = Database::open(file("Setup.mdb"), nullptr, Database::Sharing::Separate);
    EXPECT_EQ(d.scalar("SELECT Drive || '=' || AliasDrive FROM DriveLookup")->toText(), "g=e");

    // A new window, so the letter it shows was read back from the table and is the pair that gets
    // deleted.
    frmSetup& again = frmSetup::instance();
    EXPECT_EQ(again.Combo3.Text(), "g");
    again.Command6_Click();
    EXPECT_EQ(d.scalar("SELECT count(*) FROM DriveLookup")->toInt(), 0);
}

}  // namespace snv
