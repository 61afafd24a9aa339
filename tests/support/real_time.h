#pragma once
// Helpers for the tests that run real players and the real encoder: they
// wait on real time (decoding and encoding run in real time), always
// bounded, polling the Qt event loop; servers listen on free loopback ports only.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QHostAddress>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <deque>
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

// Reserves `port` for this test program: a lock file of its own in a folder
// every test program on the machine shares, held while this program runs
// (the oldest of many go), so that no other test program hands the same
// port out meanwhile. False when another one holds it.
inline bool reserveLoopbackPort(int port) {
    static std::deque<int> held;
    const QString folder = QDir::tempPath() + QStringLiteral("/snv-test-ports");
    QDir().mkpath(folder);
    const int fd = ::open(QFile::encodeName(folder + QLatin1Char('/') + QString::number(port)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return true;  // nothing to reserve with: the port is free all the same
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held.push_back(fd);
    if (held.size() > 64) {
        ::close(held.front());
        held.pop_front();
    }
    return true;
}

// A port on 127.0.0.1 that nothing listens on right now, reserved for this
// test program (reserveLoopbackPort). It is taken outside the system's
// range for outgoing connections (below it where there is room), so the
// many short client connections of the programs beside this one cannot
// hold it when the test's server binds it a moment later.
inline int freeLoopbackPort() {
    int first = 32768, last = 60999;
    QFile range(QStringLiteral("/proc/sys/net/ipv4/ip_local_port_range"));
    if (range.open(QIODevice::ReadOnly)) {
        const QStringList bounds = QString::fromLatin1(range.readAll()).simplified().split(QLatin1Char(' '));
        if (bounds.size() == 2 && bounds[0].toInt() > 0 && bounds[1].toInt() >= bounds[0].toInt()) {
            first = bounds[0].toInt();
            last = bounds[1].toInt();
        }
    }
    constexpr int kLowest = 10000, kRoom = 2000;
    int low = kLowest, high = first;  // [low, high)
    if (high - low < kRoom) {
        low = std::max(kLowest, last + 1);
        high = 65536;
        if (high - low < kRoom) low = kLowest;  // no room outside it
    }
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = low + static_cast<int>(QRandomGenerator::global()->bounded(high - low));
        {
            QTcpServer s;
            if (!s.listen(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port))) continue;
        }
        if (reserveLoopbackPort(port)) return port;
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
