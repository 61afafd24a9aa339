#pragma once
// The live recorder window. The main window's Live Recorder menu opens it.
// Five fixed presets and a Custom one start the encoder with a profile of
// the chosen family (the start goes on while the window and the players
// run, waiting up to kPatientStartLimitMs for the encoder's first output,
// its report saying so meanwhile); a 4-second tick shows the recording's file and size;
// the size box limits the recording; "Stop Recording" hands the recording
// over to a file of the operator's choice and offers it to the library.

#include <array>
#include <memory>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/encoder.h"
#include "platform/form.h"
#include "platform/multiline_textbox.h"
#include "platform/timer.h"
#include "platform/updown.h"

namespace snv {

class EncRep : public FormOf<EncRep> {
public:
    // Preset button colours: green marks the preset that records.
    static constexpr Color kRecordingColor = 0x00FF00;
    static constexpr Color kIdleColor = vbButtonFace;
    // Status colours of Label2.
    static constexpr Color kLiveColor = 0x0000FF;
    static constexpr Color kStandByColor = 0x80FFFF;
    static constexpr int kTickMs = 4000;

    EncRep();
    void Form_Unload(int& Cancel) override;

    void snv_Warn();
    // The volume question after a start.
    void min_Now();
    // The busy rule: Rec_Busy from the preset colours and the player window.
    void SNV_Live();
    void V_see();

    void Command1_Click() { startPreset(0); }
    void Start28_Click() { startPreset(1); }
    void StartISDN_Click() { startPreset(2); }
    void StartLAN_Click() { startPreset(3); }
    void StartCDQ_Click() { startPreset(4); }
    void Start_Click();
    void Stop_Click();
    void DoReport_Click();
    void Timer1_Timer();
    void UpDown1_Change();

    // The encoder of the current recording, nullptr when none.
    Encoder* encoder() const { return Enc_Obj.get(); }

    Frame Frame1{this};
    CommandButton Command1{&Frame1};
    CommandButton Start28{&Frame1};
    CommandButton StartISDN{&Frame1};
    CommandButton StartLAN{&Frame1};
    CommandButton StartCDQ{&Frame1};
    CommandButton Start{this};
    OptionButton Option1{this};
    OptionButton Option2{this};
    Label Label2{this};
    Label Label1{this};
    Label Label3{this};
    Label Label5{this};
    Label Label4{this};
    Label Label6{this};
    TextBox Text1{this};
    UpDown UpDown1{this};
    MultiLineTextBox Report{this};
    CommandButton Stop{this};
    CommandButton Command2{this};
    CommandButton Command3{this};
    CommandButton DoReport{this};
    Label Label7{this};
    Label Label8{this};
    Timer Timer1;
    // The window's file box, shared by the Custom start and the save of a recording.
    FileBox CommonDialog1;

private:
    // The six preset buttons in the order Command1, Start28, StartISDN, StartLAN, StartCDQ, Start.
    std::array<CommandButton*, 6> presetButtons();
    void startPreset(int index);
    // Creates the encoder; on failure tells the operator and unloads the window.
    bool createEncoder();
    void Chk_Temp(const QString& path);
    // Green for the preset that records, button face for the others (nullptr: all idle).
    void lightPreset(CommandButton* recording);
    void standingBy();
    // Lights the preset and starts Enc_Obj without waiting; startDone follows with the outcome.
    void beginRecording(CommandButton* preset);
    void startDone(Encoder* encoder, const StartOutcome& outcome);
    // Stops Enc_Obj (when there is one), ending a start under way at once.
    void stopEncoder();
    void handOver(const QString& recording, const QString& target, const QString& title, const QString& artist);

    std::unique_ptr<Encoder> Enc_Obj;
    // True once Enc_Obj started (a failed start records nothing).
    bool started_ = false;
    // True from a press until the outcome of Enc_Obj's start is known.
    bool starting_ = false;
    // The report's text before the start under way, which said it is starting.
    QString reportBefore_;
};

}  // namespace snv
