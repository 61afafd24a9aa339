#pragma once
// What the two encoder windows (the main program's live recorder and the
// station manager's broadcaster, both named EncRep) share: the encoder
// report, the busy warning and the mixer start.
//
// The report: a heading line and one line per property, "Label: value",
// lines joined by CR LF, in this order (a line whose condition fails is left
// out; a property that cannot be read drops its line; a condition that
// cannot be read counts as holding):
//   heading; Description; IP Port; AllowAudio; DelayBuffer; AudioFormatTag;
//   AudioSource; Bandwidth; InputSourceFile;
//   while IsNetEnabled: StreamAlias, NumClients, InputSourceFile (again);
//   while IsRecording: RecordDuration, RecordMaxSize, RecordSize, RecordFileName;
//   AllowVideo; ImageWidth; ImageHeight; FramesPerSecond; SecondsPerIFrame; BitsPerPixel.
// Values are in the ordinary text form: True/False, plain numbers, text as it is.

#include <QString>
#include <functional>
#include <optional>

namespace snv {

class Encoder;
class MultiLineTextBox;

// The report of an encoder that is started; nullopt when there is no
// encoder or its IsStarted is not true (or cannot be read).
std::optional<QString> EncoderReport(Encoder* encoder, const QString& heading);

// DoReport_Click of both windows. A started encoder's report replaces the
// text of `report`. Otherwise the box says `notStarted` (OK button), the
// report is left as it was and `notStartedAction` runs (the broadcaster
// stops its broadcast there; the recorder passes none). `tell`, when given,
// says `notStarted` in place of the box (a start nobody pressed).
void DoReport(Encoder* encoder, MultiLineTextBox& report, const QString& heading, const QString& notStarted,
              const std::function<void()>& notStartedAction = {}, const std::function<void(const QString&)>& tell = {});

// What the encoder needs and where it comes from (the recorder's note, the
// broadcaster's "Install Encoder" button): the Debian packages ffmpeg and icecast2.
QString encoderPackagesNotice();

// How long a start that holds nothing (the recorder's, the broadcaster's
// unattended ones) keeps an encoder whose program runs, and whose stream's
// server is up, waiting for its first output: a loaded machine may take
// many seconds over a start that works.
constexpr int kPatientStartLimitMs = 30000;

// A preset pressed while the encoder is busy: "You must stop the encode first".
void snv_Warn();

// Starts the sound mixer without waiting: the program named by the
// environment variable SNV_MIXER, else pavucontrol. When it cannot be
// started: "Standard Windows Volume control not found".
void V_see();

}  // namespace snv
