/*
 * Builds the encoder's text report from a table of labels and property names, and holds the small
 * message and mixer helpers. DoReport asks EncoderReport for the text and either shows it or tells
 * the user that nothing is started. Each property is read by name on its own, so one failed read
 * costs one line and not the report.
 */
#include "shared/enc_rep.h"

#include "platform/dialogs.h"
#include "platform/encoder.h"
#include "platform/launcher.h"
#include "platform/multiline_textbox.h"

namespace snv {

namespace {

// Says which encoder state a report line depends on; EncoderReport leaves the line out when that
// state does not hold.
enum class When { Always, NetEnabled, Recording };

struct ReportLine {
    const char* label;
    const char* property;
    When when;
};

// The report follows the order of this table. InputSourceFile is listed twice on purpose: the
// second entry appears only while the net is enabled.
constexpr ReportLine kReportLines[] = {
    {"Description: ", "Description", When::Always},
    {"IP Port: ", "IPPort", When::Always},
    {"AllowAudio: ", "AllowAudio", When::Always},
    {"DelayBuffer: ", "DelayBuffer", When::Always},
    {"AudioFormatTag: ", "AudioFormatTag", When::Always},
    {"AudioSource: ", "AudioSource", When::Always},
    {"Bandwidth: ", "Bandwidth", When::Always},
    {"InputSourceFile: ", "InputSourceFile", When::Always},
    {"StreamAlias: ", "StreamAlias", When::NetEnabled},
    {"NumClients: ", "numclients", When::NetEnabled},
    {"InputSourceFile: ", "InputSourceFile", When::NetEnabled},
    {"RecordDuration: ", "RecordDuration", When::Recording},
    {"RecordMaxSize: ", "RecordMaxSize", When::Recording},
    {"RecordSize: ", "RecordSize", When::Recording},
    {"RecordFileName: ", "RecordFileName", When::Recording},
    {"AllowVideo: ", "AllowVideo", When::Always},
    {"ImageWidth: ", "ImageWidth", When::Always},
    {"ImageHeight: ", "ImageHeight", When::Always},
    {"FramesPerSecond: ", "FramesPerSecond", When::Always},
    {"SecondsPerIFrame: ", "SecondsPerIFrame", When::Always},
    {"BitsPerPixel: ", "BitsPerPixel", When::Always},
};

// A condition that cannot be read counts as holding.
bool holds(Encoder& e, const char* property) {
    // Starts as true and is overwritten only by a successful read, which is how an unreadable
    // condition comes to count as holding.
    bool value = true;
    Skip("Report: condition", [&] { value = e.Property(QString::fromLatin1(property)).toBool(); });
    return value;
}

}  // namespace

std::optional<QString> EncoderReport(Encoder* encoder, const QString& heading) {
    // The null test comes first, so the encoder is not touched when there is none.
    if (!encoder || !Met("Report: IsStarted", [&] { return encoder->IsStarted(); })) return std::nullopt;
    // Both conditions are read once before the loop, so the lines of a group are judged alike even
    // if the encoder's state changes meanwhile.
    const bool net = holds(*encoder, "IsNetEnabled");
    const bool recording = holds(*encoder, "IsRecording");
    QString text = heading;
    for (const ReportLine& line : kReportLines) {
        if ((line.when == When::NetEnabled && !net) || (line.when == When::Recording && !recording)) continue;
        // The value is fetched before anything is added to text, so a failed read leaves no label
        // without a value.
        Skip("Report: property", [&] {
            const QString value = encoder->Property(QString::fromLatin1(line.property)).toText();
            text += QStringLiteral("\r\n") + QLatin1String(line.label) + value;
        });
    }
    return text;
}

void DoReport(Encoder* encoder, MultiLineTextBox& report, const QString& heading, const QString& notStarted,
              const std::function<void()>& notStartedAction, const std::function<void(const QString&)>& tell) {
    const std::optional<QString> text = EncoderReport(encoder, heading);
    if (!text) {
        if (tell) {
            tell(notStarted);
        } else {
            MsgBox(notStarted);
        }
        // Runs after the message; with the box, that means once MsgBox has returned. An empty
        // function is skipped.
        if (notStartedAction) notStartedAction();
        return;
    }
    report.setText(*text);
}

QString encoderPackagesNotice() {
    return QStringLiteral(
        "The recording system needs the program ffmpeg (Debian package ffmpeg); a live stream also needs "
        "icecast2 (Debian package icecast2). The system's install script installs both.");
}

void snv_Warn() { MsgBox(QStringLiteral("You must stop the encode first")); }

void V_see() {
    // An unset variable and an empty one both lead to pavucontrol. The whole value is passed as
    // the program, with an empty argument list.
    const QString mixer = qEnvironmentVariable("SNV_MIXER");
    if (!launcher().start(mixer.isEmpty() ? QStringLiteral("pavucontrol") : mixer, {}))
        MsgBox(QStringLiteral("Standard Windows Volume control not found"));
}

}  // namespace snv
