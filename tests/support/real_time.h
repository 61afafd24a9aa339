#pragma once
// Helpers for the tests that run real players and the real encoder: they
// wait on real time (decoding and encoding run in real time), always
// bounded, polling the Qt event loop; servers listen on free loopback ports only.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <functional>

#include "platform/media.h"
#include "platform/media_mpv.h"

namespace snv::testing {

// The generated sound source the real-encoder tests record.
inline QByteArray toneCapture() { return QByteArrayLiteral("lavfi:sine=frequency=440:sample_rate=44100"); }

// Polls the event loop until done() holds or limitMs of real time passed.
inline bool waitReal(const std::function<bool()>& done, int limitMs = 10000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        QCoreApplication::processEvents();
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

// Lets real time pass while the event loop runs.
inline void runFor(int ms) {
    waitReal([] { return false; }, ms);
}

// A port on 127.0.0.1 that nothing listens on right now.
inline int freeLoopbackPort() {
    QTcpServer s;
    if (!s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0)) return 0;
    return s.serverPort();
}

// The length in seconds the media layer reads from a file; -1 when it cannot open it.
inline double mediaDuration(const QString& file) {
    MpvMediaPlayer player(nullptr, QStringLiteral("null"));
    player.Open(file);
    if (!waitReal([&] { return player.ReadyState() == media::kReadyComplete; }, 10000)) return -1;
    return player.Duration();
}

}  // namespace snv::testing
