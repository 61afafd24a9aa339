#pragma once
// The bytes of a text file as the program writes it: each line ends in CR LF.
// Reading and writing a file's bytes for the install folder fixtures.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <initializer_list>

namespace snv {

inline QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray b;
    for (const char* l : lines) b += QByteArray(l) + "\r\n";
    return b;
}

// The file's bytes, "<missing>" when it cannot be read.
inline QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the file with the bytes; false when it could not be written.
inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace snv
