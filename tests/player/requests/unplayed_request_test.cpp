// A listener's request for a song whose file cannot be played, from the
// intake through the program's selection engine to the players, on virtual
// time with simulated players: the song never plays, and the request is not
// taken for played. It is said as not playable, with the listener's words, on
// the status page the station manager publishes and in the intake window.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/datetime.h"
#include "platform/paths.h"
#include "player/requests/intake.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/requests/status_out.h"
#include "player/selection/selection_host.h"
#include "player/startup/dj_main.h"
#include "shared/status_files.h"
#include "tests/player/playout/jukebox_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/song_fixtures.h"

namespace snv::testing {
namespace {

class UnplayedRequestTest : public JukeboxTest {
protected:
    void SetUp() override {
        JukeboxTest::SetUp();
        selection::selectionHost().setRandom(&random);
    }
    // A station of its own at `hour`:00 today: sixty songs of two minutes and
    // the intake's memory fresh.
    void station(int hour) {
        resetAllForms();
        db.close();
        resetState();
        setAutoRun({});  // the program's engine
        clock.set(DatePart(clock.now()) + TimeSerial(hour, 0, 0));
        SimMediaPlayer::catalogue().clear();
        Snv1State& st = state();
        st.Run_Mode = 0;
        st.First_Run = 0;
        st.Log_Mode = kLogOff;
        st.DB_Path = home.filePath(QStringLiteral("dj%1.mdb").arg(hour));
        st.Dir_Interval = 10;
        st.Dir_LastTime = clock.now();
        for (int i = 1; i <= 5; ++i) st.Dir_Recent[i] = QStringLiteral("None");
        QString error;
        ASSERT_TRUE(selection::fixtures::makeMusicDatabase(st.DB_Path, &error)) << error.toStdString();
        db = Database::open(st.DB_Path, &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        QDir().mkpath(home.filePath("music"));
        for (int i = 1; i <= 60; ++i) add(QStringLiteral("Song %1").arg(i), SimMediaItem{120.0, 50, 0, false, {}, {}});
        started.clear();
        statusLines.clear();
    }
    void TearDown() override {
        selection::selectionHost().setRandom(nullptr);
        db.close();
        JukeboxTest::TearDown();
    }
    // A playable song of two minutes whose file the players open as `item` says.
    void add(const QString& title, const SimMediaItem& item) {
        selection::SongRow row = selection::fixtures::playableSong(clock.now() - 1, title, QStringLiteral("Band"));
        const QString file = home.filePath(QStringLiteral("music/%1.mp3").arg(title).replace(u'"', u'_'));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        SimMediaPlayer::catalogue().add(file, item);
        row[song::LongTitle] = Value(file);
        ASSERT_GT(selection::fixtures::addSong(db, row), 0);
    }
    // A listener posts `words`; the intake takes it in (its window loaded).
    void listenerAsks(const QByteArray& words) {
        QFile f(home.filePath("newreq.snf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("None\r\n" + words + "\r\n");
        f.close();
        Mailfrm::instance();
        IntakeView view;
        IntakeCheck(state(), view, db, QStringLiteral("c:\\ktrvsnv\\"), clock.now());
        ASSERT_EQ(view.label14, "1") << view.results[0].toStdString();
    }
    // The first line of each status list written while `ms` pass, and the
    // titles the players started, in order.
    void run(long long ms) {
        bool playing[8] = {};
        const QString ready = MapPath(StatusReadyPath());
        sched.runUntil(
            [&] {
                for (int n = 1; n <= 7; ++n) {
                    const bool now = Ply_Objs(n).PlayState() == media::kPlaying;
                    if (now && !playing[n]) started << state().Sl_Table.Sl_Title[PlayerSlot(n)];
                    playing[n] = now;
                }
                if (QFile::exists(ready)) {
                    if (const auto items = ReadStatusItems()) statusLines << items->value(0);
                    QFile::remove(ready);
                }
                return false;
            },
            ms);
    }

    selection::SeededRandom random{7};
    Database db;
    QStringList started, statusLines;
};

TEST_F(UnplayedRequestTest, ARequestedSongThatCannotBePlayedIsSaidNotPlayableWithTheListenersWords) {
    SimMediaItem randomBytes;
    randomBytes.failsToOpen = true;
    SimMediaItem neverOpens;
    neverOpens.openLatencyMs = 3'600'000;
    struct Case {
        const char* name;
        SimMediaItem item;
    };
    const Case cases[] = {
        {"its file is random bytes", randomBytes},
        {"its file is still opening when its turn comes", neverOpens},
    };
    int hour = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        station(hour++);
        add(QStringLiteral("Say \"Hi\""), c.item);
        // The listener writes the title's double quotes as apostrophes, as
        // the web song list shows them.
        const QString words = QStringLiteral("Say 'Hi'");
        listenerAsks(words.toUtf8());
        // A web request plays no sooner than half an hour after it came.
        clock.set(clock.now() + TimeSerial(0, 31, 0));
        Request::instance();
        DJMain::instance().mnu_File_Run_Click();
        run(6 * 60'000);

        ASSERT_GE(started.size(), 3);
        for (const QString& t : started) EXPECT_FALSE(t.startsWith(QLatin1String("Say"))) << t.toStdString();
        ASSERT_FALSE(statusLines.isEmpty());
        const QString said = QStringLiteral("Sorry, we could not play your request for '") + words + QLatin1Char('\'');
        EXPECT_TRUE(statusLines.back().contains(said)) << statusLines.back().toStdString();
        const QString report = Mailfrm::instance().Report.Text();
        EXPECT_TRUE(report.contains(words + QStringLiteral(" - CANNOT BE PLAYED - "))) << report.toStdString();
        // Said once, not again when the song's next request would come.
        EXPECT_EQ(report.count(QStringLiteral("CANNOT BE PLAYED")), 1) << report.toStdString();
        // An hour later the page no longer says it.
        EXPECT_TRUE(requests::StatusLineText(QString(), state(), clock.now()).contains(said));
        EXPECT_FALSE(requests::StatusLineText(QString(), state(), clock.now() + TimeSerial(1, 1, 0)).contains(said));
    }
}

}  // namespace
}  // namespace snv::testing
