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
#include <QThread>
#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

#include "platform/encoder_ffmpeg.h"
#include "platform/encoder_icecast.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/paths.h"
#include "platform/timer.h"
#include "station/broadcast/enc_rep.h"
#include "station/manager/main_tick.h"
#include "station/state.h"
#include "tests/station/broadcast/broadcast_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/gated_ffmpeg.h"
#include "tests/support/patient_encoder.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stream_server.h"

namespace snv {
namespace {

using station::EncRep;
using testing::freeLoopbackPort;
using testing::processGone;
using testing::waitReal;

// A listener on a link: it asks for the bare address and counts what it hears.
class Listener {
public:
    explicit Listener(int port) {
        // The request goes out once the connection is made (the socket keeps it till then).
        socket_.connectToHost("127.0.0.1", static_cast<quint16>(port));
        socket_.write("GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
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

// New listeners on a link, one every half second (the last twenty kept),
// after a signal to the encoder. The server hands a new listener what it
// holds of the stream at once, whether its source still sends or not (a
// stopped ffmpeg, or a killed one the moment before the broadcaster sees it
// end): sound is heard when it still flows to a listener a second and a
// half after it came.
class Probes {
public:
    explicit Probes(int port) : port_(port) { since_.start(); }
    // A new listener when its turn came; whether one hears sound flowing.
    bool heard() {
        if (since_.elapsed() >= 500 * made_) {
            probes_.push_back(std::make_unique<Probe>(port_));
            ++made_;
            if (probes_.size() > 20) probes_.pop_front();
        }
        for (const auto& p : probes_)
            if (p->flowing()) return true;
        return false;
    }

private:
    struct Probe {
        explicit Probe(int port) : listener(port) { since.start(); }
        bool flowing() {
            const qsizetype now = listener.audio();
            if (mark < 0 && since.elapsed() >= 1500) mark = now;
            return mark >= 0 && now > mark && listener.answeredOk();
        }
        Listener listener;
        QElapsedTimer since;
        qsizetype mark = -1;
    };
    int port_;
    QElapsedTimer since_;
    long long made_ = 0;
    std::deque<std::unique_ptr<Probe>> probes_;
};

// The broadcaster's own record of an outage, read from the stream's state
// at each of its changes (station/state.h, as the station manager reads
// it), each moment in ms since the test's signal to ffmpeg (-1: not yet):
// the stream taken off the air (the loss seen), a start under way again (the
// restart begun), on the air again; and the test's own: a new listener
// hearing sound again.
class Outage {
public:
    // The signal is sent now.
    void begin() { since_.start(); }
    long long elapsed() const { return since_.elapsed(); }
    void heard() {
        if (heardMs < 0) heardMs = since_.elapsed();
    }
    std::string figures() const {
        return "lost after " + std::to_string(lostMs) + " ms, restart begun after " + std::to_string(restartMs) +
               " ms, on the air after " + std::to_string(backMs) + " ms, sound after " + std::to_string(heardMs) +
               " ms";
    }

    long long lostMs = -1, restartMs = -1, backMs = -1, heardMs = -1;

private:
    void changed() {
        if (!since_.isValid()) return;
        const station::SnvstState& st = station::state();
        if (lostMs < 0) {
            if (st.Enc_On != 1) lostMs = since_.elapsed();
        } else if (restartMs < 0) {
            if (st.Stream.starting) restartMs = since_.elapsed();
        } else if (backMs < 0 && st.Enc_On == 1) {
            backMs = since_.elapsed();
        }
    }
    QElapsedTimer since_;
    station::StreamWatch watch_{[this] { changed(); }};
};

// The broadcaster's promises after it lost its stream, in the monitor's
// own units: its tick (EncRep::kTickMs, held at 10 s by the window's own
// test) and its hang rule (EncRep::kSilenceLimitMs, whose 5 s the logged
// reason names). The loss is seen within `lostWithinMs` of the signal; the
// restart begins before the monitor's next tick after the loss (it waits
// for no tick and no pause); the new encoder starts as fast as the machine
// lets it, within the restart's own start limit (or the start fails and
// takes a pause, which these tests never fire); and a new listener hears
// it within a tick of its coming on the air. On a quiet machine each step
// takes a small part of its bound (the figures are printed), so a loaded
// one keeps them, and a stream back a minute late fails one of them.
void expectBounded(const Outage& o, long long lostWithinMs) {
    constexpr long long kTick = station::EncRep::kTickMs;
    EXPECT_GE(o.lostMs, 0) << o.figures();
    EXPECT_LT(o.lostMs, lostWithinMs) << "the loss was seen late: " << o.figures();
    EXPECT_GE(o.restartMs, o.lostMs) << o.figures();
    EXPECT_LT(o.restartMs - o.lostMs, kTick) << "the restart waited: " << o.figures();
    EXPECT_GE(o.backMs, o.restartMs) << o.figures();
    EXPECT_GE(o.heardMs, o.backMs) << o.figures();
    EXPECT_LT(o.heardMs - o.backMs, kTick) << "the new stream was not heard: " << o.figures();
    std::printf("[ info     ] %s\n", o.figures().c_str());
}

// How long a program asked to end (or a server to see its port taken) may
// take on a loaded machine.
constexpr int kEndsMs = 120000;
// The backstop of a wait for a state (a listener answered and hearing sound,
// the server's count of listeners, a program gone): only a broadcaster that
// never gets there reaches it, so a loaded machine never fails by it.
constexpr int kStateMs = 120000;

class RealBroadcastTest : public testing::BroadcastTest {
protected:
    void SetUp() override {
        BroadcastTest::SetUp();
        ASSERT_GT(port, 0);
        ASSERT_GT(linkPort, 0);
        ASSERT_NE(port, linkPort);
        ASSERT_NO_FATAL_FAILURE(useStreamPort(port));
        loadStationManager("1");
    }
    // The 28.8K and ISDN profiles as installed, but on `onPort` and loopback only.
    static void useStreamPort(int onPort) {
        for (const char* file : {"c:\\ktrvsnv\\live288.asd", "c:\\ktrvsnv\\liveisdn.asd"}) {
            QString why;
            std::optional<EncoderProfile> p = readProfile(MapPath(file), &why);
            ASSERT_TRUE(p) << why.toStdString();
            p->netPort = onPort;
            p->netAddress = "127.0.0.1";
            ASSERT_TRUE(writeProfile(MapPath(file), *p));
        }
    }
    void tick() { window().Timer1.fire(); }
    long long clients() { return window().encoder() ? window().encoder()->numclients() : -1; }
    FfmpegEncoder* real() { return dynamic_cast<FfmpegEncoder*>(window().encoder()); }
    // The start goes on from the event loop: on the air once its first output
    // came (a pressed start waits up to the tests' patient limit, a restart
    // up to the broadcaster's own).
    static bool onAir() {
        return waitReal([] { return st().Enc_On == 1; },
                        std::max(testing::kPatientStartMs, EncRep::kUnattendedStartLimitMs) + 15000);
    }
    void startQuietly() {
        ScriptedDialogs none;
        window().Start28_Click();
        ASSERT_TRUE(onAir());
        none.verifyDone();
    }
    // A listener on the link is answered and hears sound (the encoder's
    // output comes in pipe-sized pieces of about a second).
    bool heard(int onPort) {
        Listener probe(onPort);
        const bool ok = waitReal([&] { return probe.audio() > 0; }, kStateMs) && probe.answeredOk();
        probe.leave();
        return ok;
    }

    const int port = freeLoopbackPort();
    const int linkPort = freeLoopbackPort();
    EnvGuard link{"SNV_LINK_PORT", QByteArray::number(linkPort)};
    EnvGuard capture{"SNV_CAPTURE", testing::toneCapture()};
    station::EncRepLinkHooksGuard loopback{{{}, {}, {}, {}, [] { return QStringLiteral("127.0.0.1"); }}};
    // A pressed start waits for the encoder's first output as long as a loaded machine needs.
    ScopedEncoderHooks patientEncoders{testing::patientEncoderHooks()};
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
    ASSERT_TRUE(waitReal([&] { return local.heard() > 2000 && internet.heard() > 2000 && clients() == 2; }, kStateMs))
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
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, kStateMs));
    tick();
    EXPECT_FALSE(w.CHist.Text().contains("Stopped: "));
    EXPECT_EQ(w.encoder(), encoder);
    EXPECT_EQ(w.Caption(), "( 0 ) Orbalink Broadcaster On The Air!");
    EXPECT_TRUE(heard(linkPort));
    w.StopB_Click();
    for (const QString& line : log.entries()) EXPECT_FALSE(line.contains(password)) << line.toStdString();
}

// ffmpeg killed: the broadcaster sees it end and starts the stream again at
// once, with no tick of its monitor and no pause (neither is ever fired
// here, so a new encoder at all is one made at once), and new listeners
// hear sound again. The loss is seen within a tick of the kill (its end is
// seen when it happens, not at the monitor's next tick); the rest is bounded
// as for every lost stream (expectBounded). (ISDN: at 28.8K the server alone
// holds a new listener about 1.5 s before its first sound.)
TEST_F(RealBroadcastTest, AKilledEncoderIsStartedAgainAtOnceAndHeardWithoutATick) {
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "Do You want to Autostart");
        window().StartISDN_Click();
        ASSERT_TRUE(onAir());
        boxes.verifyDone();
    }
    tick();
    ASSERT_EQ(window().Label2.Caption(), "On The Air");
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->ffmpegProcessId();
    ASSERT_GT(pid, 0);
    ScriptedDialogs none;
    Outage outage;
    outage.begin();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    Probes probes(linkPort);
    const auto heardAgain = [&] {
        if (!probes.heard()) return false;
        outage.heard();
        return true;
    };
    const bool back = waitReal(heardAgain, EncRep::kUnattendedStartLimitMs + kStateMs);
    EXPECT_TRUE(back) << "no sound " << outage.elapsed() << " ms after the kill: " << outage.figures();
    expectBounded(outage, EncRep::kTickMs);
    none.verifyDone();
    EXPECT_TRUE(window().CHist.Text().contains("Stopped: "));
    EXPECT_FALSE(window().restartTimer.Enabled());
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(window().Label2.Caption(), "On The Air");
    ASSERT_NE(real(), nullptr);
    EXPECT_NE(real()->ffmpegProcessId(), pid);
    window().StopB_Click();
}

// ffmpeg stopped (SIGSTOP, as a program stuck on a dead sound device or a
// full pipe is) while on the air: its process lives but hands on nothing,
// and the server would keep the silent mount for half a minute. The
// broadcaster counts it lost once it has handed on nothing for the hang
// rule's time, kills it (it cannot act on SIGTERM) and starts the stream
// again with a new ffmpeg, the monitor ticking at its pace meanwhile: new
// listeners hear sound again. The loss is seen by the first tick after the
// hang rule's time at the latest (the encoder's own watch sees it sooner),
// the hung ffmpeg is gone within a tick of it; the rest is bounded as for
// every lost stream (expectBounded).
TEST_F(RealBroadcastTest, AHungEncoderIsKilledAndReplacedAndANewListenerHearsSound) {
    startQuietly();
    tick();
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->ffmpegProcessId();
    ASSERT_GT(pid, 0);
    SkipLog log;
    ScriptedDialogs none;
    Outage outage;
    outage.begin();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGSTOP), 0);
    Probes probes(linkPort);
    int ticks = 0;
    long long killedAfterMs = -1, replacedAfterMs = -1;
    const auto replaced = [&] {
        return real() != nullptr && real()->ffmpegProcessId() > 0 && real()->ffmpegProcessId() != pid;
    };
    const auto heardAgain = [&] {
        // The monitor's tick at its pace.
        if (outage.elapsed() >= static_cast<long long>(EncRep::kTickMs) * (ticks + 1)) {
            ++ticks;
            tick();
        }
        if (killedAfterMs < 0 && processGone(pid)) killedAfterMs = outage.elapsed();
        if (replacedAfterMs < 0 && replaced()) replacedAfterMs = outage.elapsed();
        if (!probes.heard() || killedAfterMs < 0 || replacedAfterMs < 0) return false;
        outage.heard();
        return true;
    };
    const bool back = waitReal(heardAgain, kEndsMs);
    const char* missing = killedAfterMs < 0     ? "the hung ffmpeg was never killed"
                          : replacedAfterMs < 0 ? "no new ffmpeg was started"
                                                : "no listener heard sound from the new ffmpeg";
    EXPECT_TRUE(back) << missing << " within " << outage.elapsed() << " ms of the stop: " << outage.figures() << "\n"
                      << log.entries().join('\n').toStdString();
    ::kill(static_cast<pid_t>(pid), SIGKILL);  // whatever the outcome
    expectBounded(outage, EncRep::kSilenceLimitMs + EncRep::kTickMs);
    EXPECT_LT(killedAfterMs - outage.lostMs, EncRep::kTickMs)
        << "the hung ffmpeg was killed " << killedAfterMs << " ms after the stop: " << outage.figures();
    none.verifyDone();
    EXPECT_EQ(log.entries().filter("off the air by itself: ffmpeg handed on no output for 5 s").size(), 1)
        << log.entries().join('\n').toStdString();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_FALSE(window().restartTimer.Enabled());
    window().StopB_Click();
}

// A stand-in for ffmpeg that holds its first output (a start a busy machine
// may make slow; its gate is never opened here): the start never holds the
// window. The station manager's tick runs at its pace all the while
// (counted), and Stop Broadcasting pressed during the wait ends the start at
// once, the stand-in and the stream's server ended, nothing on the air
// afterwards.
TEST_F(RealBroadcastTest, AStartWaitingForItsFirstOutputLeavesTheTickRunningAndStopEndsIt) {
    testing::GatedFfmpeg gated;
    ASSERT_TRUE(gated.ready());
    ScopedEncoderHooks slowStart{gated.hooks()};
    // The station manager's tick on real time, counted.
    int ticks = 0;
    QElapsedTimer sinceTick;
    long long longestGapMs = 0;
    station::ScopedMainTickHooks counted{{[] {}, [] {},
                                          [&] {
                                              if (ticks++ > 0)
                                                  longestGapMs = std::max(longestGapMs, sinceTick.elapsed());
                                              sinceTick.start();
                                          },
                                          [] {}}};
    Timer::useVirtualDriver(false);
    struct Virtual {
        ~Virtual() { Timer::useVirtualDriver(true); }
    } back;
    SkipLog log;
    ScriptedDialogs none;
    EncRep& w = window();
    w.startAutomatically(QStringLiteral("1"));
    // The call returned with the start under way: nothing waited for the stand-in.
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_TRUE(w.StopB.Visible());
    ASSERT_NE(real(), nullptr);
    ASSERT_TRUE(waitReal([&] { return real() && real()->ffmpegProcessId() > 0; }, kStateMs));
    const long long standIn = real()->ffmpegProcessId();
    const long long server = real()->serverProcessId();
    ASSERT_GT(server, 0);
    // Three ticks come while the stand-in still waits (the start never holds them up).
    const int ticksBefore = ticks;
    EXPECT_TRUE(waitReal([&] { return ticks - ticksBefore >= 3; }, kStateMs))
        << "the longest gap between ticks: " << longestGapMs << " ms";
    EXPECT_EQ(st().Enc_On, 0);
    w.StopB_Click();
    EXPECT_EQ(w.encoder(), nullptr);
    EXPECT_TRUE(waitReal([&] { return processGone(standIn) && processGone(server); }, kStateMs));
    // Whatever the start left to tell has been told.
    EXPECT_TRUE(waitReal([] { return EventQueue::pending() == 0; }, kStateMs));
    none.verifyDone();
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(w.Label2.Caption(), "Standing By");
    EXPECT_TRUE(log.entries().filter("did not start").isEmpty()) << log.entries().join('\n').toStdString();
}

// On a busy machine a working encoder may give its first output long after
// it starts. A stand-in for ffmpeg that holds its first output (its process
// alive all the while) until the restart's start has outlived the limit of
// a start the operator presses, then runs the real one: the restart after a
// kill keeps it, and the stream is on the air again without a pause, no box,
// no failure logged.
TEST_F(RealBroadcastTest, ASlowlyStartingEncoderIsKeptByTheRestartWithoutAPause) {
    startQuietly();
    tick();
    ASSERT_NE(real(), nullptr);
    const long long pid = real()->ffmpegProcessId();
    ASSERT_GT(pid, 0);
    testing::GatedFfmpeg gated;
    ASSERT_TRUE(gated.ready());
    int made = 0;
    ScopedEncoderHooks slowStart{{[&]() -> std::unique_ptr<Encoder> {
        ++made;
        return gated.make();
    }}};
    SkipLog log;
    ScriptedDialogs none;
    EncRep& w = window();
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
    // The stand-in runs; the restart's start is still under way past the
    // operator's limit (counted from the stand-in's start, before the
    // encoder's own count of its wait for output begins).
    ASSERT_TRUE(waitReal([&] { return made > 0 && real() && real()->ffmpegProcessId() > 0; }, kStateMs));
    QElapsedTimer sinceStandIn;
    sinceStandIn.start();
    const auto pastLimit = [&] {
        return sinceStandIn.elapsed() > Encoder::kStartLimitMs + 2000 || !st().Stream.starting;
    };
    ASSERT_TRUE(waitReal(pastLimit, kStateMs));
    EXPECT_TRUE(st().Stream.starting) << log.entries().join('\n').toStdString();
    EXPECT_FALSE(w.restartTimer.Enabled());
    ASSERT_TRUE(gated.open());
    // The new encoder is on the air, or a pause is taken.
    const auto settled = [&] { return (made > 0 && st().Enc_On == 1) || w.restartTimer.Enabled(); };
    ASSERT_TRUE(waitReal(settled, EncRep::kUnattendedStartLimitMs + 15000));
    none.verifyDone();
    EXPECT_FALSE(w.restartTimer.Enabled()) << log.entries().join('\n').toStdString();
    EXPECT_EQ(st().Enc_On, 1);
    EXPECT_EQ(w.Label2.Caption(), "On The Air");
    EXPECT_TRUE(log.entries().filter("did not start").isEmpty()) << log.entries().join('\n').toStdString();
    Listener probe(linkPort);
    EXPECT_TRUE(waitReal([&] { return probe.audio() > 0; }, kStateMs))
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
    while (!holder->listen(QHostAddress("127.0.0.1"), static_cast<quint16>(port)) && t.elapsed() < kEndsMs)
        QThread::msleep(5);
    ASSERT_TRUE(holder->isListening()) << "the killed server's port stayed taken";
    EncRep& w = window();
    ASSERT_TRUE(waitReal([&] { return w.restartTimer.Enabled(); }, kEndsMs)) << "no pause after the server's end";
    EXPECT_EQ(w.restartTimer.Interval(), 10000);
    EXPECT_EQ(st().Enc_On, 0);
    // A try fails as soon as the server says it cannot take the port (it
    // would run on the link port alone), and never holds the window.
    w.restartTimer.fire();
    EXPECT_FALSE(w.restartTimer.Enabled());
    ASSERT_TRUE(waitReal([&] { return w.restartTimer.Enabled(); }, kEndsMs)) << "the try on the taken port did not end";
    EXPECT_EQ(st().Enc_On, 0);
    EXPECT_EQ(w.restartTimer.Interval(), 20000);
    EXPECT_EQ(log.entries().filter("Could not create listener socket").size(), 1)
        << log.entries().join('\n').toStdString();
    holder.reset();  // the port is free
    w.restartTimer.fire();
    ASSERT_TRUE(onAir());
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
        ASSERT_TRUE(waitReal([&] { return first.heard() > 1000 && clients() == 1; }, kStateMs));
        tick();
        first.leave();
        Listener second(port);  // at once
        ASSERT_TRUE(waitReal([&] { return second.heard() > 1000; }, kStateMs));
        tick();
        EXPECT_TRUE(waitReal([&] { return second.heard() > 4000; }, kStateMs));
        second.leave();
    }
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, kStateMs));
    {
        Listener atTheTick(port);
        tick();  // the count it reads is 0
        EXPECT_TRUE(waitReal([&] { return atTheTick.heard() > 1000; }, kStateMs));
        atTheTick.leave();
    }
    // After the last listener left: a new listener after each of three
    // ticks finds the stream.
    ASSERT_TRUE(waitReal([&] { return clients() == 0; }, kStateMs));
    int down = 0;
    for (int i = 0; i < 3; ++i) {
        tick();
        if (!heard(port)) ++down;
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
    const int otherPort = testing::startOnFreePort(other, "/live");
    ASSERT_NO_FATAL_FAILURE(useStreamPort(otherPort));
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "Encoder was not started!");
        window().Start28_Click();
        // The box comes once the start's outcome is known.
        ASSERT_TRUE(waitReal([&] { return !boxes.shown().empty(); }, kStateMs));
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
