#pragma once
// The media sync settings window "Setup": four sources (URL, target file,
// four download times each) and their enable boxes, kept in station\wbsy.txt
// (media_sync.h) together with the main window's box "Enable Syndicate file
// Download". Every load reads the file and writes it back checked; leaving
// any field saves the whole file. "Hide" only hides the window.
//
// Sy_Loaded is set while the file is read and Sy_Busy while it is checked and
// written: a save started during a read, or while one of the save's own
// messages is open, is skipped.
//
// Called by other windows: WebSy_in, WebSy_out.

#include "platform/controls.h"
#include "platform/form.h"

namespace snv::station {

class WebReq : public FormOf<WebReq> {
public:
    // The background of a time list that holds no time (light grey) and of one that does.
    static constexpr Color kNoTimeColor = RGB(224, 224, 224);
    static constexpr Color kTimeColor = vbWindowBackground;

    WebReq();
    void Form_Load() override;

    void WebSy_in();
    void WebSy_out();

    void Check2_Click(int Index);
    void Command1_Click();

    Label Label3{this};
    // Enable 1 to Enable 4, and the frame of each source.
    ControlArray<CheckBox> Check2{this};
    ControlArray<Frame> Frame1{this};
    ControlArray<Label> Label1{this};
    ControlArray<Label> Label2{this};
    // The source URL and target file of each source.
    ControlArray<TextBox> Text1{this};
    ControlArray<TextBox> Text2{this};
    // Slot 4(s-1)+k: download time k of source s, its box and its list.
    ControlArray<CheckBox> Check1{this};
    ControlArray<ComboBox> Combo2{this};
    CommandButton Command1{this};
};

}  // namespace snv::station
