#pragma once
// The request intake window: switches the intake of listener requests on
// and off, sets the check interval, shows the last results, and keeps its
// settings in snviis.ini (snviis_ini.h gives the 13 items).

#include "platform/controls.h"
#include "platform/datacontrol.h"
#include "platform/form.h"
#include "platform/multiline_textbox.h"
#include "platform/timer.h"
#include "player/requests/intake.h"

namespace snv {

class Mailfrm : public FormOf<Mailfrm> {
public:
    Mailfrm();
    ~Mailfrm() override;
    void Form_Load() override;

    // Public members.
    // Reads the settings file into the intake state and the labels; stops at
    // the first item that is missing or cannot be read, keeping what was read.
    void SNVi_ini();
    // Writes all 13 items of the settings file anew. A failure is silent.
    void SNVi_Sav();
    // A request whose song could not be played: its line (UnplayedRequestLine)
    // goes into the error report and the history list.
    void requestNotPlayed(const QString& title);

    void Check1_Click();
    void Check2_Click();
    void Combo2_Click();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Form_Unload(int& Cancel) override;
    void Form_Terminate();
    void TimerMail_Timer();

    Frame Frame1{this};
    CheckBox Check1{&Frame1};
    CheckBox Check2{&Frame1};
    Label Label2{&Frame1};
    ComboBox Combo2{&Frame1};
    CommandButton Command1{&Frame1};
    CommandButton Command3{&Frame1};
    CommandButton Command6{&Frame1};
    Label Label15{&Frame1};
    Label Label14{&Frame1};
    Label Label11{&Frame1};
    Label Label12{&Frame1};
    Label Label4{this};
    Frame Frame2{this};
    Label Label5{&Frame2};
    Label Label6{&Frame2};
    Label Label7{&Frame2};
    Label Label8{&Frame2};
    Label Label9{&Frame2};
    ListBox List1{&Frame2};
    CommandButton Command5{&Frame2};
    CommandButton Command2{&Frame2};
    Frame Frame3{this};
    MultiLineTextBox Report{&Frame3};
    CommandButton Command4{&Frame3};
    DataControl DataReq{this};
    Timer TimerMail;

    // True while a check is under way (it goes on at the next turns of the
    // event loop; the tick's countdown waits for it).
    bool checking() const { return check_ != nullptr; }

private:
    // The intake's view of the labels, list and report, and back.
    IntakeView view() const;
    void show(IntakeView& v);
    // One slice of the running check; the next is posted until it is over.
    void continueCheck();
    void dropCheck();

    struct Check;
    std::unique_ptr<Check> check_;
    // The running check waits for the playlist editor to end.
    bool held_ = false;
};

}  // namespace snv
