/*
 * Builds a tone file in memory, header first and samples after, and writes it in one go; reads a
 * length back by walking a file's chunks. Both sides rely on the RIFF layout, little-endian with
 * an eight-byte head before each chunk's content.
 */
#include "platform/wav.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace snv {

namespace {

void put16(QByteArray& b, quint16 v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray& b, quint32 v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

}  // namespace

bool writeToneWav(const QString& path, double seconds, double frequencyHz, int sampleRate, int channels,
                  double amplitude) {
    if (seconds < 0 || sampleRate <= 0 || channels <= 0) return false;
    const quint32 frames = static_cast<quint32>(std::llround(seconds * sampleRate));
    const quint16 blockAlign = static_cast<quint16>(channels * 2);
    // One second of mono at 44100 gives 44100 frames of 2 bytes, so 88200 data bytes.
    const quint32 dataBytes = frames * blockAlign;

    QByteArray b;
    b.reserve(static_cast<qsizetype>(44 + dataBytes));
    b.append("RIFF", 4);
    // The RIFF size leaves out its own eight-byte head: 44 header bytes less 8 is 36.
    put32(b, 36 + dataBytes);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    put32(b, 16);  // size of the format chunk
    put16(b, 1);   // PCM
    put16(b, static_cast<quint16>(channels));
    put32(b, static_cast<quint32>(sampleRate));
    put32(b, static_cast<quint32>(sampleRate) * blockAlign);
    put16(b, blockAlign);
    put16(b, 16);  // bits per sample
    b.append("data", 4);
    put32(b, dataBytes);
    // The clamp keeps the peak within what a signed 16-bit sample can hold; 0.5 gives a peak of
    // 16383.5 before rounding.
    const double a = std::clamp(amplitude, 0.0, 1.0) * 32767.0;
    for (quint32 i = 0; i < frames; ++i) {
        const double s = a * std::sin(2.0 * std::numbers::pi * frequencyHz * i / sampleRate);
        const auto v = static_cast<qint16>(std::lround(s));
        // A frame holds one sample per channel, the same tone in each.
        for (int c = 0; c < channels; ++c) put16(b, static_cast<quint16>(v));
    }

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(b) == b.size();
}

double wavLengthSeconds(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = f.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE") return -1;
    quint32 byteRate = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the length.
    while (true) {
        const QByteArray ch = f.read(8);
        if (ch.size() < 8) return -1;
        const quint32 size = qFromLittleEndian<quint32>(ch.constData() + 4);
        if (ch.startsWith("fmt ")) {
            const QByteArray fmt = f.read(size);
            if (fmt.size() < 16) return -1;
            // The byte rate follows the format tag, the channel count and the sample rate, 2 + 2 +
            // 4 bytes in.
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            if (size % 2) f.read(1);
        } else if (ch.startsWith("data")) {
            // The data chunk must come after the format chunk, as the length is its size over the
            // byte rate: 88200 / 88200 is 1 second.
            if (byteRate == 0) return -1;
            return static_cast<double>(size) / byteRate;
        } else if (!f.seek(f.pos() + size + (size % 2))) {
            return -1;
        }
    }
}

}  // namespace snv
