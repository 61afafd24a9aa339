// The broadcaster with the real encoder: ffmpeg on a generated tone and a
// private icecast2, both on free loopback ports (the profile's and the link
// port). The monitor's timer is fired by the test; the encoder and its
// server run in real time, every wait bounded.
#include <signal.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <memory>
#include <vector>

#include "platform/encoder_ffmpeg.h"
#include "platform/encoder_icecast.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "station/broadcast/enc_rep.h"
#include "tests/station/broadcast/broadcast_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::EncRep;
using testing::freeLoopbackPort;
using testing::waitReal;

// A listener on a link: it asks for the bare address and counts what it hears.
class Listener {
public:
    explicit Listener(int port) {
        socket_.connectToHost("127.0.0.1", static_cast<quint16>(port));
        if (socket_.waitForConnected(3000)) socket_.write("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    }
    qsizetype heard() {
        data_ += socket_.readAll();
        return data_.size();
    }
    bool answeredOk() const { return data_.startsWith("HTTP/1.0 200") || data_.startsWith("HTTP/1.1 200"); }
    // Bytes of the stream after the answer's header.
    qsizetype audio() {
        heard();
        const qsizetype end = data_.indexOf("\r\n\r\n");
        return end < 0 ? 0 : data_.size() - end - 4;
    }
    void leave() { socket_.abort(); }

private:
    QTcpSocket socket_;
    QByteArray data_;
};

QByteArray commandLine(long long pid) {
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RealBroadcastTest : public testing::BroadcastTest {
protected:
    void SetUp() override {
        BroadcastTest::SetUp();
        ASSERT_GT(port, 0);
        ASSERT_GT(linkPort, 0);
        ASSERT_NE(port, linkPort);
        // The 28.8K and ISDN profiles as installed, but on the test's port and loopback only.
        for (const char* file : {"c:\\ktrvsnv\\live288.asd", "c:\\ktrvsnv\\liveisdn.asd"}) {
            QString why;
            std::optional<EncoderProfile> p = readProfile(MapPath(file), &why);
            ASSERT_TRUE(p) << why.toStdString();
            p->netPort = port;
            p->netAddress = "127.0.0.1";
            ASSERT_TRUE(writeProfile(MapPath(file), *p));
        }
        loadStationManager("1");
    }
    void tick() { window().Timer1.fire(); }
    long long clients() { return window().encoder() ? window().encoder()->numclients() : -1; }
    FfmpegEncoder* real() { return dynamic_cast<FfmpegEncoder*>(window().encoder()); }
    void startQuietly() {
        ScriptedDialogs none;
        window().Start28_Click();
        none.verifyDone();
        ASSERT_EQ(st().Enc_On, 1);
    }
    // A listener on the link is answered and hears sound within 3 s (the
    // encoder's output comes in pipe-sized pieces of about a second).
    bool heard(int onPort) {
        Listener probe(onPort);
        const bool ok = waitReal([&] { return probe.audio() > 0; }, 3000) && probe.answeredOk();
        probe.leave();
        return ok;
    }

    const int port = freeLoopbackPort();
    const int linkPort = freeLoopbackPort();
    EnvGuard link{"SNV_LINK_PORT", QByteArray::number(linkPort)};
    EnvGuard capture{"SNV_CAPTURE", testing::toneCapture()};
    station::EncRepLinkHooksGuard loopback{{{}, {}, {}, {}, [] { return QStringLiteral("127.0.0.1"); }}};
};

TEST_F(RealBroadcastTest, BothLinksPlayCountAndTheLastLeavingKeepsTheStream) {
    SkipLog log;
    startQuietly();
    tick();
    EncRep& w = window();
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_EQ(w.Label3.Caption(), QString("http://127.0.0.1:%1").arg(port));
    EXPECT_EQ(w.Label4.Caption(), QString("http://127.0.0.1:%1").arg(linkPort));
    EXPECT_EQ(st().Enc_Ref, QString("<Ref href = \"http://127.0.0.1:%1\"/>").arg(linkPort));

    // The source password is in the server's configuration only.
    ASSERT_NE(real(), nullptr);
    QFile config(real()->serverConfigPath());
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QString password = QRegularExpression("<source-password>([^<]+)</source-password>")
                                 .match(QString::fromUtf8(config.readAll()))
                                 .captured(1);
    ASSERT_GE(password.size(), 16);
    EXPECT_FALSE(commandLine(real()->ffmpegProcessId()).contains(password.toUtf8()));
    EXPECT_FALSE(commandLine(real()->serverProcessId()).contains(password.toUtf8()));

    Listener local(port), internet(linkPort);
    ASSERT_TRUE(waitReal([&] { return local.heard() > 2000 && internet.heard() > 2000 && clients() == 2; }, 8000))
        << local.heard() << " " << internet.heard() << " " << clients();
    EXPECT_TRUE(local.answeredOk());
    EXPECT_TRUE(internet.answeredOk());
    tick();
    EXPECT_EQ(w.Listeners.Caption(), "2");
    EXPECT_EQ(manager().Listeners.Caption(), "2");
    EXPECT_EQ(w.Caption(), "( 2 ) Orbalink Broadcaster On The Air!");

    const Encoder* encoder = w.encoder();
    local.leave();
    internet.leave();
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, 8000));
    tick();
    EXPECT_FALSE(w.CHist.Text().contains("Stopped: "));
    EXPECT_EQ(w.encoder(), encoder);
    EXPECT_EQ(w.Caption(), "( 0 ) Orbalink Broadcaster On The Air!");
    EXPECT_TRUE(heard(linkPort));
    w.StopB_Click();
    for (const QString& line : log.entries()) EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

// ffmpeg killed: the broadcaster sees it end and starts the stream again at
// once, with no tick of its monitor (never fired here) and no pause: the new
// encoder is made within a bound a loaded machine keeps and well below the
// first pause (10 s), and a listener probing every half second hears sound
// again. How soon the sound is back on a quiet machine (under 3 s) is the
// figure of the restart benchmark (bench/broadcast_bench.cpp); here it is
// bounded by the longest start a restart waits for. (ISDN: at 28.8K the
// server alone holds a new listener about 1.5 s before its first sound.)
TEST_F(RealBroadcastTest, AKilledEncoderIsStartedAgainAtOnceAndHeardWithoutATick) {
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "Do You want to Autostart");
        window().StartISDN_Click();
        boxes.verifyDone();
    }
    ASSERT_EQ(st().Enc_On, 1);
    tick();
    ASSERT_EQ(window().Label2.Caption(), "On The Air");
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->ffmpegProcessId();
    ASSERT_GT(pid, 0);
    // The program's own encoder, noting when the broadcaster asks for it.
    QElapsedTimer outage;
    long long madeAfterMs = -1;
    const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
    ScopedEncoderHooks noted{{[&]() -> std::unique_ptr<Encoder> {
        if (madeAfterMs < 0) madeAfterMs = outage.elapsed();
        return std::make_unique<FfmpegEncoder>(ffmpeg, captureSetting());
    }}};
    ScriptedDialogs none;
    outage.start();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // A new probe every half second, each listening until one hears sound.
    std::vector<std::unique_ptr<Listener>> probes;
    const auto heardAgain = [&] {
        if (outage.elapsed() >= 500LL * static_cast<long long>(probes.size()))
            probes.push_back(std::make_unique<Listener>(linkPort));
        for (const auto& p : probes)
            if (p->audio() > 0 && p->answeredOk()) return true;
        return false;
    };
    const bool back = waitReal(heardAgain, EncRep::kUnattendedStartLimitMs + 15000);
    EXPECT_TRUE(back) << "no sound " << outage.elapsed() << " ms after the kill";
    EXPECT_GE(madeAfterMs, 0);
    EXPECT_LT(madeAfterMs, 6000) << "the restart began " << madeAfterMs << " ms after the kill";
    none.verifyDone();
    EXPECT_TRUE(window().CHist.Text().contains("Stopped: "));
    EXPECT_FALSE(window().restartTimer.Enabled());
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(window().Label2.Caption(), "On The Air");
    ASSERT_NE(real(), nullptr);
    EXPECT_NE(real()->ffmpegProcessId(), pid);
    window().StopB_Click();
}

// On a busy machine a working encoder may give its first output long after
// it starts. A stand-in for ffmpeg that waits 8 s (its process alive all the
// while) before it runs the real one: the restart after a kill keeps it, and
// the stream is on the air again without a pause, no box, no failure logged.
TEST_F(RealBroadcastTest, ASlowlyStartingEncoderIsKeptByTheRestartWithoutAPause) {
    startQuietly();
    tick();
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->ffmpegProcessId();
    ASSERT_GT(pid, 0);
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString slow = bin.filePath("ffmpeg");
    {
        QFile script(slow);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nsleep 8\nexec '" + QStandardPaths::findExecutable("ffmpeg").toUtf8() + "' \"$@\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(slow, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ScopedEncoderHooks slowStart{
        {[&]() -> std::unique_ptr<Encoder> { return std::make_unique<FfmpegEncoder>(slow, captureSetting()); }}};
    SkipLog log;
    ScriptedDialogs none;
    EncRep& w = window();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The new encoder runs, or a pause is taken.
    const auto settled = [&] {
        const long long now = real() ? real()->ffmpegProcessId() : 0;
        return (now > 0 && now != pid) || w.restartTimer.Enabled();
    };
    ASSERT_TRUE(waitReal(settled, EncRep::kUnattendedStartLimitMs + 15000));
    none.verifyDone();
    EXPECT_FALSE(w.restartTimer.Enabled()) << log.entries().join('\n').toStdString();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_TRUE(log.entries().filter("did not start").isEmpty()) << log.entries().join('\n').toStdString();
    Listener probe(linkPort);
    EXPECT_TRUE(waitReal([&] { return probe.audio() > 0; }, 15000))
        << probe.heard() << " " << log.entries().join('\n').toStdString();
    probe.leave();
    w.StopB_Click();
}

// The stream's server killed and its port taken by another program: the
// start at once fails, the tries go on after their pauses (fired here
// rather than waited for) and the stream is on the air again at the first
// try after the port is free; no box, the reason logged once.
TEST_F(RealBroadcastTest, AKilledServerWhosePortIsHeldComesBackWhenThePortIsFree) {
    startQuietly();
    tick();
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->serverProcessId();
    ASSERT_GT(pid, 0);
    SkipLog log;
    ScriptedDialogs none;
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // Another program takes the port the moment it is free, before the
    // broadcaster hears of the kill (no event runs here).
    auto holder = std::make_unique<QTcpServer>();
    QElapsedTimer t;
    t.start();
    while (!holder->listen(QHostAddress("127.0.0.1"), static_cast<quint16>(port)) && t.elapsed() < 3000)
        QThread::msleep(5);
    ASSERT_TRUE(holder->isListening());
    EncRep& w = window();
    ASSERT_TRUE(waitReal([&] { return w.restartTimer.Enabled(); }, 8000));
    EXPECT_EQ(w.restartTimer.Interval(), 10000);
    EXPECT_EQ(st().Enc_On, 0);
    // A try fails as soon as the server says it cannot take the port (it
    // would run on the link port alone): the window is not held for long.
    QElapsedTimer attempt;
    attempt.start();
    w.restartTimer.fire();
    EXPECT_LT(attempt.elapsed(), 3000);
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(w.restartTimer.Interval(), 20000);
    EXPECT_EQ(log.entries().filter("Could not create listener socket").size(), 1)
        << log.entries().join('\n').toStdString();
    holder.reset();  // the port is free
    w.restartTimer.fire();
    none.verifyDone();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_FALSE(w.restartTimer.Enabled());
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_TRUE(heard(port));
    EXPECT_EQ(log.entries().filter("on the air again after 3 tries").size(), 1)
        << log.entries().join('\n').toStdString();
    w.StopB_Click();
}

// Listeners come and go around the monitor's tick: one leaves and another
// connects at once, one connects at the very moment of a tick that reads
// no listeners; each hears the stream, which never leaves the air.
TEST_F(RealBroadcastTest, ListenersComingAndGoingAroundTheTickAreAlwaysHeard) {
    startQuietly();
    tick();
    const Encoder* encoder = window().encoder();
    {
        Listener first(port);
        ASSERT_TRUE(waitReal([&] { return first.heard() > 1000 && clients() == 1; }, 8000));
        tick();
        first.leave();
        Listener second(port);  // at once
        ASSERT_TRUE(waitReal([&] { return second.heard() > 1000; }, 3000));
        tick();
        EXPECT_TRUE(waitReal([&] { return second.heard() > 4000; }, 3000));
        second.leave();
    }
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, 8000));
    {
        Listener atTheTick(port);
        tick();  // the count it reads is 0
        EXPECT_TRUE(waitReal([&] { return atTheTick.heard() > 1000; }, 3000));
        atTheTick.leave();
    }
    // After the last listener left: a probe every second finds the stream.
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, 8000));
    QElapsedTimer since;
    since.start();
    int down = 0;
    for (int i = 0; i < 3; ++i) {
        tick();
        if (!heard(port)) ++down;
        waitReal([&] { return since.elapsed() >= 1000 * (i + 1); }, 1000);
    }
    EXPECT_EQ(down, 0);
    EXPECT_EQ(window().encoder(), encoder);
    EXPECT_FALSE(window().CHist.Text().contains("Stopped: "));
    window().StopB_Click();
}

TEST_F(RealBroadcastTest, AnotherServerOnThePortGivesOneMessageAndNoFurtherStart) {
    const QString icecast = QStandardPaths::findExecutable("icecast2");
    ASSERT_FALSE(icecast.isEmpty());
    IcecastServer other(icecast);  // its own passwords
    other.start(port, "127.0.0.1", "/live");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Encoder was not started!");
        window().Start28_Click();
        boxes.verifyDone();
        EXPECT_TRUE(boxes.shown()[0].text.contains("another server holds the port"))
            << boxes.shown()[0].text.toStdString();
    }
    EXPECT_EQ(st().Enc_On, 0);
    ScriptedDialogs none;
    for (int i = 0; i < 12; ++i) tick();
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(window().encoder(), nullptr);
}

}  // namespace
}  // namespace snv
