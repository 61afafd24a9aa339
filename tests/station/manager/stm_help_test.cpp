// The broadcast setup wizard STMHelp and the main window's ways into it.
#include "station/manager/stm_help.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>

#include "platform/database.h"
#include "platform/encoder_sim.h"
#include "platform/end.h"
#include "shared/broadcast_profiles.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/frm_station_mgr.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/station_fixture.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

using station::EncRep;
using station::frmStationMgr;
using station::state;
using station::STMHelp;

const char* const kSpeedNotice = "Please select a connection speed";
const char* const kAutoNotice = "You have Unchecked the Auto broadcast feature in step 2.";
const char* const kCommas = "Commas and Quotes are not allowed -- ";
const char* const kThankYou = "Thank You! We will now close the station manager.";
const char* const kAccountsNeeded = "it needs your FTP accounts";

class WizardTest : public testing::StationTest {
protected:
    void SetUp() override {
        StationTest::SetUp();
        install();
        state().Stn_Id = "FM53749";
    }
    // The stored settings row, as a plain SQLite client would put it in.
    void settingsRow(const char* preset, const char* phrase = "Best hits", int listeners = 5) {
        Database db = stationDb();
        ASSERT_TRUE(db.executeNative(
            "INSERT INTO \"Transfer\" (\"Name\", \"Power\", \"StartProgName\", \"HostPath\", \"Type1\", "
            "\"BlockPtyCnt\") VALUES ('ftp.example', 0, ?1, 'c:\\ktrvsnv\\', ?2, ?3)",
            {Value(preset), Value(phrase), Value(listeners)}));
    }
    // The main window and the wizard opened by its "Wizard" button.
    STMHelp& open() {
        frmStationMgr& main = frmStationMgr::instance();
        main.Command4_Click();
        return STMHelp::instance();
    }
    static std::vector<int> checked(STMHelp& w) {
        std::vector<int> out;
        for (int i = 0; i < STMHelp::kPresets; ++i)
            if (w.Check1(i).Value() == 1) out.push_back(i);
        return out;
    }
    Value stored(const char* column) {
        Database db = stationDb();
        return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"Transfer\"").arg(column)).value_or(Value::null());
    }
};

TEST_F(WizardTest, OpeningTakesTheStoredSettingsAndStopsTheMainTick) {
    struct Case {
        const char* preset;
        std::vector<int> boxes;
        bool thirdPartyFrame;
    };
    for (const Case& c : {Case{"3", {STMHelp::kPresetIsdn}, false}, Case{"0", {}, false},
                          Case{"4", {STMHelp::kPreset3rdParty}, true}, Case{"1", {STMHelp::kPreset28}, false}}) {
        SCOPED_TRACE(c.preset);
        ASSERT_TRUE(stationDb().executeNative("DELETE FROM \"Transfer\""));
        settingsRow(c.preset, "Best hits", 20);
        STMHelp& w = open();
        EXPECT_EQ(w.Caption(), "Orbalink Broadcasting WIZARD");
        EXPECT_EQ(checked(w), c.boxes);
        EXPECT_EQ(w.Frame4.Visible(), c.thirdPartyFrame);
        EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStartUp);
        EXPECT_EQ(w.Text5.Text(), "Best hits");
        EXPECT_EQ(w.Combo4.Text(), "20");
        EXPECT_EQ(w.Combo1.Text(), "Cable Modem");
        EXPECT_EQ(w.Check2.Value(), 1);
        EXPECT_EQ(w.Combo4.ListCount(), 24);
        frmStationMgr& main = frmStationMgr::instance();
        EXPECT_FALSE(main.Timer1.Enabled());
        EXPECT_EQ(main.WindowState(), vbMinimized);
        EXPECT_EQ(state().Wiz_On, 1);
        resetAllForms();
    }
}

TEST_F(WizardTest, PresetBoxesAreOneChoiceOfAtMostOneAndTheThirdPartyBoxShowsItsFrame) {
    settingsRow("0");
    STMHelp& w = open();
    w.Check1(STMHelp::kPreset28).setValue(1);
    w.Check1(STMHelp::kPreset56).setValue(1);
    EXPECT_EQ(checked(w), std::vector<int>{STMHelp::kPreset56});
    w.Check1(STMHelp::kPreset3rdParty).setValue(1);
    EXPECT_EQ(checked(w), std::vector<int>{STMHelp::kPreset3rdParty});
    EXPECT_TRUE(w.Frame4.Visible());
    w.Check1(STMHelp::kPreset28).setValue(1);
    EXPECT_FALSE(w.Frame4.Visible());
    w.Check1(STMHelp::kPreset28).setValue(0);
    EXPECT_TRUE(checked(w).empty());
}

TEST_F(WizardTest, ASlowConnectionHidesThe64kBoxForTheRestOfTheRun) {
    settingsRow("0");
    STMHelp& w = open();
    w.Combo1.setText("T1 Line");
    w.Combo1_LostFocus();
    EXPECT_TRUE(w.Check1(STMHelp::kPresetIsdn).Visible());
    w.Combo1.setText("56K Modem");
    w.Combo1_LostFocus();
    EXPECT_FALSE(w.Check1(STMHelp::kPresetIsdn).Visible());
    EXPECT_FALSE(w.Label2(STMHelp::kPresetIsdn).Visible());
    w.Combo1.setText("T1 Line");
    w.Combo1_LostFocus();
    EXPECT_FALSE(w.Check1(STMHelp::kPresetIsdn).Visible());
}

TEST_F(WizardTest, PageChangesGiveTheirNoticesOnceAndNeverHoldTheOperatorBack) {
    settingsRow("0");
    STMHelp& w = open();
    ScriptedDialogs boxes;
    w.Command2_Click();  // Previous on page 0: nothing
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStartUp);
    w.Command1_Click(1);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStreaming);
    boxes.answerMsgBox(vbOK, kSpeedNotice);
    w.Command1_Click(STMHelp::kNextBelow);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageWebPages);
    w.Command1_Click(3);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStationInfo);
    w.Command1_Click(STMHelp::kNextBelow);  // Next on page 3: nothing
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStationInfo);
    w.Command2_Click();
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageWebPages);

    // Auto Start unchecked: entering "Streaming" by its tab says so; "SHOUTcast Help" acts as Next.
    w.Check2.setValue(0);
    w.HelpTab.setTab(STMHelp::kPageStartUp);
    boxes.answerMsgBox(vbOK, kAutoNotice);
    w.HelpTab.setTab(STMHelp::kPageStreaming);
    boxes.verifyDone();
    w.Check1(STMHelp::kPreset56).setValue(1);
    w.Command5.Click();  // "LIVE365 Help": nothing
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStreaming);
    w.Command1_Click(STMHelp::kNextShoutcast);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageWebPages);
    EXPECT_EQ(w.Command1(STMHelp::kNextShoutcast).Caption(), "SHOUTcast Help");
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// The operator types the catch phrase key by key: no box comes while the keys
// come (a box would take those that follow), every key lands in the phrase,
// and the check says its box once for what was typed, when the page is left.
// The stored phrase the wizard opens with (commas and quotes in it) is taken
// as it is, and so is the wizard's phrase at Done; no box of the wizard is
// left open after it.
TEST_F(WizardTest, ACommaInTheCatchPhraseIsSaidOnceWhenItsPageIsLeftAndTakesNoKeys) {
    settingsRow("0", "KTRV, the \"best\" hits");
    ScriptedDialogs boxes;
    TestProgramEnd programEnd;
    STMHelp& w = open();
    EXPECT_EQ(w.Text5.Text(), "KTRV, the \"best\" hits");
    w.Check1(STMHelp::kPreset28).setValue(1);
    w.Command1_Click(STMHelp::kNextBelow);
    w.Command1_Click(STMHelp::kNextBelow);
    ASSERT_EQ(w.HelpTab.Tab(), STMHelp::kPageWebPages);
    boxes.verifyDone();
    EXPECT_TRUE(boxes.shown().empty());

    w.Text5.setText("");
    testing::typeKeys(w.Text5, "Hits, and more");
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(w.Text5.Text(), "Hits, and more");

    boxes.answerMsgBox(vbOK, QString(kCommas) + "Hits, and more");
    w.Command1_Click(STMHelp::kNextBelow);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(state().Chk_Bad, 1);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStationInfo);
    EXPECT_EQ(w.Text5.Text(), "Hits, and more");

    // Nothing typed since: passing the page again says nothing.
    w.Command2_Click();
    w.HelpTab.setTab(STMHelp::kPageStationInfo);
    EXPECT_EQ(boxes.shown().size(), 1u);
    // Typed again, left by its tab: once more.
    w.Command2_Click();
    testing::typeKeys(w.Text5, "!");
    boxes.answerMsgBox(vbOK, QString(kCommas) + "Hits, and more!");
    w.HelpTab.setTab(STMHelp::kPageStationInfo);
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 2u);

    boxes.answerMsgBox(vbOK, kThankYou);
    w.Command3_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 3u);
    EXPECT_FALSE(STMHelp::isLoaded());
    EXPECT_EQ(stored("Type1").toText(), "Hits, and more!");
    for (const QWidget* top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && qobject_cast<const QMessageBox*>(top)) << top->windowTitle().toStdString();
}

TEST_F(WizardTest, Step10SendsTheOperatorToStationInfoAndItsReturnButtonBringsTheWizardBack) {
    settingsRow("0");
    STMHelp& w = open();
    frmStationMgr& main = frmStationMgr::instance();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Enter all of your station information into the WELCOME, FEATURES, FORMATS and LINKS");
    w.Command4_Click(STMHelp::kStep10);
    boxes.verifyDone();
    EXPECT_EQ(state().Wiz_On, 2);
    EXPECT_EQ(w.WindowState(), vbMinimized);
    EXPECT_EQ(main.SSTab1.Tab(), frmStationMgr::kTabStationInfo);
    EXPECT_EQ(main.WindowState(), vbNormal);
    EXPECT_TRUE(main.Command19.Visible());
    EXPECT_EQ(main.Command19.Caption(), "Return To Wizard");

    // The wizard comes back on page 3, leaving page 1 with no preset box checked.
    boxes.answerMsgBox(vbOK, kSpeedNotice);
    main.Command19_Click();
    boxes.verifyDone();
    EXPECT_FALSE(main.Command19.Visible());
    EXPECT_EQ(main.WindowState(), vbMinimized);
    EXPECT_EQ(w.WindowState(), vbNormal);
    EXPECT_EQ(w.HelpTab.Tab(), STMHelp::kPageStationInfo);
}

TEST_F(WizardTest, ClosingAnOpenRunAsksAndNoKeepsTheWizard) {
    settingsRow("0");
    open();
    frmStationMgr& main = frmStationMgr::instance();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK);
    STMHelp::instance().Command4_Click(STMHelp::kStep10);
    boxes.answerMsgBox(vbNo, "This will cancel your WIZARD operation, Are you sure you want to continue?");
    EXPECT_FALSE(STMHelp::instance().Unload(vbFormControlMenu));
    EXPECT_TRUE(STMHelp::isLoaded());
    EXPECT_FALSE(main.Timer1.Enabled());
    boxes.answerMsgBox(vbYes, "This will cancel your WIZARD operation");
    EXPECT_TRUE(STMHelp::instance().Unload(vbFormControlMenu));
    boxes.verifyDone();
    EXPECT_FALSE(STMHelp::isLoaded());
    EXPECT_TRUE(main.Timer1.Enabled());
    // Nothing the wizard showed was stored.
    EXPECT_EQ(stored("StartProgName").toText(), "0");
}

TEST_F(WizardTest, Step11ShowsOnlyTheBroadcastersWebPlayerFieldsAndItsWayBack) {
    settingsRow("0");
    STMHelp& w = open();
    w.Command4_Click(STMHelp::kStep11);
    EncRep& enc = EncRep::instance();
    EXPECT_TRUE(enc.Visible());
    EXPECT_TRUE(enc.Frame4.Visible());
    EXPECT_TRUE(enc.Command19.Visible());
    for (Control* c : std::initializer_list<Control*>{&enc.Frame1, &enc.Frame2, &enc.Frame3, &enc.Frame5, &enc.Report,
                                                      &enc.CHist, &enc.DoReport, &enc.Command4})
        EXPECT_FALSE(c->Visible());
    w.setWindowState(vbMinimized);
    enc.Command19_Click();
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_EQ(STMHelp::instance().WindowState(), vbNormal);
}

TEST_F(WizardTest, DoneStoresTheSettingsRowAndEndsTheStationManagerThroughItsCloseRules) {
    struct Case {
        const char* storedPreset;
        bool autoStart;
        int box;  // -1: none
        const char* preset;
    };
    const Case cases[] = {
        {"2", false, STMHelp::kPresetIsdn, "0"},
        {"2", true, -1, "2"},
        {"0", true, STMHelp::kPreset3rdParty, "4"},
        {"1", true, STMHelp::kPreset56, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedPreset) + " " + std::to_string(c.autoStart) + " " + std::to_string(c.box));
        ASSERT_TRUE(stationDb().executeNative("DELETE FROM \"Transfer\""));
        settingsRow(c.storedPreset, "Old phrase", 3);
        state().Ftp_HostA = QStringLiteral("ftp.example");
        state().Ftp_UserA = QStringLiteral("station");
        TestProgramEnd programEnd;
        STMHelp& w = open();
        for (int i = 0; i < STMHelp::kPresets; ++i) w.Check1(i).setValue(0);
        if (c.box >= 0) w.Check1(c.box).setValue(1);
        w.Check2.setValue(c.autoStart ? 1 : 0);
        w.Text5.setText("New phrase");
        w.Combo4.setText("30");
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, kThankYou);
        w.Command3_Click();
        boxes.verifyDone();
        EXPECT_EQ(stored("StartProgName").toText(), c.preset);
        EXPECT_EQ(stored("Power").toBool(), true);
        EXPECT_EQ(stored("Type1").toText(), "New phrase");
        EXPECT_EQ(stored("BlockPtyCnt").toInt(), 30);
        EXPECT_EQ(state().Wiz_On, 0);
        EXPECT_EQ(programEnd.calls, 1);
        EXPECT_FALSE(STMHelp::isLoaded());
        resetAllForms();
    }
}

// A whole run (both trips to other windows, then "Done") shows only the boxes
// whose condition holds: nothing is being published while the wizard holds
// the main tick, so the close is not deferred. Without an FTP account the
// automatic web update stays off and the last box says the accounts are needed.
TEST_F(WizardTest, DoneAfterAWholeRunClosesAtOnceAndSwitchesTheWebUpdateOnOnlyWithAnAccount) {
    for (const bool account : {false, true}) {
        SCOPED_TRACE(account ? "account set" : "no account");
        ASSERT_TRUE(stationDb().executeNative("DELETE FROM \"Transfer\""));
        settingsRow("0");
        state().Ftp_HostA = account ? QStringLiteral("ftp.example") : QString();
        state().Ftp_UserA = account ? QStringLiteral("station") : QString();
        TestProgramEnd programEnd;
        STMHelp& w = open();
        frmStationMgr& main = frmStationMgr::instance();
        w.Check1(STMHelp::kPreset56).setValue(1);
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Enter all of your station information");
        w.Command4_Click(STMHelp::kStep10);
        main.Command19_Click();
        w.Command4_Click(STMHelp::kStep11);
        EncRep::instance().Command19_Click();
        boxes.verifyDone();
        boxes.answerMsgBox(vbOK, kThankYou);
        w.Command3_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().back().text.contains(kAccountsNeeded), !account);
        EXPECT_EQ(stored("Power").toBool(), account);
        EXPECT_EQ(state().Web_On, account ? 1 : 0);
        EXPECT_EQ(programEnd.calls, 1);
        EXPECT_FALSE(STMHelp::isLoaded());
        resetAllForms();
    }
}

// With the broadcaster open the station manager would refuse to close:
// Done stores the settings and does not promise the close.
TEST_F(WizardTest, DoneWhileTheBroadcasterIsOpenKeepsTheStoredSettingsAndDoesNotPromiseToClose) {
    settingsRow("0");
    TestProgramEnd programEnd;
    STMHelp& w = open();
    EncRep::instance().Show();
    w.Check1(STMHelp::kPreset28).setValue(1);
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Stop Broadcasting, close the encoder window, then close the station manager");
    w.Command3_Click();
    boxes.verifyDone();
    EXPECT_FALSE(boxes.shown().back().text.contains(kThankYou));
    EXPECT_EQ(stored("StartProgName").toText(), "1");
    EXPECT_EQ(programEnd.calls, 0);
    EXPECT_TRUE(frmStationMgr::isLoaded());
    EXPECT_FALSE(STMHelp::isLoaded());
    EXPECT_TRUE(frmStationMgr::instance().Timer1.Enabled());
}

TEST_F(WizardTest, TheWizardButtonStopsABroadcastAndClearsAPendingAutomaticStart) {
    settingsRow("2");
    frmStationMgr& main = frmStationMgr::instance();
    EXPECT_EQ(state().Auto_Bc, 1);
    state().Enc_On = 1;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Encoding has been stopped");
    main.Command4.Click();
    boxes.verifyDone();
    EXPECT_EQ(state().Enc_On, 0);
    EXPECT_EQ(state().Auto_Bc, 0);
    EXPECT_EQ(state().Wiz_On, 1);
    ASSERT_TRUE(STMHelp::isLoaded());
    EXPECT_TRUE(STMHelp::instance().Visible());
}

// The wizard that stops the broadcast closes the broadcaster window it
// stopped: its Done then closes the station manager as it says, and the
// station manager's captions say that nothing is on the air.
TEST_F(WizardTest, AfterTheWizardStoppedTheBroadcastDoneClosesTheStationManager) {
    settingsRow("1");
    ASSERT_TRUE(EnsureBroadcastProfiles());
    ScopedEncoderHooks encoder{
        {[]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(SimEncoderScript{}); }}};
    TestProgramEnd programEnd;
    frmStationMgr& main = frmStationMgr::instance();
    main.Command7_Click();
    ScriptedDialogs boxes;
    EncRep::instance().Start28_Click();
    ASSERT_EQ(state().Enc_On, 1);
    ASSERT_TRUE(main.Label21.Visible());
    boxes.answerMsgBox(vbOK, "Encoding has been stopped");
    main.Command4.Click();
    EXPECT_FALSE(EncRep::isLoaded());
    EXPECT_FALSE(main.Label21.Visible());
    EXPECT_EQ(main.Caption(), "Station Manager Sonvare Music System");
    EXPECT_EQ(main.Command7.Caption(), "Broadcast");
    boxes.answerMsgBox(vbOK, kThankYou);
    STMHelp::instance().Command3_Click();
    boxes.verifyDone();
    EXPECT_EQ(programEnd.calls, 1);
}

// The wizard stops the broadcast; a web cycle comes while its notice is
// still open and starts the player files (a send under way, the next steps
// due). Done then closes without a second question: the close waits
// silently for the send under way, not for the steps still due, and comes
// within one web cycle.
class WizardCloseTest : public testing::SimWebTest {};

TEST_F(WizardCloseTest, DoneClosesWithoutASecondQuestionOnceTheTransfersUnderWayEnd) {
    settingsRow(true, 1, "", "1");
    writeFile(QStringLiteral("snvmain.txt"), crlf({"Rock FM", "The Hits", "DJ Tom", "tom@x.example",
                                                   "http://home.example/", "No", "http://outside.example/"}));
    pages();
    ASSERT_TRUE(EnsureBroadcastProfiles());
    ScopedEncoderHooks encoder{
        {[]() -> std::unique_ptr<Encoder> { return std::make_unique<SimEncoder>(SimEncoderScript{}); }}};
    TestProgramEnd programEnd;
    frmStationMgr& main = load();
    station::SnvstState& st = state();
    loggedIn();
    st.Auto_Bc = 0;
    main.Command7_Click();
    ScriptedDialogs boxes;
    EncRep::instance().Start28_Click();
    ASSERT_EQ(st.Enc_On, 1);
    // The player files' first send stays under way for five seconds.
    sim->script.push_back({0, {}, inet_state::Receiving, 5000});
    boxes.answerMsgBox(vbOK, "Encoding has been stopped").whileOpen([&](const ScriptedDialogs::Box& box) {
        if (box.text.contains(QLatin1String("Encoding has been stopped"))) main.Web_Check();
    });
    main.Command4.Click();
    boxes.verifyDone();
    ASSERT_EQ(st.Pl_Step, 2);
    ASSERT_TRUE(main.transfer().busy());

    boxes.answerMsgBox(vbOK, kThankYou);
    STMHelp::instance().Command3_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(programEnd.calls, 0);
    EXPECT_TRUE(main.Timer1.Enabled());
    EXPECT_EQ(main.Label19.Caption(), "STAND BY -- PROGRAM CLOSE IN PROCESS");
    scheduler.runFor(4000);
    EXPECT_EQ(programEnd.calls, 0);
    scheduler.runFor(2000);
    EXPECT_EQ(programEnd.calls, 1);
    EXPECT_EQ(requests(), QStringList({"b send FM53749/snvmain.asx"}));
    EXPECT_TRUE(main.Label10.Caption().startsWith("snvmain.asx Transfer Complete!"));
    boxes.verifyDone();
}

TEST_F(WizardTest, TheWizardsOwnReturnButtonOnlySaysWhereYouAre) {
    settingsRow("0");
    STMHelp& w = open();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK,
                       "YOU'RE ALREADY HERE! This is the wizard. I meant, Click this button when the wizard takes "
                       "you to another screen.");
    w.Command19_Click();
    boxes.verifyDone();
}

}  // namespace
}  // namespace snv
