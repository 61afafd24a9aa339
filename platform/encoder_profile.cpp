/*
 * Turns profile text into an EncoderProfile and back, and moves that text to and from disk as
 * UTF-8. Reading runs from the file's bytes through parseProfile, which stops at the first bad
 * line and returns nothing rather than a half-filled profile. Writing runs through formatProfile
 * into a save file that replaces the old one only on commit. No state is kept between calls.
 */
#include "platform/encoder_profile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace snv {

namespace {

// Sets *out only on success. Text such as 0, -5, 44.1 or a number too large for int is refused.
bool positive(const QString& text, int* out) {
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n <= 0) return false;
    *out = n;
    return true;
}

// Lets a caller store the reason and return the empty result in one expression; why may be null.
std::optional<EncoderProfile> refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return std::nullopt;
}

}  // namespace

std::optional<EncoderProfile> parseProfile(const QString& text, QString* why) {
    EncoderProfile p;
    bool seenRate = false, seenBitRate = false, seenChannels = false;
    const QStringList lines =
        QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // -1 means no '=' and 0 means an empty key. Only the first '=' splits the line, so
        // input=a=b gives the key input and the value a=b.
        if (eq <= 0) return refuse(why, QStringLiteral("not a setting: ") + line);
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // A key given twice is accepted, and the later line wins.
        if (key == QLatin1String("description")) {
            p.description = value;
        } else if (key == QLatin1String("container")) {
            p.container = value;
        } else if (key == QLatin1String("codec")) {
            p.codec = value;
        } else if (key == QLatin1String("bitrate")) {
            if (!positive(value, &p.bitRate)) return refuse(why, QStringLiteral("bad bitrate: ") + value);
            seenBitRate = true;
        } else if (key == QLatin1String("rate")) {
            if (!positive(value, &p.sampleRate)) return refuse(why, QStringLiteral("bad rate: ") + value);
            seenRate = true;
        } else if (key == QLatin1String("channels")) {
            if (!positive(value, &p.channels)) return refuse(why, QStringLiteral("bad channels: ") + value);
            seenChannels = true;
        } else if (key == QLatin1String("file")) {
            p.recordFile = value;
        } else if (key == QLatin1String("net_port")) {
            // positive may already have stored a number such as 70000 in p, but the refusal
            // discards p as a whole.
            if (!positive(value, &p.netPort) || p.netPort > 65535)
                return refuse(why, QStringLiteral("bad net_port: ") + value);
        } else if (key == QLatin1String("net_mount")) {
            // A lone / is refused, and so is an empty value, so a net_mount line that passes makes
            // isNet() true.
            if (!value.startsWith(QLatin1Char('/')) || value.size() < 2)
                return refuse(why, QStringLiteral("bad net_mount: ") + value);
            p.netMount = value;
        } else if (key == QLatin1String("net_address")) {
            p.netAddress = value;
        } else if (key == QLatin1String("input")) {
            p.input = value;
        } else {
            return refuse(why, QStringLiteral("unknown setting: ") + key);
        }
    }
    // A container or codec line with nothing after the '=' counts as missing here.
    if (p.container.isEmpty() || p.codec.isEmpty() || !seenBitRate || !seenRate || !seenChannels)
        return refuse(why, QStringLiteral("container, codec, bitrate, rate and channels are needed"));
    if (p.recordFile.isEmpty() && !p.isNet())
        return refuse(why, QStringLiteral("neither a recording file nor a mount"));
    return p;
}

QString formatProfile(const EncoderProfile& p) {
    QString text;
    auto add = [&](const char* key, const QString& value) {
        // Empty optional settings are left out. Numbers are never empty text, so a bitRate of 0 is
        // written too, and parseProfile would refuse it.
        if (!value.isEmpty()) text += QLatin1String(key) + QLatin1Char('=') + value + QStringLiteral("\r\n");
    };
    add("description", p.description);
    add("container", p.container);
    add("codec", p.codec);
    add("bitrate", QString::number(p.bitRate));
    add("rate", QString::number(p.sampleRate));
    add("channels", QString::number(p.channels));
    add("file", p.recordFile);
    // Without a mount the port and address are dropped, so reading the text back gives the default
    // port.
    if (p.isNet()) {
        add("net_port", QString::number(p.netPort));
        add("net_mount", p.netMount);
        add("net_address", p.netAddress);
    }
    add("input", p.input);
    return text;
}

std::optional<EncoderProfile> readProfile(const QString& path, QString* why) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return refuse(why, QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString());
    return parseProfile(QString::fromUtf8(f.readAll()), why);
}

bool writeProfile(const QString& path, const EncoderProfile& profile) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    const QByteArray bytes = formatProfile(profile).toUtf8();
    // A write or flush that cannot reach the disk leaves the old profile.
    if (f.write(bytes) != bytes.size() || !f.flush()) {
        f.cancelWriting();
        return false;
    }
    // Until this succeeds, the file at path keeps its old content.
    return f.commit();
}

}  // namespace snv
