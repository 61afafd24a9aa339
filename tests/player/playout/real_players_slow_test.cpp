// The load cycle with the real players (libmpv on the null audio output) on
// real time, where two items of the first set are slow to open: the first, a
// stream whose server holds its answer, and the third, a file on a path that
// stalls after its first 8 KB (a named pipe). Both hold until the test lets
// them go: the set starts with the second song while they hold; the stream
// is passed over with a line in the daily log, and the pipe, let go before
// its turn, plays in it and is not taken for an item that holds no sound.
// The test waits for states, each wait bounded generously.
#include <gtest/gtest.h>

#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/database.h"
#include "platform/datetime.h"
#include "platform/form.h"
#include "platform/media_mpv.h"
#include "platform/wav.h"
#include "player/library/schema.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/requests/request.h"
#include "player/selection/selection_call.h"
#include "player/settings/log_lines.h"
#include "player/startup/dj_main.h"
#include "player/state.h"
#include "tests/support/held_feed.h"
#include "tests/support/log_capture.h"
#include "tests/support/real_time.h"
#include "tests/support/temp_home.h"
#include "tests/player/playout/tone_library.h"

namespace snv::testing {
namespace {

class RealPlayersSlowTest : public ::testing::Test {
protected:
    // mpv reads less than a second of the pipe ahead of what it plays, so
    // the pipe's length is not known when it opens.
    static constexpr double kPipeSeconds = 6;

    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(stream.listening());
        ASSERT_TRUE(pipe.made());
        resetState();
        setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "null"); });
        setAutoRun([this] { engineFill(); });
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = 0;
        st.Log_Path = LogFileName(Now());
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
        QString error;
        files = makeToneLibrary(
            st.DB_Path, QDir(home.path()), 50, [](int) { return 3.0; }, [](int i) { return 300.0 + 10 * i; }, 44100,
            &error);
        ASSERT_FALSE(files.empty()) << error.toStdString();
        Request::instance();
    }
    void TearDown() override {
        resetAllForms();
        setAutoRun({});
        setMediaPlayerFactory({});
        resetState();
    }

    // The first set: the stream, a tone, the pipe, tones; then tones.
    void engineFill() {
        const int pick = picks++;
        QString file = files[static_cast<std::size_t>(pick % static_cast<int>(files.size()))];
        QString title = QStringLiteral("Tone %1 - Band").arg(pick + 1);
        if (pick == 0) file = stream.url(), title = QStringLiteral("Held Stream - Band");
        if (pick == 2) file = pipePath, title = QStringLiteral("Held Pipe - Band");
        chooseForLoadingSlot(file, title, pick + 1);
    }

    bool playing(int n) { return Ply_Objs(n).PlayState() == media::kPlaying; }
    // Notes each title as its player starts playing it, how far player 3
    // played, and whether another player played while player 3 did.
    void observe() {
        for (int n = 1; n <= 6; ++n) {
            const bool now = playing(n);
            if (now && !wasPlaying[n]) started << state().Sl_Table.Sl_Title[n];
            if (now && n != 3 && playing(3)) heardWith3 << n;
            if (now && n == 3) furthest3 = std::max(furthest3, Ply_Objs(3).CurrentPosition());
            wasPlaying[n] = now;
        }
    }
    QByteArray dailyLog() const {
        QFile f(home.filePath(LogFileName(Now()).mid(QStringLiteral("C:\\ktrvsnv\\").size())));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempHome home;
    QString pipePath = home.filePath(QStringLiteral("held.wav"));
    HeldStreamServer stream{liveToneWav(3), 0};
    HeldPipe pipe{pipePath, liveToneWav(kPipeSeconds, 660), 8192};
    std::vector<QString> files;
    int picks = 0;
    bool wasPlaying[7] = {};
    double furthest3 = 0;
    QList<int> heardWith3;
    QStringList started;
};

TEST_F(RealPlayersSlowTest, TheSetStartsWhileItsSlowItemsHoldAndOneThatComesBeforeItsTurnPlaysInIt) {
    LogCapture log;
    DJMain::instance().mnu_File_Run_Click();
    const auto run = [&](const std::function<bool()>& until) {
        return waitReal(
            [&] {
                observe();
                return until();
            },
            120'000);
    };
    // The second song plays while the stream and the pipe still hold.
    ASSERT_TRUE(run([&] { return playing(2); })) << started.join(u'|').toStdString();
    EXPECT_TRUE(stream.holding());
    EXPECT_TRUE(pipe.holding());
    EXPECT_EQ(started, QStringList{"Tone 2 - Band"});
    EXPECT_EQ(state().Sl_Table.Sl_File[1], stream.url()) << "the slow item was not replaced";
    EXPECT_TRUE(dailyLog().contains("ERROR FILE TOO SLOW TO OPEN")) << dailyLog().toStdString();
    EXPECT_TRUE(dailyLog().contains(stream.url().toUtf8())) << dailyLog().toStdString();

    // The pipe's data comes before its turn: it plays in it.
    pipe.release();
    ASSERT_TRUE(run([&] { return playing(3); })) << started.join(u'|').toStdString();
    EXPECT_EQ(started, (QStringList{"Tone 2 - Band", "Held Pipe - Band"}));
    ASSERT_TRUE(run([&] { return playing(4); })) << started.join(u'|').toStdString();
    // Heard, and never given up as holding no sound.
    EXPECT_GT(furthest3, 0.3);
    EXPECT_FALSE(dailyLog().contains(pipePath.toUtf8())) << dailyLog().toStdString();
    EXPECT_TRUE(log.containing(QStringLiteral("holds no sound")).isEmpty()) << log.lines().join(u'\n').toStdString();
    stream.release();
}

// The pipe tells no length (mpv cannot seek in it and has read less than a
// second of it when it is cued): it plays to its end, with nothing under it,
// and the next song starts once it has ended.
TEST_F(RealPlayersSlowTest, AnItemOfUnknownLengthPlaysToItsEndBeforeTheNextStarts) {
    LogCapture log;
    DJMain::instance().mnu_File_Run_Click();
    const auto run = [&](const std::function<bool()>& until) {
        return waitReal(
            [&] {
                observe();
                return until();
            },
            120'000);
    };
    ASSERT_TRUE(run([&] { return playing(2); })) << started.join(u'|').toStdString();
    ASSERT_TRUE(pipe.holding());
    pipe.release();
    ASSERT_TRUE(run([&] { return playing(3); })) << started.join(u'|').toStdString();
    EXPECT_EQ(Ply_Objs(3).Duration(), 0.0);
    ASSERT_TRUE(run([&] { return playing(4); })) << started.join(u'|').toStdString();
    EXPECT_EQ(started, (QStringList{"Tone 2 - Band", "Held Pipe - Band", "Tone 4 - Band"}));
    EXPECT_GT(furthest3, kPipeSeconds - 0.5);
    // Nothing starts under the pipe.
    EXPECT_FALSE(heardWith3.contains(4)) << "player 4 started while the pipe played";
    EXPECT_TRUE(log.containing(QStringLiteral("holds no sound")).isEmpty()) << log.lines().join(u'\n').toStdString();
    stream.release();
}

}  // namespace
}  // namespace snv::testing
