#pragma once
// Items that are slow to come, for the tests of the real players: a tone fed
// to the player through a named pipe (a file on a path that stalls) or by an
// HTTP server on a free loopback port (a stream), holding at a point the test
// names until the test lets it go. The test waits for the hold by state
// (holding()), never for a time, and then looks at the player before it
// calls release().
//
// The tone is a WAV of the given length whose header gives no length (as a
// live stream's), fed as fast as the reader takes it. A feed ends when its
// tone is sent, when the reader goes, or when the object is destroyed.

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <numbers>
#include <thread>

#include "tests/support/real_time.h"

namespace snv::testing {

// The bytes of a mono 16-bit 44.1 kHz tone, after a WAV header that gives no length.
inline QByteArray liveToneWav(double seconds, double frequencyHz = 440.0) {
    constexpr int kRate = 44100;
    QByteArray b;
    const auto put16 = [&b](quint16 v) {
        char c[2];
        qToLittleEndian(v, c);
        b.append(c, 2);
    };
    const auto put32 = [&b](quint32 v) {
        char c[4];
        qToLittleEndian(v, c);
        b.append(c, 4);
    };
    b.append("RIFF", 4);
    put32(0xFFFFFFFFu);
    b.append("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(kRate);
    put32(kRate * 2);
    put16(2);
    put16(16);
    b.append("data", 4);
    put32(0xFFFFFFFFu);
    const auto frames = static_cast<long long>(seconds * kRate);
    for (long long i = 0; i < frames; ++i)
        put16(static_cast<quint16>(
            static_cast<qint16>(std::lround(12000.0 * std::sin(2.0 * std::numbers::pi * frequencyHz * i / kRate)))));
    return b;
}

// One feed of `data` that holds after `holdAt` bytes until released.
class HeldFeed {
public:
    HeldFeed(QByteArray data, qsizetype holdAt) : data_(std::move(data)), holdAt_(holdAt) {}
    virtual ~HeldFeed() { stop(); }
    HeldFeed(const HeldFeed&) = delete;
    HeldFeed& operator=(const HeldFeed&) = delete;

    // The feed has reached its hold and waits there.
    bool holding() const { return holding_.load(); }
    // The bytes the reader has been given so far.
    qsizetype sent() const { return sent_.load(); }
    void release() {
        const std::lock_guard lock(m_);
        released_ = true;
        cv_.notify_all();
    }

protected:
    // Writes the data to fd, holding at its point; false when the reader went or the feed stops.
    bool feed(int fd, bool socket, const QByteArray& before = {}) {
        socket_ = socket;
        if (holdAt_ == 0 && !waitRelease()) return false;
        if (!before.isEmpty() && !writeAll(fd, before.constData(), before.size())) return false;
        qsizetype at = 0;
        while (at < data_.size()) {
            if (at > 0 && at == holdAt_ && !waitRelease()) return false;
            const qsizetype end = at < holdAt_ ? holdAt_ : data_.size();
            const qsizetype n = std::min<qsizetype>(end - at, 4096);
            if (!writeAll(fd, data_.constData() + at, n)) return false;
            at += n;
            sent_ = at;
        }
        return true;
    }
    void stop() {
        {
            const std::lock_guard lock(m_);
            stopping_ = true;
            cv_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }
    bool stopping() {
        const std::lock_guard lock(m_);
        return stopping_;
    }
    // A write to a pipe whose reader went fails in this thread instead of ending the program.
    static void ignorePipeSignal() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
    }

    std::thread thread_;

private:
    bool waitRelease() {
        std::unique_lock lock(m_);
        holding_ = true;
        cv_.wait(lock, [this] { return released_ || stopping_; });
        holding_ = false;
        return !stopping_;
    }
    // Writes all of it, looking now and then whether the feed stops.
    bool writeAll(int fd, const char* p, qsizetype n) {
        while (n > 0) {
            pollfd pfd{fd, POLLOUT, 0};
            const int ready = ::poll(&pfd, 1, 100);
            if (stopping()) return false;
            if (ready <= 0) continue;
            if (pfd.revents & (POLLERR | POLLHUP)) return false;
            const ssize_t done = socket_ ? ::send(fd, p, static_cast<size_t>(n), MSG_NOSIGNAL)
                                         : ::write(fd, p, static_cast<size_t>(n));
            if (done < 0) {
                if (errno == EAGAIN || errno == EINTR) continue;
                return false;
            }
            p += done;
            n -= done;
        }
        return true;
    }

    const QByteArray data_;
    const qsizetype holdAt_;
    bool socket_ = false;
    std::atomic<bool> holding_{false};
    std::atomic<qsizetype> sent_{0};
    std::mutex m_;
    std::condition_variable cv_;
    bool released_ = false;
    bool stopping_ = false;
};

// A named pipe at `path` that gives the data to the first reader that opens it.
class HeldPipe : public HeldFeed {
public:
    HeldPipe(const QString& path, QByteArray data, qsizetype holdAt) : HeldFeed(std::move(data), holdAt) {
        made_ = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (!made_) return;
        thread_ = std::thread([this, p = QFile::encodeName(path)] {
            ignorePipeSignal();
            // The pipe opens for writing once the reader has opened it.
            int fd = -1;
            while (fd < 0 && !stopping()) {
                fd = ::open(p.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (fd < 0) return;
            feed(fd, false);
            ::close(fd);
        });
    }
    ~HeldPipe() override { stop(); }
    bool made() const { return made_; }

private:
    bool made_ = false;
};

// An HTTP server on a free loopback port that answers every request for any
// path with the data (no Content-Length, as a live stream), holding each
// answer at the point given; holdAt 0 holds before the reply's first byte.
class HeldStreamServer : public HeldFeed {
public:
    HeldStreamServer(QByteArray data, qsizetype holdAt) : HeldFeed(std::move(data), holdAt) {
        for (int attempt = 0; attempt < 5 && fd_ < 0; ++attempt) {
            const int port = freeLoopbackPort();
            if (port == 0) break;
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(port));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 4) == 0) {
                fd_ = fd;
                port_ = port;
            } else {
                ::close(fd);  // taken since it was picked: another one
            }
        }
        if (fd_ < 0) return;
        thread_ = std::thread([this] {
            ignorePipeSignal();
            serve();
        });
    }
    ~HeldStreamServer() override {
        stop();
        if (fd_ >= 0) ::close(fd_);
    }
    bool listening() const { return fd_ >= 0; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/live").arg(port_); }
    // Requests answered or being answered.
    int requests() const { return requests_.load(); }

private:
    void serve() {
        while (!stopping()) {
            pollfd pfd{fd_, POLLIN, 0};
            if (::poll(&pfd, 1, 100) <= 0) continue;
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            ++requests_;
            QByteArray request;
            char buf[1024];
            while (!request.contains("\r\n\r\n") && !stopping()) {
                pollfd cp{c, POLLIN, 0};
                if (::poll(&cp, 1, 100) <= 0) continue;
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, n);
            }
            if (request.contains("\r\n\r\n"))
                feed(c, true, QByteArrayLiteral("HTTP/1.0 200 OK\r\nContent-Type: audio/x-wav\r\n\r\n"));
            ::close(c);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<int> requests_{0};
};

}  // namespace snv::testing
