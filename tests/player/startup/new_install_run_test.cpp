// A new install as its owner meets it, through the program's own start on
// virtual time with simulated players: the demonstration install plays by
// itself without silence at the set changes and plays a listener's request
// that reaches newreq.snf, no setting touched; an install that is no
// demonstration says once, while requests wait with the intake off, where
// the intake is switched on.
#include <gtest/gtest.h>

#include <QFile>
#include <memory>

#include "platform/database.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/itemfile.h"
#include "platform/media_sim.h"
#include "platform/prev_instance.h"
#include "platform/scheduler.h"
#include "platform/screen.h"
#include "player/library/demo_library.h"
#include "player/playout/player_set.h"
#include "player/requests/mailfrm.h"
#include "player/requests/request.h"
#include "player/selection/selection_host.h"
#include "player/startup/db_files.h"
#include "player/startup/demo_install.h"
#include "player/startup/startup.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"

namespace snv {
namespace {

class NewInstallRunTest : public testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        SimMediaPlayer::catalogue().clear();
        SimMediaPlayer::catalogue().setProbeFiles(true);  // the demonstration's tones at their own length
        SimMediaPlayer::clearCallLog();
        setMediaPlayerFactory([](QWidget*) { return std::make_unique<SimMediaPlayer>(); });
    }
    void TearDown() override {
        endMainRun();
        StartupTest::TearDown();
        sched.reset();
        setMediaPlayerFactory({});
        SimMediaPlayer::catalogue().clear();
    }
    // The program started as the owner starts it; time moves from here on.
    void start() {
        Main();
        ASSERT_FALSE(programEnded());
        sched = std::make_unique<VirtualScheduler>(clock);
    }
    long long field(const QString& title, const char* column) const {
        Database db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        return db
            .scalar(QStringLiteral("SELECT \"%1\" FROM Recordings1 WHERE Title = ?1").arg(QLatin1String(column)),
                    {Value(title)})
            .value_or(Value(-1))
            .toInt();
    }

    std::unique_ptr<VirtualScheduler> sched;
};

TEST_F(NewInstallRunTest, TheDemonstrationPlaysWithoutSilenceAndPlaysAListenersRequest) {
    QString error;
    ASSERT_EQ(MakeDemoInstall(64, &error), 64) << error.toStdString();
    ScriptedDialogs boxes;  // nothing asks, nothing tells
    start();
    ASSERT_TRUE(Mailfrm::isLoaded());
    EXPECT_TRUE(Mailfrm::instance().TimerMail.Enabled());

    // A listener's post, as the station manager writes it into newreq.snf.
    const QString title = DemoSongs(64)[40].title;
    const QString slotTitle = title + QStringLiteral(" - ") + DemoSongs(64)[40].artist;
    writeFile("newreq.snf", "None\r\n" + ItemText(title).toUtf8() + "\r\n");

    // An hour: every item that starts, and the moments nothing is audible.
    const long long t0 = sched->nowMs();
    bool wasPlaying[8] = {};
    QStringList started;
    int sets = 0, sevenths = 0;
    long long firstMs = -1, requestedMs = -1;
    sched->runUntil(
        [&] {
            for (int n = 1; n <= 7; ++n) {
                const bool playing = Ply_Objs(n).PlayState() == media::kPlaying;
                if (playing && !wasPlaying[n]) {
                    const QString t = state().Sl_Table.Sl_Title[n == 7 ? 14 : n];
                    started << QStringLiteral("%1 P%2 %3").arg((sched->nowMs() - t0) / 1000.0).arg(n).arg(t);
                    if (n == 1) ++sets;
                    if (n == 7) ++sevenths;
                    if (firstMs < 0) firstMs = sched->nowMs();
                    if (t == slotTitle && field(title, "Request This Month") > 0 && requestedMs < 0)
                        requestedMs = sched->nowMs();
                }
                wasPlaying[n] = playing;
            }
            return false;
        },
        60 * 60 * 1000);
    ASSERT_GE(firstMs, 0) << "nothing played";
    EXPECT_LT(firstMs - t0, 60 * 1000);
    // Seven items a set, the seventh while the next set is loaded.
    EXPECT_GE(sets, 5) << started.join('\n').toStdString();
    EXPECT_GE(sevenths, sets - 1) << started.join('\n').toStdString();
    // No silence from the first item on (a tenth of a second at most, the
    // tick's step between a song's end and the next start).
    QStringList silent;
    const long long endMs = sched->nowMs();
    for (long long from = firstMs; from + 100 <= endMs; from += 100) {
        if (SimMediaPlayer::audibleDuring(from, from + 100).empty())
            silent << QStringLiteral("%1 s").arg((from - firstMs) / 1000.0);
    }
    EXPECT_TRUE(silent.isEmpty()) << silent.size() << " silent tenths, at "
                                  << silent.mid(0, 20).join(", ").toStdString();

    // The request was taken in and played.
    EXPECT_GE(requestedMs, 0) << started.join('\n').toStdString();
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(NewInstallRunTest, AnInstallThatIsNoDemonstrationSaysOnceWhereToSwitchTheIntakeOn) {
    ASSERT_TRUE(EnsureInstallDatabases());
    ScriptedDialogs none;
    start();
    ASSERT_FALSE(Mailfrm::isLoaded());
    SkipLog log;
    const auto said = [&log] { return log.entries().filter(QStringLiteral("View > Auto Requests")).size(); };
    const auto ticks = [this](int n) { sched->runFor(10'000LL * n); };
    ticks(3);
    writeFile("newreq.snf", "None\r\n");
    ticks(3);
    EXPECT_EQ(said(), 0) << "nothing waits";

    writeFile("newreq.snf", "None\r\nSome Song\r\n");
    ticks(3);
    writeFile("newreq.snf", "None\r\nSome Song\r\nAnother Song\r\n");
    ticks(30);
    EXPECT_EQ(said(), 1) << log.entries().join('\n').toStdString();

    // Switched on in its window: it takes them in, and nothing more is said.
    Mailfrm& intake = Mailfrm::instance();
    intake.Show();
    intake.Check1.setValue(1);
    intake.Command1_Click();  // "Update": the next tick checks
    ticks(3);
    EXPECT_EQ(intake.Label12.Caption(), "3");
    EXPECT_EQ(said(), 1);

    // Switched off again: what it took is not waiting; a new request is, and is said.
    intake.Check1.setValue(0);
    ticks(6);
    EXPECT_EQ(said(), 1);
    writeFile("newreq.snf", "None\r\nSome Song\r\nAnother Song\r\nA Third Song\r\n");
    ticks(6);
    EXPECT_EQ(said(), 2) << log.entries().join('\n').toStdString();
    none.verifyDone();
}

}  // namespace
}  // namespace snv
