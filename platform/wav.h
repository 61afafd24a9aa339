#pragma once
// PCM WAV files: writing a sine tone (test items and the demonstration
// library) and reading the length of a file from its header.

#include <QString>

namespace snv {

// Writes a 16-bit PCM WAV file holding a sine tone. Returns false when the
// file cannot be written.
bool writeToneWav(const QString& path, double seconds, double frequencyHz = 440.0, int sampleRate = 44100,
                  int channels = 1, double amplitude = 0.5);

// The play length in seconds of a PCM WAV file; a negative value when the
// file cannot be read or is not a WAV file.
double wavLengthSeconds(const QString& path);

}  // namespace snv
