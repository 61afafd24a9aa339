#pragma once
// The bytes of a text file as the program writes it: each line ends in CR LF.

#include <QByteArray>
#include <initializer_list>

namespace snv {

inline QByteArray crlf(std::initializer_list<const char*> lines) {
    QByteArray b;
    for (const char* l : lines) b += QByteArray(l) + "\r\n";
    return b;
}

}  // namespace snv
