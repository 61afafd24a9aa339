// The library editor's preview tab on virtual time: cue points set and
// tried on the simulated player, the fades of the preview timer, the rate
// slider and the volume spinner; and one real-player check of the end cue a
// newly opened file fills in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <memory>
#include <optional>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/media_display.h"
#include "platform/media_mpv.h"
#include "platform/media_sim.h"
#include "platform/paths.h"
#include "platform/scheduler.h"
#include "platform/text.h"
#include "platform/wav.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/song_table.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"

namespace snv {
namespace {

using selection::SongRow;
namespace fixtures = selection::fixtures;

QString installed(const QString& file) { return QStringLiteral("c:\\ktrvsnv\\") + file; }

// What the tests read back from the database and the window.
class PreviewFixture : public testing::LibraryEditorTest {
protected:
    long long addRow(const QString& file, const std::function<void(SongRow&)>& edit) {
        SongRow r = fixtures::playableSong(fixtures::baseNow(), file, QStringLiteral("Band"));
        r[song::LongTitle] = Value(installed(file));
        if (edit) edit(r);
        const long long id = fixtures::addSong(db, r);
        EXPECT_GT(id, 0) << db.lastError().toStdString();
        return id;
    }
    double column(long long id, int ordinal) {
        Recordset rs;
        if (!rs.open(db, QStringLiteral("SELECT * FROM Recordings1 WHERE RecID = ?"), {Value(id)}) ||
            !rs.hasCurrentRow())
            return -12345;
        return rs.value(ordinal).toDouble();
    }
    ScriptedDialogs boxes;
};

class PreviewTest : public PreviewFixture {
protected:
    void SetUp() override {
        PreviewFixture::SetUp();
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::clearCallLog();
        sched = std::make_unique<VirtualScheduler>(clock);
    }
    void TearDown() override {
        PreviewFixture::TearDown();
        sched.reset();
        SimMediaPlayer::catalogue().clear();
    }

    // A song row whose file, in the install folder, the simulated player
    // knows as `length` seconds long (0: a stream without end).
    long long song(const QString& file, double length, const std::function<void(SongRow&)>& edit = {}) {
        writeFile(file, "sim");
        SimMediaItem item;
        item.duration = length;
        SimMediaPlayer::catalogue().add(MapPath(installed(file)), item);
        return addRow(file, edit);
    }
    // The editor on its preview tab, on this row with its file open.
    frmSonvareDb& preview(long long id) {
        frmSonvareDb& w = frmSonvareDb::instance();
        if (!w.Visible()) w.Show();
        if (w.ActiveMoviePreview().PlayState() == media::kPlaying) w.ActiveMoviePreview().Stop();
        if (!w.Data1.Recordset().setBookmark(id)) {
            w.Data1.Refresh();  // a row added after the editor was loaded
            EXPECT_TRUE(w.Data1.Recordset().setBookmark(id));
        }
        w.SSTab1.setTab(4);
        MediaPlayer& p = w.ActiveMoviePreview();
        EXPECT_TRUE(sched->runUntil([&] { return p.ReadyState() == media::kReadyComplete; }, 5000));
        sched->settle();
        return w;
    }
    // The operator types an end cue and saves.
    static void typeEndCue(frmSonvareDb& w, const char* text) {
        w.txtFields(31).setText(QString::fromLatin1(text));
        w.cmdUpdate_Click();
    }
    static SimMediaPlayer& player(frmSonvareDb& w) { return static_cast<SimMediaPlayer&>(w.ActiveMoviePreview()); }

    std::unique_ptr<VirtualScheduler> sched;
};

TEST_F(PreviewTest, OpenedFileFillsOnlyAMissingEndCueWithItsKnownLength) {
    struct Case {
        const char* file;
        double length;
        double endPos;
        double expected;
    } cases[] = {
        {"missing.wav", 200, -1, 200},
        {"cued.wav", 200, 150.5, 150.5},
        {"stream.wav", 0, -1, -1},  // a stream has no length: the cue stays -1
    };
    for (const Case& c : cases) {
        const long long id = song(c.file, c.length, [&](SongRow& r) { r[song::EndPos] = Value(c.endPos); });
        frmSonvareDb& w = preview(id);
        EXPECT_EQ(column(id, song::EndPos), c.expected) << c.file;
        EXPECT_EQ(Val(w.txtFields(31).Text()), c.expected) << c.file;
    }
}

TEST_F(PreviewTest, WithoutARowOrAFileEveryStepIsSkippedSilently) {
    frmSonvareDb& w = frmSonvareDb::instance();
    w.Show();
    w.SSTab1.setTab(4);
    w.ActiveMoviePreview_OpenStateChange(media::kOpenOpening, media::kOpenOpen);
    for (auto press : {&frmSonvareDb::SetStart_Click, &frmSonvareDb::SetEnd_Click, &frmSonvareDb::SetMixIn_Click,
                       &frmSonvareDb::SetMixOut_Click, &frmSonvareDb::TestStart_Click, &frmSonvareDb::TestMixIn_Click,
                       &frmSonvareDb::TestMixOut_Click, &frmSonvareDb::TestEnd_Click})
        (w.*press)();
    EXPECT_EQ(w.ActiveMoviePreview().PlayState(), media::kClosed);

    // A row whose file cannot be opened: nothing is taken from the player.
    const long long id = addRow(QStringLiteral("gone.wav"), [](SongRow& r) {
        r[song::StartPos] = Value(1.5);
        r[song::EndPos] = Value(250);
        r[song::MixOut] = Value(4);
    });
    w.Data1.Refresh();
    ASSERT_TRUE(w.Data1.Recordset().setBookmark(id));
    boxes.answerMsgBox(vbOK, QStringLiteral("There's Something Wrong With This File"));
    w.SSTab1.setTab(1);
    w.SSTab1.setTab(4);
    boxes.verifyDone();
    for (auto press : {&frmSonvareDb::SetStart_Click, &frmSonvareDb::SetEnd_Click, &frmSonvareDb::SetMixOut_Click,
                       &frmSonvareDb::TestEnd_Click, &frmSonvareDb::APTimer_Timer})
        (w.*press)();
    EXPECT_EQ(column(id, song::StartPos), 1.5);
    EXPECT_EQ(column(id, song::EndPos), 250);
    EXPECT_EQ(column(id, song::MixOut), 4);
}

TEST_F(PreviewTest, SetButtonsStoreThePlayersPositionWithItsFractions) {
    const long long id = song("song.wav", 200, [](SongRow& r) {
        r[song::EndPos] = Value(180);
        r[song::MixOut] = Value(3);
    });
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    // Mix Out counts from the selection end the Mix Out trial left.
    w.TestMixOut_Click();
    p.pause();
    p.setCurrentPosition(170.5);
    w.SetMixOut_Click();
    EXPECT_EQ(column(id, song::MixOut), 9.5);
    EXPECT_EQ(w.txtFields(29).Text(), "9.5");

    struct Case {
        void (frmSonvareDb::*press)();
        double at;
        int ordinal;
        double expected;
    } cases[] = {
        {&frmSonvareDb::SetStart_Click, 10.25, song::StartPos, 10.25},
        {&frmSonvareDb::SetStart_Click, 10.25, song::Size, 13.25},  // Mix In three seconds after the start
        {&frmSonvareDb::SetMixIn_Click, 12.75, song::Size, 12.75},
        {&frmSonvareDb::SetEnd_Click, 150.5, song::EndPos, 150.5},
    };
    for (const Case& c : cases) {
        p.setCurrentPosition(c.at);
        (w.*c.press)();
        EXPECT_EQ(column(id, c.ordinal), c.expected) << c.ordinal;
    }
    // While playing, the position of the moment counts.
    w.TestStart_Click();
    sched->runFor(2500);
    w.SetEnd_Click();
    EXPECT_EQ(column(id, song::EndPos), 12.75);
}

// A Set button pressed while a box holds what cannot be stored writes
// neither the cue nor the edit: the operator is told and corrects it first.
TEST_F(PreviewTest, SetButtonsWriteNothingOverAnEditThatCannotBeStored) {
    const long long id = song("song.wav", 200, [](SongRow& r) {
        r[song::StartPos] = Value(1.5);
        r[song::EndPos] = Value(180);
        r[song::Size] = Value(6);
        r[song::MixOut] = Value(3);
    });
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    w.TestMixOut_Click();
    p.pause();
    p.setCurrentPosition(170.5);
    for (CommandButton* b : {&w.SetStart, &w.SetEnd, &w.SetMixIn, &w.SetMixOut}) {
        SCOPED_TRACE(b->Caption().toStdString());
        w.txtFields(2).setText("Song (edit)");
        w.Text2.setText("1:2x");
        boxes.answerMsgBox(vbOK, "Length: '1:2x' is not a length (h:mm:ss)");
        static_cast<QPushButton*>(b->widget())->click();
        boxes.verifyDone();
        EXPECT_EQ(w.txtFields(2).Text(), "Song (edit)");
        EXPECT_EQ(w.Text2.Text(), "1:2x");
        for (const auto& [ordinal, stored] :
             {std::pair{song::StartPos, 1.5}, {song::EndPos, 180.0}, {song::Size, 6.0}, {song::MixOut, 3.0}})
            EXPECT_EQ(column(id, ordinal), stored) << ordinal;
    }
    // Corrected, the cue is stored with the edit.
    w.Text2.setText("0:03:20");
    static_cast<QPushButton*>(w.SetEnd.widget())->click();
    EXPECT_EQ(column(id, song::EndPos), 170.5);
    EXPECT_NEAR(column(id, song::Length), TimeSerial(0, 3, 20), kOneSecond / 10);
    EXPECT_EQ(w.Data1.Recordset().value(song::Title).toText(), "Song (edit)");
}

TEST_F(PreviewTest, TestEndFixesAMissingOrTooLargeEndCueAndPlaysTheLastTwentySeconds) {
    struct Case {
        const char* file;
        double length;
        const char* typed;
        double stored;
        std::optional<double> from;  // nothing: no seek, playing starts where the player stands
    } cases[] = {
        {"a.wav", 200, "-1", 200, 180},         {"b.wav", 200, "250", 200, 180},
        {"c.wav", 200, "150.5", 150.5, 130.5},  {"d.wav", 20, "-1", 20, std::nullopt},  // 20 s or less: no seek
        {"e.wav", 200, "10", 10, std::nullopt},                                         // a negative start is refused
    };
    for (const Case& c : cases) {
        const long long id = song(c.file, c.length);
        frmSonvareDb& w = preview(id);
        typeEndCue(w, c.typed);
        const qsizetype before = player(w).calls().size();
        w.TestEnd_Click();
        MediaPlayer& p = w.ActiveMoviePreview();
        EXPECT_EQ(column(id, song::EndPos), c.stored) << c.file;
        EXPECT_EQ(p.SelectionEnd(), c.stored) << c.file;
        EXPECT_EQ(p.PlayState(), media::kPlaying) << c.file;
        bool sought = false;
        for (const QString& call : player(w).calls().mid(before))
            if (call.startsWith(QLatin1String("CurrentPosition=")) && !call.endsWith(QLatin1String(" refused")))
                sought = true;
        EXPECT_EQ(sought, c.from.has_value()) << c.file;
        EXPECT_EQ(p.CurrentPosition(), c.from.value_or(0)) << c.file;
        p.Stop();
    }
}

TEST_F(PreviewTest, TestMixOutPlaysTheOutroOrTheWholeShortStretch) {
    struct Case {
        const char* file;
        const char* typedEnd;
        double mixOut;
        double end;
        double from;
    } cases[] = {
        {"a.wav", "180", 9.5, 180, 170.5},
        {"b.wav", "-1", 3, 200, 197},  // no end cue: the file's length
        {"c.wav", "20", 30, 20, 0},    // Mix Out longer than the stretch: from the beginning
    };
    for (const Case& c : cases) {
        const long long id = song(c.file, 200, [&](SongRow& r) { r[song::MixOut] = Value(c.mixOut); });
        frmSonvareDb& w = preview(id);
        typeEndCue(w, c.typedEnd);
        w.TestMixOut_Click();
        MediaPlayer& p = w.ActiveMoviePreview();
        EXPECT_EQ(p.SelectionEnd(), c.end) << c.file;
        EXPECT_EQ(p.CurrentPosition(), c.from) << c.file;
        EXPECT_EQ(p.PlayState(), media::kPlaying) << c.file;
        EXPECT_EQ(column(id, song::EndPos), Val(QString::fromLatin1(c.typedEnd))) << "the trial stores nothing";
        p.Stop();
    }
}

TEST_F(PreviewTest, OnlyTheStartAndMixInTrialsOfAFadeInStartQuieter) {
    const long long fading = song("fade.wav", 200, [](SongRow& r) {
        r[song::FadeIn] = Value(true);
        r[song::EndPos] = Value(180);
    });
    const long long plain = song("plain.wav", 200, [](SongRow& r) { r[song::EndPos] = Value(180); });
    struct Case {
        long long row;
        void (frmSonvareDb::*press)();
        int expected;
    } cases[] = {
        {fading, &frmSonvareDb::TestStart_Click, -1500}, {fading, &frmSonvareDb::TestMixIn_Click, -1500},
        {fading, &frmSonvareDb::TestMixOut_Click, -700}, {fading, &frmSonvareDb::TestEnd_Click, -700},
        {plain, &frmSonvareDb::TestStart_Click, -700},   {plain, &frmSonvareDb::TestMixIn_Click, -700},
    };
    for (const Case& c : cases) {
        frmSonvareDb& w = preview(c.row);
        MediaPlayer& p = w.ActiveMoviePreview();
        p.setVolume(-700);
        (w.*c.press)();
        EXPECT_EQ(p.Volume(), c.expected) << c.row;
        EXPECT_EQ(p.PlayState(), media::kPlaying);
    }
}

TEST_F(PreviewTest, AStopBeforeATrialResetsOnlyAPlayingPreview) {
    const long long id = song("song.wav", 200, [](SongRow& r) {
        r[song::StartPos] = Value(0);
        r[song::Size] = Value(5);
        r[song::EndPos] = Value(180);
    });
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    // Playing: the start trial after the intro trial plays on past the Mix In point.
    w.TestMixIn_Click();
    EXPECT_EQ(p.SelectionEnd(), 5);
    sched->runFor(1000);
    w.TestStart_Click();
    EXPECT_EQ(p.SelectionEnd(), 200);
    EXPECT_EQ(p.Volume(), -1);
    sched->runFor(6000);
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    // Stopped at the end of the intro: the next trial keeps its selection and volume.
    w.TestMixIn_Click();
    p.setVolume(-700);
    sched->runFor(6000);
    ASSERT_EQ(p.PlayState(), media::kStopped);
    w.TestStart_Click();
    EXPECT_EQ(p.SelectionEnd(), 5);
    EXPECT_EQ(p.Volume(), -700);
}

TEST_F(PreviewTest, TheTimerFadesOutInsideTheMixOutPeriod) {
    const long long id = song("song.wav", 180, [](SongRow& r) {
        r[song::FadeOut] = Value(true);
        r[song::MixOut] = Value(3);
        r[song::EndPos] = Value(180);
    });
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    w.TestStart_Click();
    sched->runFor(900);
    EXPECT_EQ(p.Volume(), 0) << "outside the mix-out period nothing fades";
    w.TestMixOut_Click();  // stops the playing preview at -1, plays the last 3 s
    for (int expected : {-223, -445, -667}) {
        sched->runFor(300);
        EXPECT_EQ(p.Volume(), expected);
        EXPECT_EQ(w.txtFields(33).Text(), QString::number(expected));
    }
    sched->runFor(3000);
    EXPECT_EQ(p.PlayState(), media::kStopped);
    const int atEnd = p.Volume();
    sched->runFor(900);
    EXPECT_EQ(p.Volume(), atEnd) << "a stopped preview is left alone";
}

TEST_F(PreviewTest, WithoutAnEndCueEveryTickFadesAndMixOutZeroEndsTheTickQuietly) {
    struct Case {
        const char* file;
        double mixOut;
        int volume;       // after one tick
        const char* box;  // the volume box after that tick
    } cases[] = {
        {"a.wav", 3, -222, "-222"}, {"b.wav", 0, 0, "before"},  // the tick ends before the box is written
    };
    for (const Case& c : cases) {
        const long long id = song(c.file, 200, [&](SongRow& r) {
            r[song::FadeOut] = Value(true);
            r[song::MixOut] = Value(c.mixOut);
        });
        frmSonvareDb& w = preview(id);
        typeEndCue(w, "-1");
        MediaPlayer& p = w.ActiveMoviePreview();
        p.setVolume(0);
        w.TestStart_Click();
        w.txtFields(33).setText(QStringLiteral("before"));
        SkipLog skipped;
        sched->runFor(300);
        EXPECT_EQ(p.Volume(), c.volume) << c.file;
        EXPECT_EQ(w.txtFields(33).Text(), c.box) << c.file;
        EXPECT_TRUE(skipped.entries().isEmpty()) << skipped.entries().join(QLatin1Char('\n')).toStdString();
        p.Stop();
    }
}

TEST_F(PreviewTest, TheTimerFadesInUpToTheMixInPointThenSetsThePlayingVolume) {
    const long long id = song("song.wav", 180, [](SongRow& r) {
        r[song::FadeIn] = Value(true);
        r[song::StartVol] = Value(-300);
        r[song::StartPos] = Value(0);
        r[song::Size] = Value(5);
        r[song::MixOut] = Value(3);
        r[song::EndPos] = Value(180);
    });
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    w.TestStart_Click();
    EXPECT_EQ(p.Volume(), -1500);
    // (1500 + 300) over 5 s at three ticks a second: 120 a tick.
    for (int expected : {-1380, -1260, -1140}) {
        sched->runFor(300);
        EXPECT_EQ(p.Volume(), expected);
    }
    // Full volume is the most the player takes; past the Mix In point the row's volume.
    sched->runFor(6000);
    EXPECT_EQ(p.Volume(), -300);
    EXPECT_EQ(w.txtFields(33).Text(), "-300");
}

TEST_F(PreviewTest, TheRateSliderSetsThePlayersRateAndShowsItInThePlainNumberForm) {
    const long long id = song("song.wav", 200);
    frmSonvareDb& w = preview(id);
    EXPECT_EQ(w.Slider1.Value(), 5);
    struct Case {
        int position;
        double rate;
        const char* caption;
    } cases[] = {
        {0, 0.5, "Change Playback Rate =  .5"},
        {10, 1.5, "Change Playback Rate =  1.5"},
        {7, 1.2, "Change Playback Rate =  1.2"},
        {5, 1.0, "Change Playback Rate =  1"},
    };
    for (const Case& c : cases) {
        w.Slider1.setValue(c.position);
        EXPECT_EQ(w.ActiveMoviePreview().Rate(), c.rate);
        EXPECT_EQ(w.Frame15.Caption(), c.caption);
    }
}

TEST_F(PreviewTest, TheVolumeSpinnerStoresThePlayingVolumeWithinItsRange) {
    const long long id = song("song.wav", 200);
    frmSonvareDb& w = preview(id);
    MediaPlayer& p = w.ActiveMoviePreview();
    EXPECT_EQ(w.VolUpDn.Min(), -9000);
    EXPECT_EQ(w.VolUpDn.Max(), 1);
    EXPECT_EQ(w.VolUpDn.Increment(), 100);
    w.txtFields(32).setText("-8950");
    w.VolUpDn.stepDown();
    EXPECT_EQ(w.txtFields(32).Text(), "-9000");
    EXPECT_EQ(column(id, song::StartVol), -9000);
    EXPECT_EQ(p.Volume(), -9000);
    // The top value 1 is stored; the player refuses it and keeps its volume.
    w.txtFields(32).setText("-50");
    w.VolUpDn.stepUp();
    EXPECT_EQ(w.txtFields(32).Text(), "1");
    EXPECT_EQ(column(id, song::StartVol), 1);
    EXPECT_EQ(p.Volume(), -9000);
}

// The real player on the null output: opening a generated tone fills the
// row's missing end cue with the tone's length.
TEST_F(PreviewFixture, RealPlayerFillsAMissingEndCueWithTheFilesLength) {
    setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "null"); });
    ASSERT_TRUE(writeToneWav(home.filePath("tone.wav"), 1.5));
    const long long id = addRow(QStringLiteral("tone.wav"), [](SongRow& r) { r[song::EndPos] = Value(-1); });
    frmSonvareDb& w = frmSonvareDb::instance();
    w.Show();
    w.SSTab1.setTab(4);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000 && column(id, song::EndPos) == -1) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    EXPECT_NEAR(column(id, song::EndPos), 1.5, 0.1);
    EXPECT_NEAR(Val(w.txtFields(31).Text()), 1.5, 0.1);
}

// The real player on the null output: a file that exists but holds no sound
// is refused by the player's error event, and the preview tab says so.
TEST_F(PreviewFixture, RealPlayerRefusingAFileShowsTheRepairBox) {
    setMediaPlayerFactory([](QWidget* host) { return std::make_unique<MpvMediaPlayer>(host, "null"); });
    QByteArray text;
    for (int i = 0; i < 60; ++i) text += "This is a note about the song, not a sound.\n";
    writeFile("notes.mp3", text);
    const long long id = addRow(QStringLiteral("notes.mp3"), {});
    frmSonvareDb& w = frmSonvareDb::instance();
    w.Show();
    ASSERT_TRUE(w.Data1.Recordset().setBookmark(id));
    boxes.answerMsgBox(vbOK, QStringLiteral("There's Something Wrong With This File"));
    w.SSTab1.setTab(4);
    EXPECT_TRUE(testing::waitReal([&] { return boxes.pending() == 0; }, 10000));
    boxes.verifyDone();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "You Need To REPAIR This File");
    EXPECT_TRUE(w.previewFile().isEmpty()) << "opened again when the operator comes back";
}

// On virtual time: an open the preview tab started counts as refused when
// the player reports an error, or holds no file when the limit passes; a
// slow open that ends in time shows nothing.
TEST_F(PreviewTest, AnOpenThatFailsOrNeverEndsShowsTheRepairBox) {
    struct Case {
        const char* name;
        bool failsToOpen;
        int openLatencyMs;
        bool refused;
    } cases[] = {
        {"error event", true, 50, true},
        {"no file by the limit", false, 100000, true},
        {"slow but in time", false, 3000, false},
    };
    for (const Case& c : cases) {
        const QString file = QString::fromLatin1(c.name).replace(' ', '_') + ".mp3";
        writeFile(file, "sim");
        SimMediaItem item;
        item.failsToOpen = c.failsToOpen;
        item.openLatencyMs = c.openLatencyMs;
        SimMediaPlayer::catalogue().add(MapPath(installed(file)), item);
        const long long id = addRow(file, {});
        frmSonvareDb& w = frmSonvareDb::instance();
        if (!w.Visible()) w.Show();
        w.SSTab1.setTab(0);
        w.Data1.Refresh();
        ASSERT_TRUE(w.Data1.Recordset().setBookmark(id));
        if (c.refused) boxes.answerMsgBox(vbOK, QStringLiteral("There's Something Wrong With This File"));
        w.SSTab1.setTab(4);
        sched->runFor(70000);
        boxes.verifyDone();
        EXPECT_EQ(w.previewFile().isEmpty(), c.refused) << c.name;
        EXPECT_EQ(w.ActiveMoviePreview().OpenState() == media::kOpenOpen, !c.refused) << c.name;
    }
}

// The preview shows its control bar and tracker under the player: play,
// pause and stop drive the player, the time and the tracker follow it on the
// preview tick, and a position chosen on the tracker is what Set Start stores.
TEST_F(PreviewTest, TheControlBarDrivesThePlayerAndTheTrackerChoosesThePosition) {
    const long long id = song(QStringLiteral("tune.mp3"), 180);
    frmSonvareDb& w = preview(id);
    MediaControlBar* bar = w.previewControls();
    ASSERT_NE(bar, nullptr);
    MediaPlayer& p = w.ActiveMoviePreview();
    w.APTimer_Timer();
    EXPECT_TRUE(bar->isVisibleTo(w.PreviewHost.widget()));
    EXPECT_TRUE(bar->tracker()->isVisibleTo(bar));
    const QRect host = w.PreviewHost.widget()->rect();
    EXPECT_EQ(bar->geometry().bottom(), host.bottom());
    EXPECT_EQ(bar->width(), host.width());
    EXPECT_EQ(bar->timeLabel()->text(), "0:00 / 3:00");
    EXPECT_FALSE(bar->pauseButton()->isEnabled());

    bar->playButton()->click();
    EXPECT_EQ(p.PlayState(), media::kPlaying);
    sched->runFor(42000);
    w.APTimer_Timer();
    EXPECT_EQ(bar->timeLabel()->text(), "0:42 / 3:00");
    EXPECT_NEAR(bar->tracker()->value(), 42000, 400);
    bar->pauseButton()->click();
    EXPECT_EQ(p.PlayState(), media::kPaused);
    bar->stopButton()->click();
    EXPECT_EQ(p.PlayState(), media::kStopped);

    // The operator drags the tracker to 1:30 and lets go.
    bar->tracker()->setSliderDown(true);
    bar->tracker()->setValue(90000);
    bar->tracker()->setSliderDown(false);
    EXPECT_DOUBLE_EQ(p.CurrentPosition(), 90.0);
    EXPECT_EQ(bar->timeLabel()->text(), "1:30 / 3:00");
    w.SetStart_Click();
    EXPECT_EQ(column(id, song::StartPos), 90.0);

    // The player's ShowControls and ShowTracker show and hide the panels.
    p.setShowTracker(false);
    w.APTimer_Timer();
    EXPECT_FALSE(bar->tracker()->isVisibleTo(bar));
    p.setShowControls(false);
    w.APTimer_Timer();
    EXPECT_FALSE(bar->isVisibleTo(w.PreviewHost.widget()));
}

}  // namespace
}  // namespace snv
