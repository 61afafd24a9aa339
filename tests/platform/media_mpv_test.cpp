// The real player on libmpv, on the null audio output with a generated tone.
// The player decodes and plays in real time, so these tests wait on real
// time (as the real encoder's do). Every wait is bounded and polls the Qt event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/media_mpv.h"
#include "platform/wav.h"
#include "tests/support/held_feed.h"
#include "tests/support/pulse_server.h"
#include "tests/support/real_time.h"

namespace snv {

using testing::runFor;
using testing::waitReal;

class MpvMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        tone = dir.filePath("tone.wav");
        ASSERT_TRUE(writeToneWav(tone, 3.0));
        player = std::make_unique<MpvMediaPlayer>(nullptr, "null");
        player->setPlayStateChangeHandler([this](int o, int n) { events.push_back({o, n}); });
        player->setErrorHandler([this] { ++errors; });
    }

    bool sawEvent(int o, int n) const {
        for (const auto& e : events) {
            if (e.first == o && e.second == n) return true;
        }
        return false;
    }

    void openReady() {
        player->Open(tone);
        ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete; }));
    }

    QTemporaryDir dir;
    QString tone;
    std::unique_ptr<MpvMediaPlayer> player;
    std::vector<std::pair<int, int>> events;
    int errors = 0;
};

TEST_F(MpvMediaTest, OpensReportsReadyAndDurationThroughQueuedEvents) {
    player->Open(tone);
    EXPECT_EQ(player->PlayState(), media::kClosed) << "Open returns at once";
    EXPECT_TRUE(events.empty()) << "no event from inside a call";
    ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete; }));
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_NEAR(player->Duration(), 3.0, 0.01);
    EXPECT_EQ(player->SelectionStart(), 0.0);
    EXPECT_NEAR(player->SelectionEnd(), 3.0, 0.01);
    EXPECT_EQ(player->FileName(), tone);
    EXPECT_TRUE(waitReal([&] { return sawEvent(media::kClosed, media::kStopped); }));
}

TEST_F(MpvMediaTest, PlayRangeStopsAtSelectionEndAndReportsStopped) {
    openReady();
    player->setSelectionStart(0.5);
    player->setSelectionEnd(1.2);
    EXPECT_NEAR(player->CurrentPosition(), 0.5, 0.01);
    events.clear();
    QElapsedTimer played;
    played.start();
    player->play();
    double furthest = 0;
    ASSERT_TRUE(waitReal([&] {
        if (player->PlayState() == media::kPlaying) furthest = std::max(furthest, player->CurrentPosition());
        return sawEvent(media::kPlaying, media::kStopped);
    }));
    EXPECT_GE(played.elapsed(), 500) << "0.7 s of the item were played, not skipped";
    EXPECT_LE(furthest, 1.25) << "no play beyond the range";
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_TRUE(waitReal([&] { return std::abs(player->CurrentPosition() - 0.5) < 0.02; }))
        << "back at the range start, position " << player->CurrentPosition();
    EXPECT_TRUE(sawEvent(media::kStopped, media::kPlaying));
}

TEST_F(MpvMediaTest, SelectionEndMovedEarlierDuringPlayStopsThere) {
    openReady();
    player->setSelectionEnd(2.9);
    player->play();
    ASSERT_TRUE(waitReal([&] { return player->CurrentPosition() >= 0.3; }));
    player->setSelectionEnd(0.8);
    double furthest = 0;
    ASSERT_TRUE(waitReal([&] {
        if (player->PlayState() == media::kPlaying) furthest = std::max(furthest, player->CurrentPosition());
        return sawEvent(media::kPlaying, media::kStopped);
    }));
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_LE(furthest, 0.85);
}

// The seventh player's item plays to the end of the item itself (its range
// ends at Duration) and, once it has reported stopped, the next item is
// opened over it.
TEST_F(MpvMediaTest, AnItemPlayedToItsOwnEndStopsAtItsStartAndTheNextOpensOverIt) {
    openReady();
    player->setSelectionEnd(player->Duration());
    events.clear();
    QElapsedTimer played;
    played.start();
    player->play();
    ASSERT_TRUE(waitReal([&] { return sawEvent(media::kPlaying, media::kStopped); }, 15000));
    EXPECT_GE(played.elapsed(), 2500) << "played to its end, not cut";
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_TRUE(waitReal([&] { return player->CurrentPosition() < 0.02; }));

    const QString next = dir.filePath("next.wav");
    ASSERT_TRUE(writeToneWav(next, 2.0));
    events.clear();
    player->Open(next);
    ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete; }));
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_NEAR(player->Duration(), 2.0, 0.01);
    EXPECT_NEAR(player->SelectionEnd(), 2.0, 0.01);
    EXPECT_TRUE(waitReal(
        [&] { return sawEvent(media::kStopped, media::kClosed) && sawEvent(media::kClosed, media::kStopped); }));
}

TEST_F(MpvMediaTest, PauseHoldsThePositionAndPlayResumesFromIt) {
    openReady();
    player->play();
    ASSERT_TRUE(waitReal([&] { return player->CurrentPosition() >= 0.4; }));
    player->pause();
    EXPECT_EQ(player->PlayState(), media::kPaused);
    // The player's own thread stops a moment after the call (later on a busy
    // machine): the position held is the one that no longer moves.
    double held = -1;
    ASSERT_TRUE(waitReal(
        [&] {
            const double before = player->CurrentPosition();
            runFor(100);
            held = player->CurrentPosition();
            return std::abs(held - before) < 0.001;
        },
        5000))
        << "the position goes on after the pause";
    waitReal([] { return false; }, 300);
    EXPECT_NEAR(player->CurrentPosition(), held, 0.02);
    player->play();
    ASSERT_TRUE(waitReal([&] { return player->CurrentPosition() > held + 0.1; }));
    EXPECT_LT(player->CurrentPosition(), held + 1.5) << "resumed, not restarted or skipped";
    player->Stop();
    EXPECT_EQ(player->PlayState(), media::kStopped);
    EXPECT_TRUE(waitReal([&] { return player->CurrentPosition() < 0.02; }));
    EXPECT_TRUE(waitReal(
        [&] { return sawEvent(media::kPaused, media::kPlaying) && sawEvent(media::kPlaying, media::kStopped); }));
}

TEST_F(MpvMediaTest, VolumeOutOfRangeIsRefusedAndInRangeReadsBackExactly) {
    openReady();
    player->setVolume(-1500);
    EXPECT_THROW(player->setVolume(1), MediaError);
    EXPECT_THROW(player->setVolume(-10001), MediaError);
    EXPECT_EQ(player->Volume(), -1500);
    for (int v : {0, -1, -2000, -10000}) {
        player->setVolume(v);
        EXPECT_EQ(player->Volume(), v);
    }
    // mpv's amplitude is (volume / 100)^3: the level in dB must be exactly the value set.
    for (int v : {0, -600, -1500, -2000, -10000}) {
        const double amplitude = std::pow(MpvMediaPlayer::mpvVolumeFor(v) / 100.0, 3);
        EXPECT_NEAR(20.0 * std::log10(amplitude) * 100.0, v, 1e-6);
    }
}

TEST_F(MpvMediaTest, UnreadableFileRaisesTheErrorEventAndStaysClosed) {
    const QString bad = dir.filePath("bad.wav");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not an audio file at all");
    }
    player->Open(bad);
    ASSERT_TRUE(waitReal([&] { return errors == 1; }));
    EXPECT_EQ(player->PlayState(), media::kClosed);
    EXPECT_TRUE(player->ErrorDescription().contains(bad));
    EXPECT_THROW(player->play(), MediaError);
}

// Files a station's library may hold that mpv cannot read: each is refused
// with one error event naming the file (never more, however long the player
// is asked about it), the player stays closed and refuses to play, and the
// next item opens and plays on the same player.
TEST_F(MpvMediaTest, UnreadableFilesAreRefusedOnceAndThePlayerOpensTheNextItem) {
    QByteArray unknownCodec;
    {
        QFile f(tone);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        unknownCodec = f.read(8044);
    }
    unknownCodec[20] = '\x34';  // the format tag: no codec mpv knows
    unknownCodec[21] = '\x12';
    QByteArray noise;
    for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    struct Case {
        const char* name;
        QByteArray content;
        bool onDisk = true;
    };
    const Case cases[] = {
        {"noise named .mp3", noise},
        {"an empty file", {}},
        {"a WAV of an unknown codec", unknownCodec},
        {"removed after it was chosen", {}, false},
    };
    const QString next = dir.filePath("next.wav");
    ASSERT_TRUE(writeToneWav(next, 1.0));
    int at = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QStringLiteral("item%1.mp3").arg(++at));
        if (c.onDisk) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        errors = 0;
        player->Open(file);
        ASSERT_TRUE(waitReal([&] { return errors > 0; }));
        runFor(500);
        EXPECT_EQ(errors, 1);
        EXPECT_EQ(player->PlayState(), media::kClosed);
        EXPECT_EQ(player->ReadyState(), media::kReadyUninitialized);
        EXPECT_TRUE(player->ErrorDescription().startsWith(QStringLiteral("Unable to open ") + file))
            << player->ErrorDescription().toStdString();
        EXPECT_THROW(player->play(), MediaError);

        player->Open(next);
        ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete; }));
        events.clear();
        player->play();
        EXPECT_TRUE(waitReal([&] { return sawEvent(media::kPlaying, media::kStopped); }));
        EXPECT_EQ(errors, 1);
    }
}

// Damaged files that still open: each either plays what sound it holds and
// reports stopped at its end, or, holding none, fails with one error event
// as an item lost during play does (stopped, nothing open). Never does one
// read playing without end: the playout waits for that stop to go on. mpv
// reaches the end of an item with no sound unpaused in some runs and paused
// in others, so each file plays into the null output and into a sound
// server of the test's own.
TEST_F(MpvMediaTest, ADamagedFileThatOpensPlaysWhatItHoldsOrFailsAndNeverPlaysOnWithoutEnd) {
    testing::PulseServer server;
    ASSERT_TRUE(server.start()) << server.why().toStdString();
    QProcessEnvironment env;
    server.addClientEnvironment(env);
    for (const QString& name : env.keys()) qputenv(name.toUtf8().constData(), env.value(name).toUtf8());

    QByteArray whole;
    {
        QFile f(tone);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        whole = f.readAll();
    }
    const auto withDataSize = [&](QByteArray wav, quint32 bytes) {
        for (int k = 0; k < 4; ++k) wav[40 + k] = static_cast<char>((bytes >> (8 * k)) & 0xff);
        return wav;
    };
    const QString longTone = dir.filePath("long.wav");
    ASSERT_TRUE(writeToneWav(longTone, 60.0));
    enum class Ends { Stopped, Fails };
    struct Case {
        const char* name;
        QByteArray content;  // of the file opened; empty: the minute-long tone
        Ends ends;
        double heldUpTo;  // the most it may report as its length, in seconds
        bool emptiedAfterOpen = false;
    };
    const Case cases[] = {
        {"the first second of the tone, its header claiming three", whole.left(44 + 44100 * 2), Ends::Stopped, 1.05},
        {"its header only", withDataSize(whole.left(44), 0), Ends::Fails, 0},
        {"its header only, claiming three seconds", whole.left(44), Ends::Fails, 0},
        {"its header and one sample", withDataSize(whole.left(46), 2), Ends::Fails, 0.01},
        {"a minute-long tone emptied after it was opened", {}, Ends::Stopped, 60, true},
    };
    int at = 0;
    for (const char* output : {"null", "pulse"}) {
        player = std::make_unique<MpvMediaPlayer>(nullptr, QString::fromLatin1(output));
        player->setPlayStateChangeHandler([this](int o, int n) { events.push_back({o, n}); });
        player->setErrorHandler([this] { ++errors; });
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(output) + ": " + c.name);
            QString file = longTone;
            if (c.emptiedAfterOpen) {
                file = dir.filePath(QStringLiteral("emptied%1.wav").arg(++at));
                ASSERT_TRUE(QFile::copy(longTone, file));
            } else {
                file = dir.filePath(QStringLiteral("damaged%1.wav").arg(++at));
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.content);
            }
            errors = 0;
            player->Open(file);
            ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete || errors > 0; }));
            ASSERT_EQ(errors, 0) << "it opens";
            EXPECT_LE(player->Duration(), c.heldUpTo);
            if (c.emptiedAfterOpen) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            }
            events.clear();
            player->play();
            ASSERT_TRUE(waitReal([&] { return sawEvent(media::kPlaying, media::kStopped); }, 20000))
                << "still playing at " << player->CurrentPosition();
            EXPECT_EQ(player->PlayState(), media::kStopped);
            if (c.ends == Ends::Stopped) {
                EXPECT_EQ(errors, 0);
                EXPECT_EQ(player->ReadyState(), media::kReadyComplete);
            } else {
                EXPECT_EQ(errors, 1);
                EXPECT_TRUE(player->ErrorDescription().startsWith(QStringLiteral("Playback of ") + file))
                    << player->ErrorDescription().toStdString();
                EXPECT_EQ(player->ReadyState(), media::kReadyUninitialized);
                EXPECT_THROW(player->play(), MediaError);
            }
        }
    }
}

// Items slow to come: a stream whose server holds its answer, and a file on
// a path that stalls after its first 8 KB (a named pipe). Each holds until
// the test lets it go; meanwhile the player reads opening, raises nothing and
// refuses to play. Once the data comes the item opens and plays: nothing is
// given up for the time it waited.
TEST_F(MpvMediaTest, AnItemSlowToComeOpensAndPlaysWhenItsDataComes) {
    struct Case {
        const char* name;
        bool stream;
    };
    for (const Case c : {Case{"a stream held before its first byte", true}, Case{"a pipe held after 8 KB", false}}) {
        SCOPED_TRACE(c.name);
        const QString pipePath = dir.filePath(QStringLiteral("held%1.wav").arg(c.stream));
        std::unique_ptr<testing::HeldFeed> feed;
        QString item = pipePath;
        if (c.stream) {
            auto server = std::make_unique<testing::HeldStreamServer>(testing::liveToneWav(3), 0);
            ASSERT_TRUE(server->listening());
            item = server->url();
            feed = std::move(server);
        } else {
            auto pipe = std::make_unique<testing::HeldPipe>(pipePath, testing::liveToneWav(3), 8192);
            ASSERT_TRUE(pipe->made());
            feed = std::move(pipe);
        }
        errors = 0;
        player->Open(item);
        ASSERT_TRUE(waitReal([&] { return feed->holding(); }));
        EXPECT_EQ(player->PlayState(), media::kClosed);
        EXPECT_EQ(player->ReadyState(), media::kReadyLoading);
        EXPECT_THROW(player->play(), MediaError);
        EXPECT_EQ(errors, 0);

        feed->release();
        ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete || errors > 0; }));
        ASSERT_EQ(errors, 0) << player->ErrorDescription().toStdString();
        player->play();
        EXPECT_TRUE(waitReal([&] { return player->CurrentPosition() >= 1.0 || errors > 0; }));
        EXPECT_EQ(errors, 0) << player->ErrorDescription().toStdString();
        player->Stop();
    }
}

// Items mpv cannot seek in, slow to come: a pipe that holds after its first
// 8 KB (mpv has read less than a second of it when it opens) and a stream
// whose server gives no length and holds the same way (mpv has read all of
// it when it opens). Neither tells a part of it as its length: the pipe's is
// unknown, the stream's its whole. Each plays to its real end and stops there.
TEST_F(MpvMediaTest, AnItemThatCannotBeSeekedTellsNoPartOfItAsItsLengthAndPlaysToItsEnd) {
    constexpr double kSeconds = 6;
    struct Case {
        const char* name;
        bool stream;
        bool lengthKnown;
    };
    for (const Case c : {Case{"a pipe", false, false}, Case{"a stream with no length", true, true}}) {
        SCOPED_TRACE(c.name);
        const QString pipePath = dir.filePath(QStringLiteral("unseekable%1.wav").arg(c.stream));
        std::unique_ptr<testing::HeldFeed> feed;
        QString item = pipePath;
        if (c.stream) {
            auto server = std::make_unique<testing::HeldStreamServer>(testing::liveToneWav(kSeconds), 8192);
            ASSERT_TRUE(server->listening());
            item = server->url();
            feed = std::move(server);
        } else {
            auto pipe = std::make_unique<testing::HeldPipe>(pipePath, testing::liveToneWav(kSeconds), 8192);
            ASSERT_TRUE(pipe->made());
            feed = std::move(pipe);
        }
        errors = 0;
        player->Open(item);
        ASSERT_TRUE(waitReal([&] { return feed->holding(); }));
        feed->release();
        ASSERT_TRUE(waitReal([&] { return player->ReadyState() == media::kReadyComplete || errors > 0; }));
        ASSERT_EQ(errors, 0) << player->ErrorDescription().toStdString();
        if (c.lengthKnown) {
            // Known once mpv has read it to its end.
            ASSERT_TRUE(waitReal([&] { return player->Duration() > 0; }));
            EXPECT_NEAR(player->Duration(), kSeconds, 0.05);
            EXPECT_NEAR(player->SelectionEnd(), kSeconds, 0.05);
        } else {
            EXPECT_EQ(player->Duration(), 0.0);
            EXPECT_EQ(player->SelectionEnd(), -1.0);
        }
        player->play();
        double furthest = 0;
        ASSERT_TRUE(waitReal(
            [&] {
                furthest = std::max(furthest, player->CurrentPosition());
                return player->PlayState() != media::kPlaying || errors > 0;
            },
            60'000));
        EXPECT_EQ(errors, 0) << player->ErrorDescription().toStdString();
        EXPECT_EQ(player->PlayState(), media::kStopped);
        EXPECT_GT(furthest, kSeconds - 0.5);
    }
}

}  // namespace snv
