// The request page script's bytes and the station text check.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "station/manager/ftp_account.h"
#include "station/manager/request_page.h"
#include "station/manager/text_check.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using testing::SimWebTest;

// The expected tail for station id X1, which appears as the folder in the path. Every line ends in
// CR LF, the last one included, and the comparison is byte for byte.
const QByteArray kLines =
    "Set reqf = fs.OpenTextFile( \"d:\\inetpub\\wwwroot\\X1\\newreq.txt\", 8, FALSE, FALSE )\r\n"
    "tbl1=Request.Form (\"T1\")\r\n"
    "reqf.WriteLine  tbl1\r\n"
    "reqf.Close\r\n"
    "%>\r\n"
    "-->\r\n"
    "</SCRIPT>\r\n"
    "</body>\r\n"
    "</html>\r\n";

// Runs Make_ASP on two templates, one ending in CR LF and one ending in mid-line. Both must come
// out as the template's own bytes plus kLines, with nothing inserted at the seam.
TEST_F(SimWebTest, TheRequestPageIsTheTemplateAndNineLinesReplacedWhole) {
    settingsRow();
    station::frmStationMgr& w = load();
    station::state().Stn_Id = QStringLiteral("X1");
    for (const QByteArray& tmpl : {QByteArray("<html>\r\n<% set fs = x\r\n"), QByteArray("<html><% set fs = x")}) {
        writeFile(QStringLiteral("web/req3a.txt"), tmpl);
        // An old page is laid down before each run, so the exact comparison shows that Make_ASP
        // replaces the file and does not append to it.
        writeFile(QStringLiteral("web/req3.asp"), "old page that is longer than anything");
        w.webUpdate().Make_ASP();
        // Without a final line end the first line continues the template's last.
        EXPECT_EQ(fileBytes(QStringLiteral("web/req3.asp")), tmpl + kLines);
    }
}

// Covers two separate causes of refusal. The template exists while the bad ids are tried, and the
// id is good when the template is gone, so each failure has one cause.
TEST_F(SimWebTest, AnUnusableStationIdOrAMissingTemplateMakesNoPage) {
    settingsRow();
    station::frmStationMgr& w = load();
    writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
    // The id ends up inside a quoted path in the script. A quote would close that string, and a
    // backslash would add a folder level. An empty id, a space and a letter outside ASCII are
    // refused as well.
    for (const char* id : {"", "X1\" ) : Evil", "a b", "a\\b", "Stätion"}) {
        EXPECT_FALSE(station::RequestPageLines(QString::fromUtf8(id))) << id;
        station::state().Stn_Id = QString::fromUtf8(id);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Cannot make ASP file - your request page will not operate"));
        w.webUpdate().Make_ASP();
        EXPECT_FALSE(exists(QStringLiteral("web/req3.asp"))) << id;
    }
    // Letters, digits, hyphen and underscore are accepted, so the check must not be narrowed to
    // letters and digits.
    for (const char* id : {"FM-53_749", "X1"}) EXPECT_TRUE(station::RequestPageLines(QString::fromUtf8(id))) << id;
    station::state().Stn_Id = QStringLiteral("X1");
    QFile::remove(home.filePath(QStringLiteral("web/req3a.txt")));
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QStringLiteral("Cannot make ASP file"));
    w.webUpdate().Make_ASP();
    EXPECT_FALSE(exists(QStringLiteral("web/req3.asp")));
}

// Tex_Check works on the caller's string in place and returns true when it refuses the text. An
// empty text also becomes a dash, but that is not a refusal: it returns false.
TEST(TextCheck, CommasAndQuotesAreRefusedOnceAndEmptyBecomesADash) {
    struct Case {
        const char* text;
        const char* after;
        bool bad;
    };
    for (const Case& c : {Case{"Good text", "Good text", false}, Case{"", "-", false}, Case{"a, b", "-", true},
                          Case{"say \"x\"", "-", true}}) {
        ScriptedDialogs boxes;
        // The box quotes the text as it was typed: for "a, b" it ends in "-- a, b", although the
        // string itself is a dash afterwards.
        if (c.bad) boxes.answerMsgBox(vbOK, QStringLiteral("Commas and Quotes are not allowed -- ") + c.text);
        QString t = QString::fromUtf8(c.text);
        EXPECT_EQ(station::Tex_Check(t), c.bad) << c.text;
        EXPECT_EQ(t, QString::fromUtf8(c.after)) << c.text;
    }
}

// ---- The web settings ----

TEST_F(SimWebTest, ListenerLimitAsksWithItsWarning) {
    settingsRow();
    station::frmStationMgr& w = load();
    struct Case {
        const char* choice;
        const char* question;
    };
    // The warning depends on the limit chosen: 1 asks the plain question, 15 puts the cable modem
    // warning before it, and 20 puts the ISDN one there.
    for (const Case& c : {Case{"1", " - - Do You want to Update the web now?"},
                          Case{"15",
                               " WARNING! You should have a Cable Modem or better to allow more than 1 "
                               "Listener. Sorry, Just ain't enough bandwidth - - Do You want"},
                          Case{"20",
                               " WARNING! You should have an ISDN connection or better to allow more than 15 "
                               "Listeners. Sorry, Just ain't enough bandwidth - - Do You"}}) {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, QString::fromUtf8(c.question));
        w.Combo4.setText(QString::fromUtf8(c.choice));
        w.Combo4_Click();
    }
}

// One window is used from top to bottom, so each step starts from the state the previous one left.
// Moving a block can change what the later checks see.
TEST_F(SimWebTest, ServerPathDelayHeaderAndButtons) {
    settingsRow();
    station::frmStationMgr& w = load();
    station::SnvstState& st = station::state();
    // Typed a key at a time, the path keeps its letters; the box gets its
    // "/" when the operator leaves it, the folder has it all along.
    for (const char* typed : {"p", "pu", "pub"}) {
        // Changing the text is enough to update Rmt_Dir: "pu" in the box gives "pu/" in the state
        // while the box still shows "pu".
        w.Text4.setText(QString::fromLatin1(typed));
        EXPECT_EQ(w.Text4.Text(), typed);
        EXPECT_EQ(st.Rmt_Dir, QString::fromLatin1(typed) + QLatin1Char('/'));
    }
    w.Text4.LostFocus();
    EXPECT_EQ(w.Text4.Text(), "pub/");
    EXPECT_EQ(st.Rmt_Dir, "pub/");
    // Leaving the box a second time must not add another slash, so "pub/" stays "pub/".
    w.Text4.LostFocus();
    EXPECT_EQ(w.Text4.Text(), "pub/");
    // An emptied box still yields a folder, "/", and the box shows it once the focus is lost.
    w.Text4.setText(QString());
    EXPECT_EQ(st.Rmt_Dir, "/");
    w.Text4.LostFocus();
    EXPECT_EQ(w.Text4.Text(), "/");
    w.Combo3.setText(QStringLiteral("360"));
    w.Combo3_Click();
    EXPECT_EQ(st.Xfer_Delay, 360);
    w.Combo1.setText(QStringLiteral("7"));
    // Songs_Left follows the text of Combo1 directly, with no click handler called.
    EXPECT_EQ(st.Songs_Left, 7);
    w.Command5_Click();
    EXPECT_TRUE(st.Full_Upd);
    EXPECT_FALSE(w.Command5.Visible());
    // "Send Now" while busy only sets the request mode; never over a reset.
    loggedIn();
    writeFile(QStringLiteral("web/cstats.htm"), "page");
    w.Command8_Click();
    EXPECT_EQ(st.Req_Mode, 1);
    // Mode 3 must survive the click that would otherwise set 1. The two clicks together leave a
    // single send in the request list.
    st.Req_Mode = 3;
    w.Command8_Click();
    EXPECT_EQ(st.Req_Mode, 3);
    EXPECT_EQ(requests(), QStringList({"a send FM53749/cstats.htm"}));
    // "Upload Music Listing" starts a complete run; "Abort" ends it.
    w.Command6_Click();
    // The two timers trade places: Timer2 is on during a run and Timer1 is off. A complete run
    // begins at step 0, and aborting swaps the timers back.
    EXPECT_TRUE(w.Timer2.Enabled());
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_EQ(st.Web_Step, 0);
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, QStringLiteral("Transfer aborted"));
    w.Command9_Click();
    EXPECT_FALSE(w.Timer2.Enabled());
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_TRUE(w.Command8.Visible());
}

TEST_F(SimWebTest, StatusSwitchHostDriveAndPublishWriteTheSettingsRowAndStartTheRun) {
    QTemporaryDir drive;
    // Maps drive d: to a temporary folder, which is why the list further down holds d: next to c:.
    EnvGuard drives("SNV_DRIVES", ("d=" + drive.path()).toUtf8());
    settingsRow();
    station::frmStationMgr& w = load();
    station::SnvstState& st = station::state();
    // Opens the station database anew on each call, so the checks see what was really stored and
    // not what the window remembers. A missing value reads as the text of an empty Value.
    const auto field = [&](const char* column) {
        Database db = stationDb();
        return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"Transfer\"").arg(QLatin1String(column)))
            .value_or(Value())
            .toText();
    };
    // The status switch and its second copy in field 3.
    w.Check1.setValue(0);
    EXPECT_EQ(st.Web_On, 0);
    // The stored text goes back through Value before it is compared, so the check does not depend
    // on how the database spells a boolean.
    EXPECT_FALSE(Value(field("Web_Flag")).toBool());
    w.Check1.setValue(1);
    EXPECT_EQ(st.Web_On, 1);
    EXPECT_TRUE(Value(field("Web_Flag")).toBool());
    // "Select Host Drive" shows the drives; the choice moves the install folder.
    EXPECT_EQ(w.Command10.Caption(), "Select Host Drive");
    EXPECT_EQ(w.Command10.ToolTipText(),
              "Leave this ALONE! Unless your Sonvare is operating on a remote PC within your network.");
    EXPECT_EQ(w.Drive1.ToolTipText(),
              "(Leave as C: for stand alone systems) Use this to select the drive where you Sonvare resides");
    EXPECT_FALSE(w.Drive1.Visible());
    w.Command10_Click();
    EXPECT_TRUE(w.Drive1.Visible());
    // Stops the test here if the list is short, because the lines below read and select by index.
    ASSERT_EQ(w.Drive1.ListCount(), 2);
    EXPECT_EQ(w.Drive1.List(0), "c:");
    EXPECT_EQ(w.Drive1.List(1), "d:");
    w.Drive1.setListIndex(1);
    // Only the drive letter changes and the folder stays. The state, the label and the settings
    // row must all agree, and the list hides itself again after the choice.
    EXPECT_EQ(st.Host_Path, "d:\\ktrvsnv\\");
    EXPECT_EQ(w.Label6.Caption(), "d:\\ktrvsnv\\");
    EXPECT_EQ(field("HostPath"), "d:\\ktrvsnv\\");
    EXPECT_FALSE(w.Drive1.Visible());
    w.Drive1.setListIndex(0);
    EXPECT_EQ(st.Host_Path, "c:\\ktrvsnv\\");
    // "Publish": a partial run from the station page.
    w.Command16_Click();
    EXPECT_EQ(w.SSTab1.Tab(), station::frmStationMgr::kTabFtpSetup);
    // The partial run enters at step 31, where the complete run enters at 0. The timers and
    // buttons change over for it too.
    EXPECT_EQ(st.Web_Step, 31);
    EXPECT_TRUE(w.Timer2.Enabled());
    EXPECT_FALSE(w.Timer1.Enabled());
    EXPECT_FALSE(w.Command8.Visible());
    EXPECT_TRUE(w.Command9.Visible());
}

TEST_F(SimWebTest, AccountBoxesFilledInTheOperatorsOrderStoreBothAccountsAndAFollowsB) {
    settingsRow();
    station::frmStationMgr& w = load();
    loggedIn();
    // Host, Tab, user, Tab, password: each box loses its focus as the next is filled.
    w.Text1.setText(QStringLiteral("ftp.b.example"));
    w.Text1.LostFocus();
    w.Text2.setText(QStringLiteral("userb"));
    w.Text2.LostFocus();
    // The quote, comma and percent sign are there to show that the password comes back from
    // storage unchanged, whatever separators or escapes lie between.
    w.Text3.setText(QStringLiteral("se\"c,r%t"));
    w.Text3.LostFocus();
    // A reference to the live state, so the checks further down see the values after later edits.
    // The account read back below is a copy and keeps the earlier ones.
    const station::SnvstState& st = station::state();
    for (const QString& user : {st.Ftp_UserA, st.Ftp_UserB}) EXPECT_EQ(user, "userb");
    for (const QString& pass : {st.Ftp_PassA, st.Ftp_PassB}) EXPECT_EQ(pass, "se\"c,r%t");
    EXPECT_EQ(st.Ftp_HostA, "ftp.b.example");
    const station::FtpAccount stored = station::ReadFtpAccount();
    EXPECT_EQ(stored.PassB, "se\"c,r%t");
    EXPECT_TRUE(station::AccountAFollowsB(stored));
    // The password must not stand in the database file as plain bytes, although ReadFtpAccount
    // returns it in full.
    EXPECT_FALSE(fileBytes(QStringLiteral("snvmgr.mdb")).contains("se\"c,r%t"));
    // A send to account A (the status page) logs in with B's values.
    writeFile(QStringLiteral("web/cstats.htm"), "page");
    w.Command8_Click();
    ASSERT_FALSE(sim->requests.empty());
    EXPECT_EQ(sim->requests.back().account.host, "ftp.b.example");
    EXPECT_EQ(sim->requests.back().account.user, "userb");
    EXPECT_EQ(sim->requests.back().account.password, "se\"c,r%t");

    // Account A set on purpose keeps its values while B changes.
    station::FtpAccount own = stored;
    // Starts from the stored account and changes the A half alone, so B keeps its host and
    // password when the record is written.
    own.HostA = QStringLiteral("ftp.a.example");
    own.UserA = QStringLiteral("usera");
    own.PassA = QStringLiteral("pa");
    ASSERT_TRUE(station::WriteFtpAccount(own));
    w.Text2.setText(QStringLiteral("userb2"));
    w.Text2.LostFocus();
    // The account was written straight to storage while the state still held "userb" for A. Seeing
    // "usera" here shows that leaving a box takes up the stored A values and does not overwrite
    // them with B's.
    EXPECT_EQ(st.Ftp_UserA, "usera");
    EXPECT_EQ(st.Ftp_UserB, "userb2");
    EXPECT_EQ(station::ReadFtpAccount().HostA, "ftp.a.example");
}

TEST_F(SimWebTest, AnAccountACopiedFromTheFirstBoxByAnEarlierVersionFollowsBAgain) {
    settingsRow();
    // What the boxes used to store after "host, Tab": A with B's host, no user, no password.
    ASSERT_TRUE(station::WriteFtpAccount({"ftp.b.example", "", "", "ftp.b.example", "userb", "pb"}));
    // Reading and using the old record is enough to give A the user and password of B, before any
    // box is touched.
    station::UseFtpAccount(station::ReadFtpAccount());
    EXPECT_EQ(station::state().Ftp_UserA, "userb");
    EXPECT_EQ(station::state().Ftp_PassA, "pb");
    station::frmStationMgr& w = load();
    w.Text3.setText(QStringLiteral("pb2"));
    w.Text3.LostFocus();
    EXPECT_EQ(station::state().Ftp_PassA, "pb2");
    // In storage, a following account A has an empty host, while the state carries the values of
    // B. After one box is left, the old copied host is gone from the record.
    EXPECT_TRUE(station::ReadFtpAccount().HostA.isEmpty());
}

TEST_F(SimWebTest, SongsBetweenUpdatesAreStoredWhenChosenSoExitKeepsThem) {
    settingsRow(true, 1);
    station::frmStationMgr& w = load();
    const auto stored = [&] {
        Database db = stationDb();
        return db.scalar(QStringLiteral("SELECT \"DOM1\" FROM \"Transfer\"")).value_or(Value()).toText();
    };
    w.Combo1.setText(QStringLiteral("7"));
    EXPECT_EQ(station::state().Songs_Left, 7);
    EXPECT_EQ(stored(), "7");
    // File > Exit ends the program at once; the field already holds the choice.
    w.Exit_Click();
    // The end of the program is counted here instead of carried out, so the test can go on and
    // read the field after Exit.
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(stored(), "7");
    // A text that is no number leaves the field as it was.
    w.Combo1.setText(QStringLiteral("seven"));
    EXPECT_EQ(stored(), "7");
}

TEST_F(SimWebTest, TheAccountBoxesAreLabelledWithTips) {
    settingsRow();
    station::frmStationMgr& w = load();
    struct Case {
        // Label and box are held by reference, so the checks look at the window's own controls.
        Label& label;
        TextBox& box;
        const char* caption;
        const char* tip;
    };
    for (const Case& c :
         {Case{w.lblText1, w.Text1, "FTP Server", "FTP server"}, Case{w.lblText2, w.Text2, "User Name", "user name"},
          Case{w.lblText3, w.Text3, "Password", "password"}}) {
        EXPECT_EQ(c.label.Caption(), c.caption);
        EXPECT_TRUE(c.box.ToolTipText().contains(QLatin1String(c.tip))) << c.caption;
        EXPECT_EQ(c.label.ToolTipText(), c.box.ToolTipText());
        // The label stands left of its box, on the same line.
        EXPECT_LT(c.label.Left() + c.label.Width(), c.box.Left());
        // The tops may differ by less than one box height, which leaves room for a label set a
        // little lower or higher than its box.
        EXPECT_LT(std::abs(c.label.Top() - c.box.Top()), c.box.Height());
    }
}

}  // namespace
}  // namespace snv
