#pragma once
// The broadcaster window "Orbalink Network Broadcasting": puts the station's
// sound on the internet as a live stream through the encoder (platform/
// encoder.h). Four presets start it (28.8K, 56K and ISDN with the profiles
// of shared/broadcast_profiles.h, Custom with a profile the operator
// chooses); "3rd Party" publishes a stream that an outside program makes.
// Each preset has a flag "on the air"; its button is green while the flag
// is set, and the busy rule (SNV_Live) reads the colours back.
//
// Timer1 (10 s, from the load to the unload, shown or hidden) watches the
// encoder: the status, the listener count, the listen links on first sight,
// the connection history, and a stream whose mount is gone (the status read
// afresh before anything is stopped). The encoder's own end (ffmpeg or the
// stream's server ended or killed) is seen the moment it happens, through
// the encoder's ended handler. The stream stays on the air when its last
// listener leaves: restarting it gains nothing and would turn away whoever
// tunes in during the restart. The tick reads what the encoder's last status
// poll found, and does nothing while a box one of its own restarts opened is
// still open.
//
// A preset's stream (not Custom) that goes off the air by itself is started
// again at once, and, while that fails, again after growing pauses
// (restartTimer: kRestartPausesMs, then every last pause) until it is on the
// air or the operator stops it (Stop Broadcasting, another preset, the
// close); each new reason is logged once. A stream lost again within
// kSteadyMs of coming back takes the next pause rather than a try at once.
// The operator's own start that fails says why once and is not tried again.
// A start nobody pressed waits longer for a slow encoder
// (kUnattendedStartLimitMs): only a real failure (its program or server
// ended, or no output by then) counts as a failed try. No start or stop
// holds the window: the encoder starts in the background and its outcome
// comes later (the operator's failed press says why in a box then); while
// it waits, Stop Broadcasting shows, a preset press is refused, and Stop,
// the wizard or the close end it at once. A stop never waits for the
// encoder's programs. An encoder that hands on nothing for kSilenceLimitMs
// (hung) ends by itself and is replaced as any other that ended.
//
// Every change of the stream (a start, a restart, a stop by any path, the
// close) shows the stream's state at once: this window's caption and status,
// and the stream's state in the program state (state().Stream, Enc_On,
// Enc_Name), which the station manager's window and engines read; they hear
// of each change through streamChanged() (station/state.h).
//
// The station fields (frame "Orbalink Web Player Setup" and the 3rd Party
// listen link) live in the program state and snvmain.txt (station_fields.h):
// the load reads them, a save of the boxes sets both.
//
// Called by other windows: the presets Start28_Click, Start56_Click,
// StartISDN_Click, StartLAN_Click, startAutomatically (the web cycle's
// automatic start), StopB_Click, Orbl_in, Orbl_out, min_Now.

#include <array>
#include <functional>
#include <memory>

#include "platform/controls.h"
#include "platform/dialogs.h"
#include "platform/encoder.h"
#include "platform/form.h"
#include "platform/multiline_textbox.h"
#include "platform/timer.h"
#include "shared/enc_rep.h"
#include "station/broadcast/station_fields.h"

namespace snv::station {

class EncRep : public FormOf<EncRep> {
public:
    static constexpr Color kOnAirColor = 0x00FF00;
    static constexpr Color kIdleColor = vbButtonFace;
    // Label2.
    static constexpr Color kStandByColor = 0x80FFFF;
    static constexpr Color kLiveColor = 0x0000FF;
    // The station manager's Broadcast button after a stop.
    static constexpr Color kBroadcastIdleColor = 0x00FFFF;
    static constexpr int kTickMs = 10000;
    // The pauses before the tries after the first to bring back a stream
    // that went off the air by itself; the last repeats.
    static constexpr int kRestartPausesMs[] = {10000, 20000, 40000, 120000};
    // A stream on the air for a monitor tick since it came back counts as
    // steady: losing it again starts the tries afresh, at once. One lost
    // sooner takes the next pause, so a stream that dies as soon as it
    // starts is not started again and again without a pause.
    static constexpr long long kSteadyMs = kTickMs;
    // How long a start nobody pressed (a restart, the automatic start) keeps
    // an encoder whose program runs and whose server is up waiting for its
    // first output: a loaded machine may take many seconds over a start
    // that works, and failing it would only bring the pauses. The
    // operator's own press keeps the encoder's own limit and its message.
    static constexpr int kUnattendedStartLimitMs = kPatientStartLimitMs;
    // A stream whose encoder has handed on nothing for this long is lost
    // (a hung encoder): the server would keep the silent mount far longer.
    static constexpr int kSilenceLimitMs = 5000;
    // Count lines in the history before it is reset.
    static constexpr int kHistoryLines = 100;
    // The window's size when the station manager opens it.
    static constexpr double kOpenWidth = 6950, kOpenHeight = 6200;

    // The presets, in the order of their flags.
    enum Preset { k28 = 0, k56, kIsdn, kCustom, k3rdParty, kPresetCount };

    EncRep();
    void Form_Load() override;
    void Form_Unload(int& Cancel) override;

    // Called by other windows.
    void snv_Warn();
    void Start56_Click();
    void min_Now();
    void Orbl_in();
    void Orbl_out();
    void Start28_Click();
    // The automatic start at the station manager's start-up: as a press of
    // the preset's button, without its question or boxes.
    void startAutomatically(Preset p);
    // The same for the automatic broadcast choice: "1" to "3" the presets,
    // "4" 3rd Party; any other starts nothing. `told` runs once, with whether
    // the stream is on the air, when the start's outcome is known (before
    // this returns when it is known at once), or when Stop Broadcasting ends
    // the start; closing the window drops it.
    void startAutomatically(const QString& choice, std::function<void(bool onAir)> told = {});
    void StartISDN_Click();
    void StartLAN_Click();
    void SNV_Live();
    void StopB_Click();
    void V_see();

    // Handlers.
    void Start_Click();
    void DoReport_Click();
    void Timer1_Timer();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command7_Click();
    void Command19_Click();
    void ListOver1_Click();
    // A station field lost the focus (the five text fields, Text6, ListOver1).
    void field_LostFocus(TextBox& box);
    void Text6_LostFocus();

    // The encoder of the running broadcast, nullptr when none.
    Encoder* encoder() const { return Enc_Obj.get(); }
    bool onAir(Preset p) const { return onAir_[p]; }
    // Centres the window in the work area of its screen (the screen less
    // its panels), never over another program's corner.
    void placeInWorkArea();
    // A listener count read: the stream's state and this window's label.
    void showListeners(const QString& count);

    // The preset frame.
    Frame Frame1{this};
    CommandButton Start28{&Frame1};
    CommandButton Start56{&Frame1};
    CommandButton StartISDN{&Frame1};
    CommandButton Start{&Frame1};
    // The 3rd Party frame with the help buttons.
    Frame Frame2{this};
    CommandButton StartLAN{&Frame2};
    CommandButton Command1{&Frame2};
    CommandButton Command6{&Frame2};
    // The status frame.
    Frame Frame3{this};
    Label Label2{&Frame3};
    Label Label5{&Frame3};
    Label Label3{&Frame3};
    Label Label6{&Frame3};
    Label Label4{&Frame3};
    Label Label7{&Frame3};
    Label Listeners{&Frame3};
    Label Label8{&Frame3};
    Label Listenmax{&Frame3};
    // The web player fields.
    Frame Frame4{this};
    Label Label9{&Frame4};
    TextBox orblstname{&Frame4};
    Label Label10{&Frame4};
    TextBox orbltitle{&Frame4};
    Label Label11{&Frame4};
    TextBox orblauthor{&Frame4};
    Label Label12{&Frame4};
    TextBox orblcpyrt{&Frame4};
    Label Label13{&Frame4};
    TextBox orblhome{&Frame4};
    CommandButton Command5{&Frame4};
    // The 3rd Party listen link (shown in 3rd Party mode).
    Frame Frame5{this};
    Label Label22{&Frame5};
    ComboBox ListOver1{&Frame5, vbComboDropdownList};
    Label Label23{&Frame5};
    TextBox Text6{&Frame5};

    CommandButton StopB{this};
    CommandButton Command3{this};
    CommandButton Command2{this};
    CommandButton DoReport{this};
    CommandButton Command4{this};
    CommandButton Command7{this};
    CommandButton Command19{this};
    MultiLineTextBox Report{this};
    MultiLineTextBox CHist{this};

    Timer Timer1;
    // The pause before the next try to bring back a stream that went off the
    // air by itself; on only while such a try is due.
    Timer restartTimer;
    FileBox CommonDialog1;

private:
    std::array<CommandButton*, kPresetCount> presetButtons();
    // Starts one of the three fixed presets. A press of its button (`pressed`)
    // asks whether to autostart with it next time; a restart never asks, and
    // says its failures through tell().
    void startPreset(Preset p, bool pressed);
    // A failure of a start: a box when the operator pressed for it; for a
    // start nobody pressed (a restart, the automatic start) the report box
    // shows it and the log notes it once until it changes.
    void tell(const QString& text);
    // Makes the encoder; when it is not installed says so and unloads the window.
    bool createEncoder(Preset p);
    // The encoder's programs are missing: says so and unloads the window.
    void notInstalled(Preset p);
    // LoadASD (skipped on failure; 56K says so) and the start, which goes on
    // without holding the window: startDone takes its outcome.
    void loadAndStart(Preset p, const QString& profile);
    // The outcome of the start of `encoder` (its reason kept for the
    // report), the report, and on the air when it runs; a restart's try settles.
    void startDone(Encoder* encoder, Preset p, bool unattended, const StartOutcome& outcome);
    // The busy rule, and the warning when a preset runs.
    bool refused();
    // The preset is on the air: its flag, Enc_Name, Enc_On.
    void goOnAir(Preset p);
    // The flag of `on` set, all others cleared, the colours after them.
    void lightPreset(int on);
    void addHistory(const QString& line);
    void standingBy();
    // The tick's encoder reads; false when the tick stopped the stream.
    bool monitorTick();
    // The running preset again (Enc_Speed), as nobody pressed it.
    void restartPreset();
    // Runs and drops the automatic start's `told` (startAutomatically), if any.
    void tellAutoStart();
    // The stream stopped: the encoder gone, every preset idle, Enc_On 0, the
    // report `report`, a "Stopped: " line in the history when `history`.
    // Tries to bring a lost stream back go on.
    void stopStream(const QString& report = QStringLiteral("Broadcasting has stopped"), bool history = true);
    // A preset's stream went off the air by itself (`why`): stopped and
    // brought back (see the header).
    void streamLost(const QString& why);
    // One try to bring the lost stream back; the next pause when it fails
    // (settleRestart, once the try's outcome is known).
    void tryRestart();
    void settleRestart();
    // restartTimer on with the next pause.
    void armRestart();
    // No more tries (the operator took over).
    void endRestarts();
    // The encoder of this window ended by itself.
    void encoderEnded(const QString& why);
    // The caption and status of this window and the stream's state, from
    // the presets and the monitor; tells the watchers.
    void showStreamState();
    StationFields fieldsFromControls() const;
    // The autostart question when Combo7 is not the preset's value.
    void askAutostart(const QString& value, const QString& question);
    // The listen links seen: the state and this window's labels.
    void showLinks(const QString& local, const QString& internet);

    std::unique_ptr<Encoder> Enc_Obj;
    std::array<bool, kPresetCount> onAir_{};
    // The tries to bring a lost stream back: the next pause's place in
    // kRestartPausesMs, and when the stream last came back (-1: never).
    int restartStep_ = 0;
    long long restartedAtMs_ = -1;
    // How many tries the lost stream has taken so far.
    int restartTries_ = 0;
    // Why the last start failed ("" when it did not).
    QString startFailure_;
    bool tickBusy_ = false;
    // The preset whose start is under way (-1: none), and whether it is a try to bring a lost stream back.
    int starting_ = -1;
    bool restarting_ = false;
    // Told the outcome of the automatic start under way.
    std::function<void(bool onAir)> autoTold_;
    // The running stream was seen on the server ("On The Air").
    bool seenOnAir_ = false;
    // A start nobody pressed is under way (see tell()).
    bool unattended_ = false;
    QString lastTold_;
    // Orbl_in sets ListOver1 (its click handler is the operator's).
    bool readingFields_ = false;
};

}  // namespace snv::station
