#include "player/recorder/enc_rep.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/layout.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/library/file_name_format.h"
#include "player/library/frm_sonvare_db.h"
#include "player/playout/frm_viewer.h"
#include "player/recorder/recorder_profiles.h"
#include "player/state.h"
#include "shared/enc_rep.h"

namespace snv {

namespace {

const QString kLive = QStringLiteral("Recording LIVE");
const QString kStarting = QStringLiteral("Starting the Recorder... Please Stand By");
const QString kStandingBy = QStringLiteral("Standing By");

// The name chosen in a save box, given the extension of the type chosen there
// when it does not end in it ("Morning Show - Jo" saved as "ASF|*.asf" is
// "Morning Show - Jo.asf"), as the system's save box does.
QString withTypeExtension(const QString& name, const FileBox& box) {
    const std::vector<NameFilter> types = parseFilter(box.Filter);
    const int at = box.FilterIndex - 1;
    if (at < 0 || at >= static_cast<int>(types.size())) return name;
    const QStringList& patterns = types[static_cast<std::size_t>(at)].patterns;
    if (patterns.isEmpty() || matchesFilter(QFileInfo(name).fileName(), patterns)) return name;
    const QString& first = patterns.first();
    const QString extension = first.mid(1);
    if (!first.startsWith(QLatin1String("*.")) || extension.contains(QLatin1Char('*')) ||
        extension.contains(QLatin1Char('?')))
        return name;
    return name + extension;
}

struct PresetLook {
    const char* caption;
    const char* toolTip;
};

constexpr PresetLook kPresetLooks[] = {
    {"56K", "56K Modem Recommended for Internet playback"},
    {"28.8K", "28.8K for low bandwidth internet playback"},
    {"ISDN", "ISDN 64KB Recommended for Network playback"},
    {"LAN", "LAN 96KBS Recommended for local playback"},
    {"CD Qual", "CD Quality"},
};

}  // namespace

EncRep::EncRep() {
    setCaption(QStringLiteral("Recording Live - Sonvare Music System "));
    Move(0, 0, 6950, 5200);

    Frame1.setCaption(QStringLiteral("Recording Playback rate Selction (Press to begin recording)"));
    Frame1.Move(120, 60, 6600, 780);
    const std::array<CommandButton*, 6> buttons = presetButtons();
    for (int i = 0; i < kRecorderPresets; ++i) {
        buttons[i]->setCaption(QString::fromLatin1(kPresetLooks[i].caption));
        buttons[i]->setToolTipText(QString::fromLatin1(kPresetLooks[i].toolTip));
        buttons[i]->Move(120 + i * 1290, 300, 1215, 375);
        buttons[i]->setBackColor(kIdleColor);
    }
    Command1.Click = [this] { Command1_Click(); };
    Start28.Click = [this] { Start28_Click(); };
    StartISDN.Click = [this] { StartISDN_Click(); };
    StartLAN.Click = [this] { StartLAN_Click(); };
    StartCDQ.Click = [this] { StartCDQ_Click(); };

    Start.setCaption(QStringLiteral("Custom"));
    Start.setToolTipText(QStringLiteral(
        "(Advanced User Only!) You can Creat you own Config from the Windows media encoder The, Run it from here."));
    Start.Move(120, 960, 1215, 375);
    Start.setBackColor(kIdleColor);
    Start.Click = [this] { Start_Click(); };

    Option1.setCaption(QStringLiteral("ASF Format"));
    Option1.Move(1500, 990, 1400, 315);
    Option2.setCaption(QStringLiteral("MP3 Format"));
    Option2.Move(3000, 990, 1400, 315);
    Option1.setValue(true);
    Option1.Click = [this] { Option2.setValue(!Option1.Value()); };
    Option2.Click = [this] { Option1.setValue(!Option2.Value()); };

    Label2.Move(4560, 990, 2160, 315);
    Label2.setCaption(kStandingBy);
    Label2.setBackColor(kStandByColor);

    Label1.setCaption(QStringLiteral("File Name:"));
    Label1.Move(120, 1440, 1000, 255);
    Label3.setCaption(QStringLiteral("None"));
    Label3.Move(1200, 1440, 5520, 255);
    Label5.setCaption(QStringLiteral("File Size"));
    Label5.Move(120, 1740, 1000, 255);
    Label4.setCaption(QStringLiteral("None"));
    Label4.Move(1200, 1740, 2400, 255);
    Label6.setCaption(QStringLiteral("Max Size KB"));
    Label6.Move(3480, 1740, 1340, 255);
    Text1.setText(QStringLiteral("0"));
    Text1.Move(4860, 1710, 1000, 315);
    UpDown1.setRange(0, 10000);
    UpDown1.setIncrement(1);
    UpDown1.setBuddy(&Text1);
    UpDown1.Move(5880, 1710, 255, 315);
    UpDown1.Change = [this] { UpDown1_Change(); };

    Report.setText(QStringLiteral("Press Report\r\n"));
    Report.Move(120, 2100, 4200, 1500);

    Stop.setCaption(QStringLiteral("Stop Recording"));
    Stop.Move(4440, 2100, 2280, 375);
    Stop.Click = [this] { Stop_Click(); };
    Command2.setCaption(QStringLiteral("Volume Control"));
    Command2.Move(4440, 2500, 2280, 375);
    Command2.Click = [this] { V_see(); };
    Command3.setCaption(QStringLiteral("Close Recorder"));
    Command3.Move(4440, 2900, 2280, 375);
    Command3.Click = [this] { Unload(); };
    DoReport.setCaption(QStringLiteral("Refresh Report"));
    DoReport.Move(4440, 3300, 2280, 375);
    DoReport.Click = [this] { DoReport_Click(); };

    // The two notices below the buttons, each as high as its text needs in
    // the font in use; the window keeps room for them.
    Label7.setCaption(encoderPackagesNotice());
    Label7.Move(120, 3780, 6600, 420);
    Label7.setHeight(std::max(420.0, WrappedCaptionHeight(Label7, Label7.Caption())));
    Label8.setCaption(QStringLiteral(
        "WARNING: The Sonvare Music System Recorder will not operate if the Sonvare Music System Station Manager "
        "Broadcaster is running. Make sure to exit that application before attempting to enable recording. FULL Duplex "
        "or 2 sound cards are required to record and run jukebox at the same time."));
    Label8.Move(120, Label7.Top() + Label7.Height() + 60, 6600, 1000);
    Label8.setHeight(std::max(1000.0, WrappedCaptionHeight(Label8, Label8.Caption())));
    widget()->setMinimumHeight(twipsToPixelsY(Label8.Top() + Label8.Height() + 120));

    Timer1.setInterval(kTickMs);
    Timer1.setHandler([this] { Timer1_Timer(); });
    Timer1.setEnabled(true);

    CommonDialog1.Flags = cdlOFNHideReadOnly;
}

std::array<CommandButton*, 6> EncRep::presetButtons() {
    return {&Command1, &Start28, &StartISDN, &StartLAN, &StartCDQ, &Start};
}

void EncRep::snv_Warn() { ::snv::snv_Warn(); }

void EncRep::V_see() { ::snv::V_see(); }

void EncRep::min_Now() {
    if (MsgBox(QStringLiteral(
                   "Do you want to Adjust the output volume now? Note: Select (Properties) then, click recording and "
                   "adjust the input to peak in the yellow for optimum performance"),
               vbYesNo) == vbYes)
        V_see();
}

void EncRep::SNV_Live() {
    Snv1State& st = state();
    st.Rec_Busy = 0;
    for (CommandButton* b : presetButtons())
        if (b->BackColor() == kRecordingColor) st.Rec_Busy = 1;
    // The capture (the monitor of the players' own output by default, or a
    // device of its own) needs no exclusive sound device here: the warning
    // stays a notice and the recording starts while the players play.
    if (frmViewer::isLoaded() && frmViewer::instance().Visible())
        MsgBox(QStringLiteral(
            "WARNING! YOU MUST START RECORDING PRIOR TO RUNNING THE JUKEBOX PLAYERS ON MOST FULL DUPLEX CARDS."));
}

bool EncRep::createEncoder() {
    started_ = false;
    starting_ = false;
    try {
        Enc_Obj = CreateEncoder();
        // Nothing waits on the start: a slow encoder on a busy machine is kept.
        Enc_Obj->setStartLimit(kPatientStartLimitMs);
        return true;
    } catch (const std::exception& e) {
        Notice("Recorder", QString::fromUtf8(e.what()));
    }
    MsgBox(QStringLiteral("The Windows media encoder is not installed on this machine! Download it and retry"));
    Unload();
    return false;
}

void EncRep::Chk_Temp(const QString& path) {
    const QString file = MapPath(path);
    if (!QFileInfo::exists(file)) return;
    if (MsgBox(QStringLiteral("There is an existing Temp file! It will be deleted. Is this Ok?"), vbYesNo) == vbNo)
        return;
    Skip("Recorder: temporary file", [&] {
        if (!QFile::remove(file)) Fail(QStringLiteral("cannot delete ") + file);
    });
}

void EncRep::lightPreset(CommandButton* recording) {
    for (CommandButton* b : presetButtons()) b->setBackColor(b == recording ? kRecordingColor : kIdleColor);
}

void EncRep::startPreset(int index) {
    SNV_Live();
    if (state().Rec_Busy == 1) {
        snv_Warn();
        return;
    }
    if (!createEncoder()) return;
    const RecorderPreset& preset = recorderPresets()[index];
    Chk_Temp(QString::fromLatin1(preset.tempFile));
    const QString profile = QString::fromLatin1(Option1.Value() ? preset.asfProfile : preset.mp3Profile);
    const bool loaded = Skip("Recorder: LoadASD", [&] { Enc_Obj->LoadASD(MapPath(profile)); });
    if (!loaded && index == 0) MsgBox(QStringLiteral("ASD file not loaded."));
    beginRecording(presetButtons()[index]);
}

void EncRep::Start_Click() {
    SNV_Live();
    if (state().Rec_Busy == 1) {
        snv_Warn();
        return;
    }
    if (!createEncoder()) return;
    CommonDialog1.DialogTitle = QStringLiteral("Sonvare Broadcast File Search");
    CommonDialog1.Filter = QStringLiteral("ASD|*.asd");
    CommonDialog1.FileName = QString();
    CommonDialog1.Flags = cdlOFNHideReadOnly;
    CommonDialog1.InitDir = MapPath(QStringLiteral("c:\\ktrvsnv"));
    const QString file = ShowOpen(CommonDialog1);
    if (file.isEmpty()) {
        MsgBox(QStringLiteral("No File Loaded"));
        return;
    }
    Skip("Recorder: LoadASD", [&] { Enc_Obj->LoadASD(file); });
    beginRecording(&Start);
}

void EncRep::beginRecording(CommandButton* preset) {
    // The start goes on while the window and the players run: the preset is
    // lit at once, so another press is refused while it is under way, and
    // the report and the volume question come with its outcome.
    lightPreset(preset);
    starting_ = true;
    // The report says the start is under way until its outcome comes.
    reportBefore_ = Report.Text();
    Report.setText(kStarting);
    Encoder* encoder = Enc_Obj.get();
    encoder->beginStart([this, encoder](const StartOutcome& outcome) { startDone(encoder, outcome); });
}

void EncRep::startDone(Encoder* encoder, const StartOutcome& outcome) {
    // A start the window let go of (stopped, closed) tells nothing.
    if (Enc_Obj.get() != encoder || !starting_) return;
    starting_ = false;
    started_ = outcome.started;
    // A start that failed leaves the report as it was before it.
    Report.setText(reportBefore_);
    if (!outcome.started) Skip("Recorder: Start", [&] { throw EncoderError(outcome.failure); });
    DoReport_Click();
    min_Now();
}

void EncRep::stopEncoder() {
    if (!Enc_Obj) return;
    // A start under way has recorded nothing: it ends at once. A recording
    // is waited for, so its file is complete before it is handed over or
    // kept; the wait is bounded (the encoder kills a program that has not
    // ended shortly after it was asked to).
    if (starting_) Skip("Recorder: Stop", [&] { Enc_Obj->stopAside(); });
    else Skip("Recorder: Stop", [&] { Enc_Obj->Stop(); });
    starting_ = false;
}

void EncRep::DoReport_Click() {
    // The encoder of a start under way has no report yet, and is no
    // failure: its report comes with the outcome.
    if (starting_) return;
    ::snv::DoReport(Enc_Obj.get(), Report, QStringLiteral("The Recorder has started."),
                    QStringLiteral("Recorder is not Enabled."));
}

void EncRep::standingBy() {
    Label2.setBackColor(kStandByColor);
    Label2.setCaption(kStandingBy);
}

void EncRep::Timer1_Timer() {
    if (!Enc_Obj) {
        standingBy();
        return;
    }
    const bool read = Skip("Recorder: tick", [&] {
        if (Enc_Obj->IsRecording()) {
            Label2.setBackColor(kLiveColor);
            Label2.setCaption(kLive);
            Label3.setCaption(Enc_Obj->RecordFileName());
            Label4.setCaption(QString::number(Enc_Obj->RecordSize()) + QStringLiteral(" Bytes"));
        } else {
            // Not started, or the recording ended by itself (the encoder logged why).
            standingBy();
        }
    });
    if (!read) standingBy();
}

void EncRep::UpDown1_Change() {
    if (!Enc_Obj) return;
    Skip("Recorder: RecordMaxSize", [&] { Enc_Obj->setRecordMaxSize(std::llround(Val(Text1.Text()) * 1000)); });
}

void EncRep::Form_Unload(int& Cancel) {
    Timer1.setEnabled(false);
    stopEncoder();
    Enc_Obj.reset();
}

void EncRep::Stop_Click() {
    // Only an encoder that started has a recording: after a failed start the
    // recording file is an older one (kept at the temporary-file question).
    QString recording;
    if (Enc_Obj && started_) Skip("Recorder: RecordFileName", [&] { recording = Enc_Obj->RecordFileName(); });
    stopEncoder();
    Enc_Obj.reset();
    started_ = false;
    Report.setText(QStringLiteral("Recording has stopped"));
    lightPreset(nullptr);

    const QString title = InputBox(QStringLiteral("Enter Title for this Recording"),
                                   QStringLiteral("New Selection Title"), QString());
    if (title.isEmpty()) return;
    const QString artist = InputBox(QStringLiteral("Enter Artist for this Recording"),
                                    QStringLiteral("New Selection Artist"), QString());
    const bool artistFirst = frmSonvareDb::isLoaded() &&
                             frmSonvareDb::instance().Combo6.Text() == QLatin1String("Artist");
    // The box opens in the install folder's recordings folder (made when
    // missing), never in the folder the program was started from.
    const QString recordings = QStringLiteral("c:\\ktrvsnv\\recordings");
    Skip("Recorder: recordings folder", [&] {
        if (!QDir().mkpath(MapPath(recordings))) Fail(QStringLiteral("cannot make ") + MapPath(recordings));
    });
    CommonDialog1.InitDir = recordings;
    CommonDialog1.DialogTitle = QStringLiteral("Sonvare Recorded File Save");
    CommonDialog1.Filter = QStringLiteral("ASF|*.asf");
    CommonDialog1.FileName = joinFileName(title, artist, artistFirst);
    CommonDialog1.Flags = cdlOFNHideReadOnly;
    const QString chosen = ShowSave(CommonDialog1);
    if (chosen.isEmpty()) return;
    const QString target = withTypeExtension(chosen, CommonDialog1);
    handOver(recording, target, title, artist);
}

void EncRep::handOver(const QString& recording, const QString& target, const QString& title, const QString& artist) {
    // The copy replaces an existing target whole; the recording goes only once the copy is complete.
    QString why;
    if (recording.isEmpty()) why = QStringLiteral("nothing was recorded");
    if (!why.isEmpty() || !copyReplacing(recording, target, &why)) {
        Notice("Recorder", QStringLiteral("the recording was not saved as ") + target + QStringLiteral(": ") + why);
        QString text = QStringLiteral("The recording could not be saved as ") + target + QStringLiteral(": ") + why +
                       QStringLiteral(".");
        if (!recording.isEmpty() && QFileInfo::exists(recording))
            text += QStringLiteral(" It stays in ") + recording + QStringLiteral(".");
        MsgBox(text, vbExclamation);
        return;
    }
    Skip("Recorder: delete the recording", [&] {
        if (!QFile::remove(recording)) Fail(QStringLiteral("cannot delete ") + recording);
    });
    if (MsgBox(QStringLiteral("Would you like to load ") + target + QStringLiteral(" into the program director now?"),
               vbYesNo, QStringLiteral("Auto PM Load Wizard")) != vbYes)
        return;
    Snv1State& st = state();
    st.Auto_Mode = 1;
    st.Auto_File = target;
    // The row takes the title and artist as given: the file's name would
    // split a title holding " - " at the wrong place.
    Skip("Recorder: Asf_Add", [&] {
        frmSonvareDb& editor = frmSonvareDb::instance();
        if (!editor.Visible()) editor.Show();
        editor.Asf_Add(title, artist);
    });
    st.Auto_Mode = 0;
}

}  // namespace snv
