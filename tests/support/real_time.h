#pragma once
// Helpers for the tests that run real players and the real encoder: they
// wait on real time (decoding and encoding run in real time), always
// bounded, polling the Qt event loop; servers listen on free loopback ports only.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <functional>

#include "platform/media.h"
#include "platform/media_mpv.h"

namespace snv::testing {

// The generated sound source the real-encoder tests record.
inline QByteArray toneCapture() { return QByteArrayLiteral("lavfi:sine=frequency=440:sample_rate=44100"); }

// A process gone, or ended and waiting to be collected.
inline bool processGone(long long pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return true;
    const QByteArray stat = f.readAll();
    const qsizetype close = stat.lastIndexOf(')');
    return close < 0 || stat.mid(close + 2, 1) == "Z";
}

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

// A port on 127.0.0.1 that nothing listens on right now. It is taken below
// the system's range for outgoing connections, so the many short client
// connections of tests running beside this one (listeners, status polls)
// cannot hold it when the test's server binds it a moment later.
inline int freeLoopbackPort() {
    int low = 32768;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const int first =
            QString::fromLatin1(range.readAll()).split(QRegularExpression(QStringLiteral("\\s+"))).value(0).toInt();
        if (first > 12000) low = first;
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 10000 + static_cast<int>(QRandomGenerator::global()->bounded(low - 10000));
        QTcpServer s;
        if (s.listen(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port))) return port;
    }
    return 0;
}

// The length in seconds the media layer reads from a file; -1 when it cannot open it.
inline double mediaDuration(const QString& file) {
    MpvMediaPlayer player(nullptr, QStringLiteral("null"));
    player.Open(file);
    if (!waitReal([&] { return player.ReadyState() == media::kReadyComplete; }, 10000)) return -1;
    return player.Duration();
}

}  // namespace snv::testing
