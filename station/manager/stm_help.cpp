/*
 * Runs the wizard window: the constructor lays out the pages and connects the handlers, and
 * Form_Load then fills in the main window's present settings. Until Done is pressed the choices
 * stay in the wizard's own controls, and page changes only raise notices about them.
 * Command3_Click copies the choices to the main window, has the settings row stored and then
 * unloads the wizard. Wiz_On in the shared state decides whether Form_Unload asks before closing,
 * so Done sets it to 0 before it unloads.
 */
#include "station/manager/stm_help.h"

#include <QLineEdit>

#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event.h"
#include "platform/text.h"
#include "station/broadcast/enc_rep.h"
#include "station/broadcast/station_fields.h"
#include "station/manager/frm_station_mgr.h"
#include "station/manager/text_check.h"
#include "station/state.h"

namespace snv::station {

namespace {

const char* const kNoConnection = "Select Connection";

}  // namespace

// The handlers are connected last, after the boxes and texts have their first values, so setting
// those values here runs none of them.
STMHelp::STMHelp() {
    setCaption(QStringLiteral("Orbalink Broadcasting WIZARD"));
    Move(1500, 900, 8400, 6600);
    HelpTab.Move(120, 120, 8040, 5400);

    // Page 0, "Start Up".
    text(kPageStartUp, QStringLiteral("Hello and welcome to the Station Manager Wizard "), {240, 480, 7500, 255});
    text(kPageStartUp, QStringLiteral("Get ready to broadcast! Just a few steps to LIVE!"), {240, 780, 7500, 255});
    text(kPageStartUp, QStringLiteral("1"), {240, 1200, 300, 255});
    text(kPageStartUp, QStringLiteral("Select Your Network Connection Type From The Drop Down List"),
         {600, 1200, 7200, 255});
    for (const char* c : {"56K Modem", "ISDN", "Cable Modem", "T1 Line", "T3 Line", "Internal Network"})
        Combo1.AddItem(QString::fromLatin1(c));
    // Form_Load does not change this choice and Command3_Click does not hand it on. It is read in
    // the wizard itself, by Combo1_LostFocus and HelpTab_Click.
    Combo1.setText(QStringLiteral("Cable Modem"));
    Place(Combo1, {600, 1500, 2400, kComboHeight});
    text(kPageStartUp, QStringLiteral("2"), {240, 2040, 300, 255});
    text(kPageStartUp, QStringLiteral("UnCheck this box ONLY if you perfer to enable Broadcasting manually."),
         {600, 2040, 6600, 255});
    Place(Check2, {600, 2340, 2400, kCheckBoxHeight}, QStringLiteral("Auto Start"));
    Check2.setValue(1);
    text(kPageStartUp, QStringLiteral("3"), {240, 2880, 300, 255});
    text(kPageStartUp, QStringLiteral("Set The Maximum number of listeners you want to allow for your station."),
         {600, 2880, 6600, 255});
    // The steps widen after 15: the list holds 1 to 15, then 20, 30 and so on to 100, 24 entries
    // in all.
    for (int n = 1; n <= 15; ++n) Combo4.AddItem(NumText(n));
    for (int n = 20; n <= 100; n += 10) Combo4.AddItem(NumText(n));
    Place(Combo4, {600, 3180, 1200, kComboHeight}, {},
          QStringLiteral("The Max amount of Listeners Allowed (This Turns Your Link Off on The Web Directory)"));
    text(kPageStartUp, QStringLiteral("Warning: 56K Max=2 -- ISDN Max=5 -- Cable Max=30 -- T1 Max=50 -- T3 Max=50"),
         {600, 3600, 7200, 480});

    // Page 1, "Streaming".
    text(kPageStreaming, QStringLiteral("Select your broadcast type and speed from the list below"),
         {240, 480, 7500, 255});
    const char* const presets[] = {
        "20kb/s - 28.8K Stereo - Windows Media. --- This Give you the greatest audience reach. Max listeners= apx. "
        "30 via Cable modem.",
        "32kb/s - 56K Stereo - Windows Media. --- Higher Quality Streaming but, more limited audience reach. Max "
        "listeners= apx. 20 via Cable modem.",
        "64kb/s - ISDN/Cable Stereo - Windows Media. --- Near CD Quality but very limited audience reach. Max "
        "listeners= apx. 10 via Cable modem.",
        "3rd Party Streaming -- Use this selection if you are using MP3 streaming tools from LIVE365 or SHOUTcast. "
        "See Help Below for more information"};
    // Box and description share an index and a top, 600 apart: 840, 1440, 2040 and 2640. The last
    // description ends at 2640 + 540 = 3180, just above Frame4 at 3300, so a further preset needs
    // the frame moved. The order of the texts must match the kPreset constants.
    for (int i = 0; i < kPresets; ++i) {
        Place(Check1.add(i), {240, 840.0 + i * 600, 300, kCheckBoxHeight});
        Place(Label2.add(i), {600, 840.0 + i * 600, 7200, 540}, QString::fromLatin1(presets[i]));
    }
    Place(Frame4, {240, 3300, 4200, 1200}, QStringLiteral("3rd Party Broadcasting Setup"));
    Place(Label3, {120, 300, 3960, 480}, QStringLiteral("Enter EXACT IP and PORT for 3rd Party Listen Link"));
    Place(Text6, {120, 780, 3900, kComboHeight});
    Text6.setText(defaultListenLink());
    // Hidden to begin with; Check1_Click shows it while the 3rd party preset is checked.
    Frame4.setVisible(false);
    Place(Command1.add(kNextShoutcast, HelpTab.page(kPageStreaming)), {4680, 3420, 1500, 375},
          QStringLiteral("SHOUTcast Help"));
    Place(Command5, {4680, 3900, 1500, 375}, QStringLiteral("LIVE365 Help"));

    // Page 2, "Web Pages".
    text(kPageWebPages, QStringLiteral("Enter your Web Page Information in the steps below"), {240, 480, 7500, 255});
    text(kPageWebPages,
         QStringLiteral("The Orbalink Station Manager gives you TOTAL Control of your station. This \r\nprogram "
                        "automatically creates 3 key web pages at Orbalink for your station."),
         {240, 780, 7500, 480});
    text(kPageWebPages, QStringLiteral("Page 1 -- \"What's Playing\""), {240, 1380, 7500, 255});
    text(kPageWebPages,
         QStringLiteral("Enter the catch phrase shown just above the last 10 songs played on your status page. Do "
                        "not use double quotes or commas."),
         {240, 1680, 7500, 480});
    Place(Text5, {240, 2220, 7500, kComboHeight});
    // Stands only until Form_Load puts the main window's phrase in its place.
    Text5.setText(QStringLiteral("Thanks for tuning in to our station - We play the best music!"));
    text(kPageWebPages, QStringLiteral("Page 2 -- \"Request Page\""), {240, 2760, 7500, 255});
    text(kPageWebPages,
         QStringLiteral("This page is generated automatically and published to the web after you have run the web "
                        "page wizard of the Sonvare Music System."),
         {240, 3060, 7500, 480});

    // Page 3, "Station Info".
    text(kPageStationInfo, QStringLiteral("Enter your Station Information in the steps below"), {240, 480, 7500, 255});
    text(kPageStationInfo, QStringLiteral("10"), {240, 900, 300, 255});
    text(kPageStationInfo,
         QStringLiteral("Page 3 -- \"Station Information\": press the \"Click Here\" button to enter data about "
                        "your station."),
         {600, 900, 5400, 480});
    Place(Command4.add(kStep10), {6120, 900, 1500, 375}, QStringLiteral("Click Here"));
    text(kPageStationInfo, QStringLiteral("11"), {240, 1560, 300, 255});
    text(kPageStationInfo,
         QStringLiteral("Web Player Information: this critical station information is shown on the listener's media "
                        "player and on the Orbalink station listings. Press the \"Click Here\" button."),
         {600, 1560, 5400, 720});
    Place(Command4.add(kStep11), {6120, 1560, 1500, 375}, QStringLiteral("Click Here"));
    text(kPageStationInfo, QStringLiteral("12"), {240, 2460, 300, 255});
    text(kPageStationInfo, QStringLiteral("You're done! Press Here >>                   to save your changes."),
         {600, 2460, 6000, 255});
    Place(Command3, {3120, 2400, 1020, 375}, QStringLiteral("Done"));
    // In front of the step's text, whose blanks it stands in: the clicks are its own.
    Command3.ZOrder(0);
    text(kPageStationInfo,
         QStringLiteral("Step 10 and 11 will Take you To another screen. \r\nClick  \"Return To Wizard\"\r\nButton "
                        "when the task\r\nis completed"),
         {240, 3000, 4800, 1020});
    Place(Command19, {5280, 3120, 1800, 375}, QStringLiteral("Return To Wizard"));
    Place(Command15, {5280, 3600, 1800, 375}, QStringLiteral("Preview"),
          QStringLiteral("Set up the Format Types for your station"));

    // Navigation: the Next group (below the pages and on each of the first three).
    for (int page = kPageStartUp; page <= kPageWebPages; ++page)
        Place(Command1.add(page + 1, HelpTab.page(page)), {6600, 4500, 1200, 375}, QStringLiteral("Next"));
    Place(Command2, {5400, 5640, 1200, 375}, QStringLiteral("Previous"));
    // The Next buttons on the pages take the indexes 1 to 3 (page + 1), which leaves 0 for this
    // one and 4 for kNextShoutcast. A new button in the group needs an index outside 0 to 4.
    Place(Command1.add(kNextBelow), {6720, 5640, 1200, 375}, QStringLiteral("Next"));

    HelpTab.Click = [this](int previous) { HelpTab_Click(previous); };
    // The index is captured by value because the handler runs long after setup has returned.
    Command1.setup([this](int i, CommandButton& b) { b.Click = [this, i] { Command1_Click(i); }; });
    Command2.Click = [this] { Command2_Click(); };
    Check1.setup([this](int i, CheckBox& box) { box.Click = [this, i] { Check1_Click(i); }; });
    Combo1.LostFocus = [this] { Combo1_LostFocus(); };
    // Only the operator's typing is checked, once the page is left: the
    // stored phrase the wizard opens with is taken as it is.
    QObject::connect(static_cast<QLineEdit*>(Text5.widget()), &QLineEdit::textEdited, Text5.widget(),
                     [this] { runEvent([this] { Text5_Change(); }); });
    Command4.setup([this](int i, CommandButton& b) { b.Click = [this, i] { Command4_Click(i); }; });
    Command15.Click = [this] { Command15_Click(); };
    Command19.Click = [this] { Command19_Click(); };
    Command3.Click = [this] { Command3_Click(); };
    // "LIVE365 Help" has no help of its own.
    Command5.Click = [] {};
}

// The present count serves as the next index, so the labels are numbered in the order of the calls
// and no index has to be kept by hand.
void STMHelp::text(int page, const QString& caption, const Spot& at) {
    Place(Label1.add(Label1.Count(), HelpTab.page(page)), at, caption);
}

bool STMHelp::anyPresetChecked() const {
    for (int i = 0; i < kPresets; ++i)
        if (Check1(i).Value() == 1) return true;
    return false;
}

// The main tick is stopped here and started again by Form_Unload, so a way of closing that went
// round Form_Unload would leave it off. Filling Text5 from code does not set phraseTyped_, because
// Qt sends textEdited for the user's own edits only.
void STMHelp::Form_Load() {
    frmStationMgr& main = frmStationMgr::instance();
    HelpTab.setTab(kPageStartUp);
    main.Timer1.setEnabled(false);
    Text5.setText(main.Text5.Text());
    Combo4.setText(main.Combo4.Text());
    // Combo7 counts the presets from 1 and the boxes count from 0: "3" checks Check1(2). With "0",
    // or a number above 4, no box is touched here. Command3_Click does the reverse.
    const int preset = CInt(Val(main.Combo7.Text()));
    if (preset >= 1 && preset <= kPresets) Check1(preset - 1).setValue(1);
}

// PreviousTab is the page just left, while HelpTab.Tab() is already the new one. The tests are
// independent, so one change can give two notices: leaving the Web Pages tab for Streaming with a
// bad phrase and Check2 cleared gives the phrase notice first, then the one about the automatic
// broadcast. None of them turns the page back.
void STMHelp::HelpTab_Click(int PreviousTab) {
    if (PreviousTab == kPageWebPages) checkPhrase();
    if (PreviousTab == kPageStartUp && Combo1.Text() == QLatin1String(kNoConnection))
        MsgBox(QStringLiteral("Please select a connection type"), vbOKOnly);
    if (PreviousTab == kPageStreaming && !anyPresetChecked())
        MsgBox(QStringLiteral("Please select a connection speed"), vbOKOnly);
    if (HelpTab.Tab() == kPageStreaming && Check2.Value() == 0)
        MsgBox(QStringLiteral("You have Unchecked the Auto broadcast feature in step 2. This page will have no affect "
                              "on your settings."),
               vbOKOnly);
}

// Moves on from the page showing, whichever button of the group was clicked, and does nothing on
// the last page.
void STMHelp::Command1_Click(int Index) {
    if (HelpTab.Tab() < kPageStationInfo) HelpTab.setTab(HelpTab.Tab() + 1);
}

void STMHelp::Command2_Click() {
    if (HelpTab.Tab() > kPageStartUp) HelpTab.setTab(HelpTab.Tab() - 1);
}

// Makes the four boxes behave as a choice of one, except that clicking the checked box again
// leaves none checked; HelpTab_Click gives a notice for that when the page is left. Should
// clearing a box raise its own click, that call finds the value 0 and skips the loop, so the calls
// end there.
void STMHelp::Check1_Click(int Index) {
    if (Check1(Index).Value() == 1)
        for (int i = 0; i < kPresets; ++i)
            if (i != Index) Check1(i).setValue(0);
    // Read from the 3rd party box itself after the loop, so the frame also disappears when another
    // preset has just cleared that box.
    Frame4.setVisible(Check1(kPreset3rdParty).Value() == 1);
}

void STMHelp::Combo1_LostFocus() {
    const QString c = Combo1.Text();
    if (c == QLatin1String("ISDN") || c == QLatin1String("56K Modem")) {
        Check1(kPresetIsdn).setVisible(false);
        Label2(kPresetIsdn).setVisible(false);
    }
}

void STMHelp::Text5_Change() {
    // A box here would take the keys that follow: the phrase is checked when
    // its page is left.
    phraseTyped_ = true;
}

// The flag is cleared before the check, so one edit gives at most one notice, and going back and
// forth between the pages without typing gives none.
void STMHelp::checkPhrase() {
    if (!phraseTyped_) return;
    phraseTyped_ = false;
    // Tex_Check overwrites the text it is given with "-" when it refuses it. It gets a copy here,
    // so what the operator typed stays in Text5 to be corrected.
    QString chkTxt = Text5.Text();
    Tex_Check(chkTxt);
}

// Both steps leave the wizard loaded, so its choices are still there when the operator comes back.
// Step 10 returns early; what follows the block belongs to step 11.
void STMHelp::Command4_Click(int Index) {
    SnvstState& st = state();
    if (Index == kStep10) {
        // Any value above 0 makes Form_Unload ask before the wizard closes; it stays so until Done
        // sets it back to 0.
        st.Wiz_On = 2;
        HelpTab.setTab(kPageStreaming);
        // Minimized and not unloaded: unloading would raise the cancel question and start the main
        // tick again.
        setWindowState(vbMinimized);
        frmStationMgr& main = frmStationMgr::instance();
        main.SSTab1.setTab(frmStationMgr::kTabStationInfo);
        main.setWindowState(vbNormal);
        main.Command19.setVisible(true);
        MsgBox(QStringLiteral("Enter all of your station information into the WELCOME, FEATURES, FORMATS and LINKS "
                              "Sections."),
               vbOKOnly);
        return;
    }
    // Step 11: the broadcaster with only its web player fields and its way back.
    EncRep& w = EncRep::instance();
    w.Show();
    for (Control* c :
         std::initializer_list<Control*>{&w.Frame1, &w.Frame2, &w.Frame3, &w.Frame5, &w.Report, &w.CHist, &w.DoReport,
                                         &w.Command4, &w.StopB, &w.Command3, &w.Command2, &w.Command7})
        c->setVisible(false);
    w.Frame4.setVisible(true);
    w.Command19.setVisible(true);
}

void STMHelp::Command15_Click() { frmStationMgr::instance().Command15_Click(); }

void STMHelp::Command19_Click() {
    MsgBox(QStringLiteral("YOU'RE ALREADY HERE! This is the wizard. I meant, Click this button when the wizard takes "
                          "you to another screen."),
           vbOKOnly);
}

// The order matters: first the choices go into the main window's controls, then the settings row
// is stored, and only after that does the main window close. Each step runs in a Skip of its own,
// so a failure in one does not keep the later choices from being handed on.
void STMHelp::Command3_Click() {
    SnvstState& st = state();
    frmStationMgr& main = frmStationMgr::instance();
    // Each failing step is skipped and the next one runs.
    st.Wiz_On = 0;
    Skip("STMHelp Done: listeners", [&] { main.Combo4.setText(Combo4.Text()); });
    Skip("STMHelp Done: catch phrase", [&] { main.Text5.setText(Text5.Text()); });
    Skip("STMHelp Done: automatic broadcast", [&] {
        // The box index plus 1 is stored, so Check1(1), the 56K preset, becomes "2". If no box is
        // checked, Combo7 keeps the value it had.
        if (Check2.Value() == 1) {
            for (int i = 0; i < kPresets; ++i)
                if (Check1(i).Value() == 1) main.Combo7.setText(NumText(i + 1));
        } else {
            // 0 stands for no automatic broadcast and falls outside the 1 to 4 that Form_Load
            // accepts as a preset.
            main.Combo7.setText(QStringLiteral("0"));
        }
    });
    // The automatic web status update sends through account A: without it
    // every tick would fail, so it stays off until the accounts are entered.
    const bool account = !st.Ftp_HostA.trimmed().isEmpty() && !st.Ftp_UserA.trimmed().isEmpty();
    // Both the host and the user of account A must be more than blanks. Without them the update is
    // switched off even if it was on before, while the web connect setting is left as it stands.
    Skip("STMHelp Done: web status update", [&] {
        main.Check1.setValue(account ? 1 : 0);
        // Set up here by the operator: the station connects at its next starts without asking.
        if (account) main.setWebConnect(true);
    });
    Skip("STMHelp Done: main window", [&] { main.setWindowState(vbNormal); });
    Skip("STMHelp Done: FTP Setup", [&] { main.SSTab1.setTab(frmStationMgr::kTabFtpSetup); });
    // Comes after the steps that fill the controls, so that the row is stored with the new
    // choices. UpdateRecord reports failure by its result, which Fail turns into an error that
    // Skip handles like the others.
    Skip("STMHelp Done: settings row", [&] {
        if (!main.Data2.UpdateRecord()) Fail(main.Data2.lastError());
    });
    // The station manager refuses to close while the broadcaster is open or
    // on the air: then Done does not promise it.
    const bool broadcaster = (EncRep::isLoaded() && EncRep::instance().Visible()) || st.Enc_On == 1;
    // The broadcaster counts as busy when its window is visible or when Enc_On is 1, so a hidden
    // window that is still on the air also gets the first text. The same flag decides below
    // whether the main window is told to close, which keeps the message and the action in step.
    QString thanks = broadcaster
                         ? QStringLiteral(
                               "Thank You! Your changes will be applied on the next re-start. Stop Broadcasting, close "
                               "the encoder window, then close the station manager.")
                         : QStringLiteral(
                               "Thank You! We will now close the station manager. Your changes will be applied on the "
                               "next re-start.");
    if (!account)
        thanks += QStringLiteral(
            "\r\n\r\nThe Automatic Web Status Update stays off: it needs your FTP accounts. Enter them on the FTP "
            "Setup tab and check the box there.");
    // Shown before the close is started, while both windows are still there.
    MsgBox(thanks, vbOKOnly);
    // The station manager ends by its own close rules, without asking again:
    // it waits silently for the transfers under way.
    if (!broadcaster) main.closeAfterWizard();
    // Wiz_On has been 0 since the start of this method, so Form_Unload closes without the cancel
    // question.
    Unload();
}

// Setting Cancel to 1 keeps the wizard open. That path returns before the timer line, so the main
// tick stays off for as long as the wizard is there.
void STMHelp::Form_Unload(int& Cancel) {
    if (state().Wiz_On > 0 &&
        MsgBox(QStringLiteral("This will cancel your WIZARD operation, Are you sure you want to continue?"), vbYesNo) ==
            vbNo) {
        Cancel = 1;
        return;
    }
    // The main window may already be gone when the wizard unloads, so it is asked for only while
    // it is loaded.
    if (frmStationMgr::isLoaded()) frmStationMgr::instance().Timer1.setEnabled(true);
}

}  // namespace snv::station
