// Stops of the whole program with real players: the program (this test
// program run again as a holder, in a process of its own) plays a tone into
// a PulseAudio server of the test's own, and the test stops it with SIGSTOP
// and lets it go on with SIGCONT, as a swap storm or an operator's Ctrl-Z
// would. The sound server runs on meanwhile; afterwards the position the
// player reports must be the one heard: where it stopped, moved on by the
// time since (less the moment the sound output takes to open again). (Without the watch of program stops, mpv reports a
// position that stands still or runs ahead by up to the length of the stop, and a mix-out reading it starts the next
// song under the one on air.) Every wait is bounded; the stop itself takes real time.
#include <signal.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <vector>

#include "platform/child_process.h"
#include "platform/media_mpv.h"
#include "platform/wav.h"
#include "tests/support/program_holder.h"
#include "tests/support/pulse_server.h"
#include "tests/support/real_time.h"

namespace snv {
namespace {

using testing::runFor;
using testing::waitReal;

constexpr char kHolderTone[] = "SNV_TEST_STOP_TONE";

long long steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Run only as the holder (ProgramStopTest): plays the tone on the real
// player into the sound server PULSE_SERVER names, its play range set as the
// load cycle sets it, and says every 100 ms when (steady ms) it read which
// position in which state.
TEST(ProgramStopHolder, DISABLED_PlaysIntoTheSoundServer) {
    const QString tone = qEnvironmentVariable(kHolderTone);
    if (tone.isEmpty()) GTEST_SKIP() << "run by ProgramStopTest only";
    MpvMediaPlayer player(nullptr, QStringLiteral("pulse"));
    player.Open(tone);
    ASSERT_TRUE(waitReal([&] { return player.ReadyState() == media::kReadyComplete; }));
    player.setSelectionEnd(player.Duration());
    player.play();
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 120'000) {
        testing::sayToParent("pos " + QByteArray::number(steadyMs()) + " " +
                             QByteArray::number(player.CurrentPosition(), 'f', 3) + " " +
                             QByteArray::number(player.PlayState()));
        runFor(100);
    }
}

struct Seen {
    long long atMs;
    double position;
    int state;
};

TEST(ProgramStopTest, APlayingItemGoesOnFromWhereItWasHeardAfterTheProgramStoodStill) {
    testing::PulseServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tone = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(writeToneWav(tone, 40.0));

    QProcess holder;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    server.addClientEnvironment(env);
    env.insert(kHolderTone, tone);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    holder.setProcessEnvironment(env);
    endWithProgram(holder);
    holder.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=ProgramStopHolder.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(holder.waitForStarted(30000));

    std::vector<Seen> seen;
    QByteArray pending;
    const auto read = [&] {
        pending += holder.readAllStandardOutput();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 4 && words[0] == "pos")
                seen.push_back({words[1].toLongLong(), words[2].toDouble(), words[3].toInt()});
        }
    };
    const auto playedTo = [&](double s) {
        read();
        return !seen.empty() && seen.back().state == media::kPlaying && seen.back().position >= s;
    };
    ASSERT_TRUE(waitReal([&] { return playedTo(3.0); }, 60000)) << "the holder did not play";

    // Stopped for 8 s: the sound server's stream runs on empty meanwhile.
    const long long stoppedAt = steadyMs();
    ASSERT_EQ(::kill(static_cast<pid_t>(holder.processId()), SIGSTOP), 0);
    runFor(8000);
    ASSERT_EQ(::kill(static_cast<pid_t>(holder.processId()), SIGCONT), 0);
    const long long wentOnAt = steadyMs();
    read();
    std::size_t before = seen.size();
    while (before > 0 && seen[before - 1].atMs > stoppedAt) --before;
    ASSERT_GT(before, 0u);
    const Seen last = seen[before - 1];
    const double heardAtStop = last.position + static_cast<double>(stoppedAt - last.atMs) / 1000.0;

    // Six seconds on: no position read is ahead of the sound (what would start
    // the next song early), and the item goes on: it stands behind only by the
    // moment the sound output takes to open afresh (about a second).
    ASSERT_FALSE(waitReal([&] { return playedTo(39.0); }, 6000)) << "the item ran to its end at once";
    int checked = 0;
    for (std::size_t i = before; i < seen.size(); ++i) {
        const Seen& s = seen[i];
        if (s.atMs < wentOnAt + 300) continue;
        SCOPED_TRACE(::testing::Message() << (s.atMs - wentOnAt) << " ms after the stop");
        EXPECT_EQ(s.state, media::kPlaying);
        const double sound = heardAtStop + static_cast<double>(s.atMs - wentOnAt) / 1000.0;
        EXPECT_LE(s.position, sound + 0.5);
        EXPECT_GE(s.position, sound - 2.5);
        ++checked;
    }
    EXPECT_GE(checked, 20);
    holder.kill();
    holder.waitForFinished(5000);
}

}  // namespace
}  // namespace snv
