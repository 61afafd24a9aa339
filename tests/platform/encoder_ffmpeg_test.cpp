// The real encoder: the ffmpeg program on a generated tone and a private
// icecast2 server on a free loopback port. Each recording lasts about a
// second of real time; every wait is bounded.
#include <signal.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "platform/encoder.h"
#include "platform/encoder_ffmpeg.h"
#include "platform/encoder_profile.h"
#include "platform/errors.h"
#include "tests/support/env_guard.h"
#include "tests/support/patient_encoder.h"
#include "tests/support/real_time.h"
#include "tests/support/stream_profile.h"

namespace snv {
namespace {

using testing::freeLoopbackPort;
using testing::mediaDuration;
using testing::runFor;
using testing::waitReal;

// The backstop of a wait for a state (bytes recorded, a listener counted, a
// recording ended): only an encoder that never gets there reaches it, so a
// loaded machine never fails by it.
constexpr int kStateMs = 120000;

class FfmpegEncoderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString profile(const char* name, const EncoderProfile& p) {
        const QString path = dir.filePath(name);
        EXPECT_TRUE(writeProfile(path, p));
        return path;
    }
    EncoderProfile fileProfile(int bitRate = 128000) {
        EncoderProfile p;
        p.description = "test recording";
        p.container = "asf";
        p.codec = "wmav2";
        p.bitRate = bitRate;
        p.sampleRate = 44100;
        p.channels = 2;
        p.recordFile = dir.filePath("rec.asf");
        return p;
    }
    // The program's encoder; none of these tests is about its start limit.
    std::unique_ptr<Encoder> create() { return testing::patient(CreateEncoder()); }
    // A net profile's encoder started on a free loopback port, which is also
    // the link port (so the server listens on that port alone).
    std::unique_ptr<Encoder> startStream(int* port) {
        *port = freeLoopbackPort();
        EnvGuard link("SNV_LINK_PORT", QByteArray::number(*port));
        auto enc = create();
        enc->LoadASD(profile("net.asd", testing::LoopbackStreamProfile(*port)));
        enc->Start();
        return enc;
    }

    QTemporaryDir dir;
    EnvGuard capture{"SNV_CAPTURE", testing::toneCapture()};
};

QByteArray commandLine(long long pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(FfmpegEncoderTest, RecordingGrowsAndStopLeavesACompleteFile) {
    auto enc = create();
    enc->LoadASD(profile("rec.asd", fileProfile()));
    QElapsedTimer sinceStart;
    sinceStart.start();
    enc->Start();
    EXPECT_TRUE(enc->IsStarted());
    EXPECT_TRUE(enc->IsRecording());
    EXPECT_FALSE(enc->IsNetEnabled());
    EXPECT_EQ(enc->RecordFileName(), dir.filePath("rec.asf"));
    const long long early = enc->RecordSize();
    // A second of sound at 128 kbit/s, however long the machine takes to encode it.
    ASSERT_TRUE(waitReal([&] { return enc->RecordSize() > early + 16000; }, testing::kPatientStartMs))
        << "the recording stayed at " << enc->RecordSize() << " bytes";
    EXPECT_GT(enc->RecordDuration(), 0.5);
    enc->Stop();
    const double wallSeconds = sinceStart.elapsed() / 1000.0;
    EXPECT_FALSE(enc->IsStarted());
    EXPECT_FALSE(enc->IsRecording());
    const double seconds = mediaDuration(dir.filePath("rec.asf"));
    EXPECT_GT(seconds, 0.7);
    // The tone comes in real time: no more sound than time passed.
    EXPECT_LT(seconds, wallSeconds + 0.5);
}

TEST_F(FfmpegEncoderTest, SizeLimitEndsTheRecordingWithACompleteFile) {
    SkipLog log;
    auto enc = create();
    enc->LoadASD(profile("rec.asd", fileProfile()));
    enc->Start();
    ASSERT_TRUE(waitReal([&] { return enc->RecordSize() > 4000; }, kStateMs));
    const long long limit = enc->RecordSize() + 8000;  // about half a second more
    enc->setRecordMaxSize(limit);
    EXPECT_EQ(enc->RecordMaxSize(), limit);
    ASSERT_TRUE(waitReal([&] { return !enc->IsRecording(); }, kStateMs));
    EXPECT_FALSE(enc->IsStarted());
    const long long ended = QFileInfo(dir.filePath("rec.asf")).size();
    runFor(500);
    EXPECT_EQ(QFileInfo(dir.filePath("rec.asf")).size(), ended);
    EXPECT_LT(ended, limit + 16000);
    EXPECT_TRUE(log.entries().join("\n").contains("size limit")) << log.entries().join("\n").toStdString();
    const double seconds = mediaDuration(dir.filePath("rec.asf"));
    EXPECT_GT(seconds, 0.2);
    EXPECT_LT(seconds, 3.0);
}

TEST_F(FfmpegEncoderTest, WithoutFfmpegOnThePathNoEncoderIsMade) {
    QTemporaryDir empty;
    EnvGuard path("PATH", empty.path().toUtf8());
    try {
        create();
        FAIL() << "an encoder was made";
    } catch (const EncoderError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("ffmpeg"));
    }
}

// Why a start failed, as the encoder's refusal says it ("" when it started).
QString startFailure(Encoder& enc) {
    try {
        enc.Start();
    } catch (const EncoderError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

TEST_F(FfmpegEncoderTest, MissingCaptureSourceDoesNotStartAndGivesFfmpegsReason) {
    EncoderProfile p = fileProfile();
    p.input = "alsa:snv_no_such_device";
    auto enc = create();
    enc->LoadASD(profile("rec.asd", p));
    const QString why = startFailure(*enc);
    EXPECT_TRUE(why.startsWith("ffmpeg did not start: ")) << why.toStdString();
    EXPECT_GT(why.size(), QString("ffmpeg did not start: ").size());
    EXPECT_FALSE(enc->IsStarted());
    EXPECT_FALSE(enc->IsRecording());
}

TEST_F(FfmpegEncoderTest, AnOlderRecordingFileDoesNotMakeAFailedStartCount) {
    QFile old(dir.filePath("rec.asf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(20000, 'x'));
    old.close();
    EncoderProfile p = fileProfile();
    p.input = "alsa:snv_no_such_device";
    auto enc = create();
    enc->LoadASD(profile("rec.asd", p));
    EXPECT_THROW(enc->Start(), EncoderError);
    EXPECT_FALSE(enc->IsStarted());
    EXPECT_FALSE(enc->IsRecording());
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray(20000, 'x'));
}

TEST_F(FfmpegEncoderTest, MissingOrGarbledProfileFailsLoad) {
    auto enc = create();
    EXPECT_THROW(enc->LoadASD(dir.filePath("none.asd")), EncoderError);
    QFile f(dir.filePath("bad.asd"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("container=asf\nthis is not a profile\n");
    f.close();
    EXPECT_THROW(enc->LoadASD(dir.filePath("bad.asd")), EncoderError);
    EXPECT_THROW(enc->Start(), EncoderError);  // nothing loaded
}

TEST_F(FfmpegEncoderTest, NetProfileServesTheStreamOnALoopbackPortAndCountsListeners) {
    SkipLog log;
    int port = 0;
    auto enc = startStream(&port);
    ASSERT_GT(port, 0);
    auto* real = dynamic_cast<FfmpegEncoder*>(enc.get());
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(enc->IsStarted());
    EXPECT_FALSE(enc->IsRecording());
    ASSERT_TRUE(waitReal([&] { return enc->IsNetEnabled(); }, kStateMs));
    EXPECT_EQ(enc->numclients(), 0);
    EXPECT_EQ(enc->IPPort(), port);

    // The source password is in the server's configuration only.
    QFile config(real->serverConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression("<source-password>([^<]+)</source-password>").match(QString::fromUtf8(config.readAll()));
    ASSERT_TRUE(m.hasMatch());
    const QByteArray password = m.captured(1).toUtf8();
    EXPECT_GE(password.size(), 16);
    EXPECT_EQ(QFileInfo(real->serverConfigPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    const long long ffmpegPid = real->ffmpegProcessId(), serverPid = real->serverProcessId();
    ASSERT_GT(ffmpegPid, 0);
    ASSERT_GT(serverPid, 0);
    EXPECT_FALSE(commandLine(ffmpegPid).isEmpty());
    EXPECT_FALSE(commandLine(ffmpegPid).contains(password));
    EXPECT_FALSE(commandLine(serverPid).contains(password));
    EXPECT_FALSE(real->arguments().join(' ').contains(QString::fromUtf8(password)));

    // A listener on the bare link counts; leaving, it is counted off.
    QTcpSocket listener;
    listener.connectToHost("127.0.0.1", static_cast<quint16>(port));
    ASSERT_TRUE(listener.waitForConnected(kStateMs));
    listener.write("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray heard;
    ASSERT_TRUE(waitReal(
        [&] {
            heard += listener.readAll();
            return enc->numclients() == 1;
        },
        kStateMs));
    EXPECT_TRUE(waitReal(
        [&] {
            heard += listener.readAll();
            return heard.size() > 4000;
        },
        kStateMs));
    EXPECT_TRUE(heard.startsWith("HTTP/1.0 200") || heard.startsWith("HTTP/1.1 200")) << heard.left(40).toStdString();
    listener.abort();
    EXPECT_TRUE(waitReal([&] { return enc->numclients() == 0; }, kStateMs));

    enc->Stop();
    EXPECT_FALSE(enc->IsStarted());
    EXPECT_FALSE(enc->IsNetEnabled());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(serverPid)));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1").arg(ffmpegPid)));
    EXPECT_FALSE(QFileInfo::exists(config.fileName()));
    QTcpSocket after;
    after.connectToHost("127.0.0.1", static_cast<quint16>(port));
    EXPECT_FALSE(after.waitForConnected(500));
    for (const QString& line : log.entries()) EXPECT_FALSE(line.contains(QString::fromUtf8(password)));
}

TEST_F(FfmpegEncoderTest, ReadingTheStreamStatusNeverWaitsOnTheServer) {
    SkipLog log;
    int port = 0;
    auto enc = startStream(&port);
    ASSERT_GT(port, 0);
    auto* real = dynamic_cast<FfmpegEncoder*>(enc.get());
    ASSERT_NE(real, nullptr);
    ASSERT_TRUE(enc->IsNetEnabled());
    // The server stops answering (held, not ended): reads still return at once,
    // and after the poll's limit the mount counts as gone, said once in the log.
    const pid_t server = static_cast<pid_t>(real->serverProcessId());
    ASSERT_GT(server, 0);
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    QElapsedTimer t;
    t.start();
    int reads = 0;
    const bool gone = waitReal(
        [&] {
            ++reads;
            return !enc->IsNetEnabled();
        },
        8000);
    ::kill(server, SIGCONT);
    EXPECT_TRUE(gone);
    EXPECT_LT(t.elapsed() / reads, 100);
    EXPECT_EQ(log.entries().filter("gave no status").size(), 1);
    enc->Stop();
}

// The server's reason carries no time stamp, so a start tried again on the
// same taken port fails with the same words each time.
TEST_F(FfmpegEncoderTest, NetProfileOnATakenPortDoesNotStartAndSaysWhyInTheSameWordsEachTime) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress("127.0.0.1"), 0));
    EnvGuard link("SNV_LINK_PORT", QByteArray::number(taken.serverPort()));
    auto enc = create();
    enc->LoadASD(profile("net.asd", testing::LoopbackStreamProfile(taken.serverPort())));
    const QString why = startFailure(*enc);
    EXPECT_TRUE(why.contains("icecast2 did not start")) << why.toStdString();
    EXPECT_TRUE(why.contains("Could not create listener socket")) << why.toStdString();
    EXPECT_FALSE(enc->IsStarted());
    EXPECT_FALSE(enc->IsNetEnabled());
    // A second later (the time stamps' unit), the same words.
    testing::runFor(1100);
    EXPECT_EQ(startFailure(*enc), why);
}

}  // namespace
}  // namespace snv
