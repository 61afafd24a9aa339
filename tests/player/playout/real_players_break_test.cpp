// The playout tick with the real players (libmpv) playing into a PulseAudio
// server of the test's own, whose null sink is recorded through its monitor
// as a listener would hear it. Each song is a tone of its own pitch, so what
// the sink carries says which song it is. A break with Fade Out fades the
// song on air; File > Pause pressed inside the break, after the fade, plays
// nothing: the sink stays silent to the break's end, and then carries the
// next song alone. The test waits for states, each wait bounded generously;
// the break itself takes real time.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/form.h"
#include "platform/media_mpv.h"
#include "platform/wav.h"
#include "player/library/schema.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/playout/seventh_player.h"
#include "player/requests/request.h"
#include "player/selection/selection_call.h"
#include "player/startup/dj_main.h"
#include "player/state.h"
#include "shared/break_order.h"
#include "tests/support/env_guard.h"
#include "tests/support/pulse_server.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_home.h"
#include "tests/player/playout/tone_library.h"

namespace snv::testing {
namespace {

// The system clock set to noon of today at the test's start: the break's
// times of day never cross midnight, whenever the test runs.
class NoonClock : public Clock {
public:
    NoonClock() : offset_(DatePart(system_.now()) + TimeSerial(12, 0, 0) - system_.now()) {}
    double now() const override { return system_.now() + offset_; }
    long long monotonicMs() const override { return system_.monotonicMs(); }

private:
    SystemClock system_;
    double offset_;
};

long long steadyMs() {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    return since.elapsed();
}

// What the null sink plays, recorded from its monitor by parec (of the sound
// server's own tools): 16-bit mono samples. The sink plays on the system's
// clock, so sample k lies k / kRate after the first; when the first lay is
// told by the block that came with the least delay (each block gives the
// latest it can have been).
class SinkRecorder {
public:
    static constexpr int kRate = 16000;

    bool start(const PulseServer& server) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        server.addClientEnvironment(env);
        proc_.setProcessEnvironment(env);
        QObject::connect(&proc_, &QProcess::readyReadStandardOutput, [this] { take(); });
        proc_.start(QStringLiteral("parec"), {"--device=air.monitor", "--format=s16le", "--rate=16000", "--channels=1",
                                              "--raw", "--latency-msec=20"});
        if (!proc_.waitForStarted(10'000)) return false;
        // Recording once the first samples come.
        return waitReal([&] { return !samples_.empty(); }, 20'000);
    }
    ~SinkRecorder() {
        proc_.kill();
        proc_.waitForFinished(5'000);
    }

    // The samples of [fromMs, toMs) on the steady clock, scaled to 1.0.
    std::vector<double> between(long long fromMs, long long toMs) const {
        std::vector<double> out;
        const auto index = [this](long long ms) {
            const double k = std::ceil(static_cast<double>(ms - firstMs_) * kRate / 1000.0);
            return static_cast<std::size_t>(std::clamp(k, 0.0, static_cast<double>(samples_.size())));
        };
        for (std::size_t k = index(fromMs); k < index(toMs); ++k) out.push_back(samples_[k] / 32768.0);
        return out;
    }
    // When the last sample came.
    long long lastMs() const { return samples_.empty() ? 0 : firstMs_ + samplesMs(samples_.size()); }

private:
    static long long samplesMs(std::size_t n) { return static_cast<long long>(n) * 1000 / kRate; }
    void take() {
        pending_ += proc_.readAllStandardOutput();
        const qsizetype whole = pending_.size() / 2 * 2;
        for (qsizetype i = 0; i < whole; i += 2) {
            const auto lo = static_cast<unsigned char>(pending_[i]);
            const auto hi = static_cast<unsigned char>(pending_[i + 1]);
            samples_.push_back(static_cast<qint16>(lo | (hi << 8)));
        }
        pending_.remove(0, whole);
        if (whole == 0) return;
        const long long first = steadyMs() - samplesMs(samples_.size());
        firstMs_ = samples_.size() == static_cast<std::size_t>(whole / 2) ? first : std::min(firstMs_, first);
    }

    QProcess proc_;
    QByteArray pending_;
    std::vector<qint16> samples_;
    long long firstMs_ = 0;
};

// The level of a stretch of sound, and the share of it at one pitch (1 for
// a pure tone at that pitch, 0 where it is absent).
double rms(const std::vector<double>& x) {
    double sum = 0;
    for (double v : x) sum += v * v;
    return x.empty() ? 0 : std::sqrt(sum / static_cast<double>(x.size()));
}
double shareAt(const std::vector<double>& x, double hz) {
    double energy = 0, re = 0, im = 0;
    for (std::size_t n = 0; n < x.size(); ++n) {
        const double w = 2 * std::numbers::pi * hz * static_cast<double>(n) / SinkRecorder::kRate;
        re += x[n] * std::cos(w);
        im += x[n] * std::sin(w);
        energy += x[n] * x[n];
    }
    if (energy <= 0) return 0;
    return (re * re + im * im) / (energy * static_cast<double>(x.size()) / 2);
}

class RealPlayersBreakTest : public ::testing::Test {
protected:
    static constexpr int kSongs = 50;
    static double pitchOf(int song) { return 300.0 + 60 * song; }

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(server.start()) << server.why().toStdString();
        QProcessEnvironment env;
        server.addClientEnvironment(env);
        pulseServer.emplace("PULSE_SERVER", env.value("PULSE_SERVER").toUtf8());
        pulseSink.emplace("PULSE_SINK", env.value("PULSE_SINK").toUtf8());
        setClock(&noon);
        resetState();
        setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "pulse"); });
        setAutoRun([this] { engineFill(); });
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = kLogOff;
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));

        QString error;
        // The first two are heard; the others wait in the players.
        files = makeToneLibrary(
            st.DB_Path, QDir(home.path()), kSongs, [](int i) { return i <= 2 ? 40.0 : 5.0; }, pitchOf, 8000, &error);
        ASSERT_FALSE(files.empty()) << error.toStdString();
        Request::instance();
    }
    void TearDown() override {
        resetAllForms();
        setPly7FaderStep({});
        setAutoRun({});
        setMediaPlayerFactory({});
        resetState();
        setClock(nullptr);
    }

    // The next tone into slot Ply_Ld, in library order.
    void engineFill() {
        const int i = nextSong++ % kSongs;
        chooseForLoadingSlot(files[static_cast<std::size_t>(i)], QStringLiteral("Tone %1 - Band").arg(i + 1), i + 1);
    }

    TempHome home;
    PulseServer server;
    std::optional<EnvGuard> pulseServer, pulseSink;
    NoonClock noon;
    std::vector<QString> files;
    int nextSong = 0;
};

TEST_F(RealPlayersBreakTest, FilePauseInsideABreakKeepsTheSinkSilentAndTheBreakEndBringsTheNextSongAlone) {
    SinkRecorder sink;
    ASSERT_TRUE(sink.start(server)) << "parec did not record the null sink";
    Snv1State& st = state();
    DJMain::instance().mnu_File_Run_Click();
    ASSERT_TRUE(waitReal([] { return Ply_Objs(1).PlayState() == media::kPlaying; }, 60'000));

    // A break of 20 s from the next whole second but two, fading the song on air.
    const double now = Now();
    const double start = DatePart(now) + std::ceil(TimePart(now) * kDaySeconds + 2) / kDaySeconds;
    BreakOrder o;
    o.Sm_BrkStart = TimePart(start);
    o.Sm_BrkEnd = TimePart(start + 20 / kDaySeconds);
    o.Sm_BrkDate = DatePart(now);
    o.Sm_Fade = true;
    ASSERT_TRUE(WriteBreakOrder(o));
    ASSERT_TRUE(waitReal([&] { return st.Brk_Phase == kBrkOn; }, 30'000)) << "the break did not start";
    ASSERT_TRUE(waitReal([] { return Ply_Objs(1).PlayState() != media::kPlaying; }, 30'000)) << "no fade";
    const long long fadedMs = steadyMs();

    // File > Pause twice inside the break: nothing plays, so nothing is asked.
    ScriptedDialogs boxes;
    DJMain::instance().mnu_File_Pause_Click();
    runFor(1'000);
    DJMain::instance().mnu_File_Pause_Click();
    boxes.verifyDone();
    ASSERT_TRUE(waitReal([&] { return st.Brk_Phase != kBrkOn; }, 40'000)) << "the break did not end";
    const long long endMs = steadyMs();
    ASSERT_TRUE(waitReal([&] { return sink.lastMs() >= endMs + 3'500; }, 20'000));

    // Silent from the fade's end to the break's end, a tenth of a second at a time.
    int heardTenths = 0;
    for (long long at = fadedMs + 600; at + 100 <= endMs - 300; at += 100) {
        const std::vector<double> x = sink.between(at, at + 100);
        if (rms(x) < 0.001) continue;
        if (heardTenths++ == 0)
            ADD_FAILURE() << "heard " << (at - fadedMs) << " ms after the fade, at " << rms(x) << " (tone 1's share "
                          << shareAt(x, pitchOf(1)) << ")";
    }
    EXPECT_EQ(heardTenths, 0) << "tenths of a second heard inside the break";
    // Then the next song alone: tone 2, none of tone 1.
    for (long long at = endMs + 1'000; at + 100 <= endMs + 3'000; at += 100) {
        const std::vector<double> x = sink.between(at, at + 100);
        SCOPED_TRACE(::testing::Message() << (at - endMs) << " ms after the break's end");
        EXPECT_GT(rms(x), 0.1) << "silent";
        EXPECT_GT(shareAt(x, pitchOf(2)), 0.9) << "not the next song alone";
        EXPECT_LT(shareAt(x, pitchOf(1)), 0.01) << "the faded song heard again";
    }
}

}  // namespace
}  // namespace snv::testing
