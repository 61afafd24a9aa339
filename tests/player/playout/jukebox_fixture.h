#pragma once
// A jukebox on virtual time: its own install folder and music database, the
// simulated players under the virtual scheduler, and a stand-in selection
// engine that fills slots from a fixture library in order.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/event_queue.h"
#include "platform/form.h"
#include "platform/media_sim.h"
#include "platform/scheduler.h"
#include "player/library/schema.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/settings/log_lines.h"
#include "player/selection/selection_call.h"
#include "player/state.h"

namespace snv::testing {

struct FixtureSong {
    QString title;          // the slot title is title & " - " & artist
    double duration = 180;  // seconds; 0 = a stream of unknown length
    bool onDisk = true;     // false: the file is missing
    double start = 0, end = -1, mixIn = 0, mixOut = 0;
    int vol = 0;
    bool fadeIn = false;
    // Filled by the fixture.
    QString file;
    long long recId = 0;
};

class JukeboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        hadHome_ = qEnvironmentVariableIsSet("SNV_HOME");
        oldHome_ = qgetenv("SNV_HOME");
        qputenv("SNV_HOME", home.path().toUtf8());
        resetState();
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::clearCallLog();
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
        setAutoRun([this] { engineFill(); });
        Snv1State& st = state();
        st.Run_Mode = 0;
        // The request page's nightly job counts as done today: the playout
        // scenarios run without it.
        st.First_Run = 0;
        st.Log_Mode = 0;
        st.Log_Path = LogFileName(clock.now());
        st.DB_Path = home.filePath(QStringLiteral("dj1.mdb"));
    }
    void TearDown() override {
        resetAllForms();
        setAutoRun({});
        setMediaPlayerFactory({});
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::clearCallLog();
        resetState();
        if (hadHome_) {
            qputenv("SNV_HOME", oldHome_);
        } else {
            qunsetenv("SNV_HOME");
        }
    }

    // Writes the library: a music database with one row per song (RecIDs in
    // order from 1), the files of the songs that are on disk, and the
    // simulated players' catalogue.
    void makeLibrary(std::vector<FixtureSong> list) {
        QString error;
        ASSERT_TRUE(CreateMusicDatabase(state().DB_Path, &error)) << error.toStdString();
        Database db = Database::open(state().DB_Path);
        QDir().mkpath(home.filePath(QStringLiteral("music")));
        for (std::size_t i = 0; i < list.size(); ++i) {
            FixtureSong& s = list[i];
            s.file = home.filePath(QStringLiteral("music/song%1.mp3").arg(i + 1));
            if (s.onDisk) {
                QFile f(s.file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                SimMediaItem item;
                item.duration = s.duration;
                SimMediaPlayer::catalogue().add(s.file, item);
            }
            ASSERT_TRUE(db.executeNative(
                QStringLiteral("INSERT INTO Recordings1 (Title, Artist, \"Long title\") VALUES (?1, 'Band', ?2)"),
                {Value(s.title), Value(s.file)}));
            s.recId = static_cast<long long>(i + 1);
        }
        songs = std::move(list);
    }
    // n ordinary songs of 180 s on disk, "Song 1" .. "Song n".
    static std::vector<FixtureSong> plainSongs(int n) {
        std::vector<FixtureSong> list;
        for (int i = 1; i <= n; ++i) {
            FixtureSong s;
            s.title = QStringLiteral("Song %1").arg(i);
            list.push_back(s);
        }
        return list;
    }
    static QString slotTitle(const FixtureSong& s) { return s.title + QStringLiteral(" - Band"); }

    // The stand-in engine: the next song of the library into slot Ply_Ld.
    void engineFill() {
        ++engineCalls;
        if (songs.empty()) return;
        Snv1State& st = state();
        SlotTable& t = st.Sl_Table;
        const FixtureSong& s = songs[static_cast<std::size_t>(nextSong++) % songs.size()];
        const int slot = st.Ply_Ld;
        t.Sl_File[slot] = s.file;
        t.Sl_Title[slot] = slotTitle(s);
        t.Sl_RecId[slot] = s.recId;
        t.Sl_Start[slot] = s.start;
        t.Sl_End[slot] = s.end;
        t.Sl_MixIn[slot] = s.mixIn;
        t.Sl_MixOut[slot] = s.mixOut;
        t.Sl_Vol[slot] = s.vol;
        t.Sl_FadeIn[slot] = s.fadeIn;
        t.Sl_Special[slot] = 0;
        t.Sl_State[slot] = 1;
        t.Sl_Done[slot] = 0;
        st.Sel_File = s.file;
    }

    SimMediaPlayer& player(int n) { return static_cast<SimMediaPlayer&>(Ply_Objs(n)); }
    // The time of this player's first call that starts with `prefix`; -1 when none.
    long long callTime(int n, const QString& prefix) {
        const SimMediaPlayer* p = &player(n);
        for (const SimMediaCall& c : SimMediaPlayer::callLog())
            if (c.player == p && c.call.startsWith(prefix)) return c.atMs;
        return -1;
    }
    QByteArray logFile() const {
        QFile f(home.filePath(LogFileName(clock.now()).mid(QStringLiteral("C:\\ktrvsnv\\").size())));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The titles of the daily log's "Complete at:" lines of player n, in order.
    QStringList completedBy(int n) const {
        const QString mark = QStringLiteral("- DJ %1 > ").arg(n);
        QStringList titles;
        for (const QString& line : QString::fromUtf8(logFile()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const qsizetype at = line.indexOf(mark);
            if (line.startsWith(QLatin1String("Complete at:")) && at >= 0) titles << line.mid(at + mark.size());
        }
        return titles;
    }

    // Slot n (1..6, or 14 for the seventh player) chosen from song i and
    // opened in its player as the load cycle opens items: with the load flag
    // up, so the player window's events mark nothing.
    void openSlot(int n, int song) {
        SlotTable& t = state().Sl_Table;
        const FixtureSong& s = songs[static_cast<std::size_t>(song)];
        t.Sl_File[n] = s.file;
        t.Sl_Title[n] = slotTitle(s);
        t.Sl_RecId[n] = s.recId;
        t.Sl_State[n] = 2;
        t.Sl_Done[n] = 0;
        state().Ld_Busy = 1;
        Ply_Objs(n == 14 ? 7 : n).Open(s.file);
        sched.runFor(100);
        state().Ld_Busy = 0;
    }

    QTemporaryDir home;
    VirtualClock clock{45458.5};  // 15 June 2024, 12:00:00
    VirtualScheduler sched{clock};
    std::vector<FixtureSong> songs;
    int nextSong = 0;
    int engineCalls = 0;

private:
    QByteArray oldHome_;
    bool hadHome_ = false;
};

}  // namespace snv::testing
