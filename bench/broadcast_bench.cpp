// The stream's way back after its encoder is killed or hangs, on the real
// encoder: ffmpeg on a generated tone and a private icecast2 on a free
// loopback port, at the ISDN preset's rate. ffmpeg is killed (SIGKILL) or
// stopped (SIGSTOP: it lives but hands on nothing, and the encoder counts
// it ended after the broadcaster's silence limit); the moment the encoder
// tells its end a new one is started on the same port, as the
// broadcaster's restart does; a new listener every half second, the time
// runs from the signal to the first sound one of them hears (for a hang,
// sound that still flows a second and a half after the listener came: the
// server hands a new listener what it holds of a stopped stream at once).
// Waits on real time: about 3 s a run for a kill on a quiet machine, the
// silence limit and about as much again for a hang.

#include <benchmark/benchmark.h>
#include <signal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "platform/encoder_ffmpeg.h"
#include "platform/encoder_profile.h"
#include "station/broadcast/enc_rep.h"

namespace {

using namespace snv;

bool pump(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        QThread::usleep(500);
    }
    return done();
}

int freePort() {
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 20000 + static_cast<int>(QRandomGenerator::global()->bounded(12000));
        QTcpServer s;
        if (s.listen(QHostAddress(QStringLiteral("127.0.0.1")), static_cast<quint16>(port))) return port;
    }
    return 0;
}

// A listener that asks for the mount and counts the stream's bytes after the answer's header.
class Probe {
public:
    explicit Probe(int port) {
        socket_.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(port));
        if (socket_.waitForConnected(3000)) socket_.write("GET /live HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    }
    explicit Probe(int port, bool flowing) : Probe(port) {
        flowing_ = flowing;
        since_.start();
    }
    bool heard() {
        data_ += socket_.readAll();
        const qsizetype end = data_.indexOf("\r\n\r\n");
        const qsizetype audio = end < 0 ? 0 : data_.size() - end - 4;
        if (!flowing_) return audio > 0;
        if (mark_ < 0 && since_.elapsed() >= 1500) mark_ = audio;
        return mark_ >= 0 && audio > mark_;
    }

private:
    QTcpSocket socket_;
    QByteArray data_;
    bool flowing_ = false;
    QElapsedTimer since_;
    qsizetype mark_ = -1;
};

void heardAgainAfter(benchmark::State& state, int signal) {
    benchApplication();
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    const int port = freePort();
    QTemporaryDir dir;
    if (ffmpeg.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("icecast2")).isEmpty() || port == 0 ||
        !dir.isValid()) {
        state.SkipWithError("ffmpeg, icecast2 or a free loopback port is missing");
        return;
    }
    qputenv("SNV_LINK_PORT", QByteArray::number(port));
    EncoderProfile p;
    p.description = QStringLiteral("restart benchmark");
    p.container = QStringLiteral("mp3");
    p.codec = QStringLiteral("libmp3lame");
    p.bitRate = 64000;
    p.sampleRate = 44100;
    p.channels = 2;
    p.netPort = port;
    p.netMount = QStringLiteral("/live");
    p.netAddress = QStringLiteral("127.0.0.1");
    const QString profile = dir.filePath(QStringLiteral("net.asd"));
    writeProfile(profile, p);
    const QString capture = QStringLiteral("lavfi:sine=frequency=440:sample_rate=44100");

    std::unique_ptr<FfmpegEncoder> encoder;
    bool ended = false;
    const auto start = [&] {
        encoder = std::make_unique<FfmpegEncoder>(ffmpeg, capture);
        encoder->setEndedHandler([&](const QString&) { ended = true; });
        encoder->setStartLimit(station::EncRep::kUnattendedStartLimitMs);
        encoder->setSilenceLimit(station::EncRep::kSilenceLimitMs);
        encoder->LoadASD(profile);
        encoder->Start();
    };
    try {
        start();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    for (auto _ : state) {
        ended = false;
        const long long pid = encoder->ffmpegProcessId();
        QElapsedTimer outage;
        outage.start();
        ::kill(static_cast<pid_t>(pid), signal);
        std::vector<std::unique_ptr<Probe>> probes;
        bool restarted = false;
        const bool back = pump(
            [&] {
                if (ended && !restarted) {
                    restarted = true;
                    try {
                        start();
                    } catch (const std::exception&) {
                        return true;  // said below: the encoder is not started
                    }
                }
                if (outage.elapsed() >= 500LL * static_cast<long long>(probes.size()))
                    probes.push_back(std::make_unique<Probe>(port, signal == SIGSTOP));
                for (const auto& probe : probes)
                    if (probe->heard()) return true;
                return false;
            },
            60000);
        state.SetIterationTime(static_cast<double>(outage.elapsed()) / 1000.0);
        if (!back || !encoder->IsStarted()) {
            state.SkipWithError("no sound within 60 s of the signal");
            break;
        }
    }
    encoder.reset();
    qunsetenv("SNV_LINK_PORT");
}

void BM_KilledEncoderHeardAgain(benchmark::State& state) { heardAgainAfter(state, SIGKILL); }
void BM_HungEncoderHeardAgain(benchmark::State& state) { heardAgainAfter(state, SIGSTOP); }

}  // namespace

BENCHMARK(BM_KilledEncoderHeardAgain)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HungEncoderHeardAgain)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
