#pragma once
// The broadcast setup wizard "Orbalink Broadcasting WIZARD": four pages
// (HelpTab) through the network connection, the automatic broadcast and its
// speed preset, the listener limit, the status page catch phrase, the
// station information pages and the web player fields. It keeps nothing of
// its own: every opening starts from the main window's stored settings, and
// "Done" writes its choices into the main window's controls, stores the
// settings row of snvmgr.mdb and closes the station manager through its
// close rules, so the settings apply at the next start.
//
// While the wizard is open the main tick is off; closing it otherwise asks
// before cancelling (while a run is open, Wiz_On above 0) and switches the
// tick back on. Steps 10 and 11 send the operator to the main window's
// Station Info tab and to the broadcaster's web player fields; each has a
// "Return To Wizard" button that brings the wizard back.
//
// Page changes (Next, Previous, a tab clicked) give their notices once per
// change and never hold the operator back. The catch phrase the operator
// typed is checked for commas and quotes when its page is left, not while
// the keys come: a box then would take the keys that follow.

#include "platform/controls.h"
#include "platform/form.h"
#include "platform/layout.h"
#include "platform/tabcontrol.h"

namespace snv::station {

class STMHelp : public FormOf<STMHelp> {
public:
    static constexpr int kPageStartUp = 0, kPageStreaming = 1, kPageWebPages = 2, kPageStationInfo = 3;
    // The preset boxes Check1(0) to Check1(3): 28K, 56K, ISDN (64 kb/s), 3rd party.
    static constexpr int kPreset28 = 0, kPreset56 = 1, kPresetIsdn = 2, kPreset3rdParty = 3, kPresets = 4;
    // The Next group: the button below the pages, one on each of the first
    // three pages, and "SHOUTcast Help" on page 1.
    static constexpr int kNextBelow = 0, kNextShoutcast = 4;
    // Command4: step 10 and step 11.
    static constexpr int kStep10 = 0, kStep11 = 1;

    STMHelp();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    void HelpTab_Click(int PreviousTab);
    void Command1_Click(int Index);
    void Command2_Click();
    void Check1_Click(int Index);
    void Combo1_LostFocus();
    void Text5_Change();
    void Command4_Click(int Index);
    void Command15_Click();
    void Command19_Click();
    void Command3_Click();

    SSTab HelpTab{this, {"Start Up", "Streaming", "Web Pages", "Station Info"}};
    // Page 0.
    ControlArray<Label> Label1{this};
    ComboBox Combo1{HelpTab.page(kPageStartUp), vbComboDropdownList};
    CheckBox Check2{HelpTab.page(kPageStartUp)};
    ComboBox Combo4{HelpTab.page(kPageStartUp), vbComboDropdownList};
    // Page 1: the preset boxes and their descriptions, the 3rd party frame.
    ControlArray<CheckBox> Check1{HelpTab.page(kPageStreaming)};
    ControlArray<Label> Label2{HelpTab.page(kPageStreaming)};
    Frame Frame4{HelpTab.page(kPageStreaming)};
    Label Label3{&Frame4};
    TextBox Text6{&Frame4};
    CommandButton Command5{HelpTab.page(kPageStreaming)};
    // Page 2: the catch phrase.
    TextBox Text5{HelpTab.page(kPageWebPages)};
    // Page 3.
    ControlArray<CommandButton> Command4{HelpTab.page(kPageStationInfo)};
    CommandButton Command3{HelpTab.page(kPageStationInfo)};
    CommandButton Command19{HelpTab.page(kPageStationInfo)};
    CommandButton Command15{HelpTab.page(kPageStationInfo)};
    // Navigation.
    ControlArray<CommandButton> Command1{this};
    CommandButton Command2{this};

private:
    // A text line on a page.
    void text(int page, const QString& caption, const Spot& at);
    bool anyPresetChecked() const;
    // Tex_Check on the catch phrase, once for what the operator typed since
    // the last check.
    void checkPhrase();

    bool phraseTyped_ = false;
};

}  // namespace snv::station
