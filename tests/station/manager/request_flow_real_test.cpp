// The listener request flow end to end: listeners post to the server's
// request file on the test FTP server (as the request page does: one line a
// post, only while the file exists), the station manager's web cycle takes
// and resets it through the real transfer control, and the main program's
// intake check raises the songs' requests. Every post is taken exactly once.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/itemfile.h"
#include "platform/transfer_curl.h"
#include "player/requests/intake.h"
#include "player/state.h"
#include "station/manager/request_exchange.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/real_time.h"

namespace snv {
namespace {

using station::frmStationMgr;
using testing::TestFtpServer;
namespace fx = selection::fixtures;

class RequestFlowTest : public testing::WebTest {
protected:
    testing::ShortTransferTimes times;
    void SetUp() override {
        WebTest::SetUp();
        QString error;
        ASSERT_TRUE(fx::makeMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        for (const char* t : kSongs) {
            selection::SongRow r;
            r[song::Title] = Value(QString::fromLatin1(t));
            ASSERT_GT(fx::addSong(db, r), 0);
        }
        Snv1State& p = snv::state();
        p.Dir_Interval = 10;
        for (int i = 1; i <= 5; ++i) p.Dir_Recent[i] = QStringLiteral("None");
    }
    void settle(frmStationMgr& w) {
        testing::waitReal([&] { return !w.Inet1().StillExecuting(); }, 15000);
        testing::runFor(30);
    }
    // A request pass of the station manager's web cycle, its transfer run to its end.
    void stationPass(frmStationMgr& w) {
        station::SnvstState& st = station::state();
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        settle(w);
    }
    void mainCheck() {
        IntakeCheck(snv::state(), view, db, QStringLiteral("c:\\ktrvsnv\\"), clock.now());
        clock.advanceMs(60 * 1000);
    }
    // Appends a listener's post as the request page does; false when the page fails (no file).
    bool post(const TestFtpServer& server, const QByteArray& text) {
        QFile f(server.folderB() + QStringLiteral("/FM53749/newreq.txt"));
        if (!f.exists() || !f.open(QIODevice::Append)) return false;
        f.write(text + "\r\n");
        return true;
    }
    long long requests(const char* title) {
        return db.scalar(QStringLiteral("SELECT RTW FROM Recordings1 WHERE Title = ?1"), {Value(title)})
            .value_or(Value())
            .toInt();
    }
    static constexpr const char* kSongs[] = {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta", "Eta", "Theta"};
    Database db;
    IntakeView view;
};

TEST_F(RequestFlowTest, EveryPostIsTakenOnceOverAResetRoundAndHostilePostsStayOneItem) {
    TestFtpServer server;
    ASSERT_TRUE(server.start());
    accounts(server.accountA(), server.accountB());
    settingsRow();
    frmStationMgr& w = load();
    loggedIn();
    ASSERT_TRUE(QDir().mkpath(server.folderB() + QStringLiteral("/FM53749")));
    {
        QFile f(server.folderB() + QStringLiteral("/FM53749/newreq.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("None\r\n");
    }
    std::map<QString, int> posted;
    int refused = 0, next = 0;
    const QByteArray hostile[] = {"\"",           "Alpha, Beta",  "None of these", QByteArray(10000, 'x'),
                                  "<b>Gamma</b>", "Say \"Delta\""};
    for (int round = 0; round < 90; ++round) {
        if (round < 70) {
            // A refused listener tries the same title later (the titles keep their
            // order, so the intake's duplicate rule never applies).
            for (int i = 0; i < 5; ++i) {
                const char* title = kSongs[next % 8];
                if (post(server, title)) {
                    ++posted[QString::fromLatin1(title)];
                    ++next;
                } else {
                    ++refused;
                }
            }
            if (round % 10 == 0) post(server, hostile[(round / 10) % 6]);
        }
        stationPass(w);
        mainCheck();
        stationPass(w);
        mainCheck();
    }
    for (const char* t : kSongs) EXPECT_EQ(requests(t), posted[QString::fromLatin1(t)]) << t;
    int total = 0;
    for (auto& [t, n] : posted) total += n;
    EXPECT_GT(total, 300);
    // A reset round ran: the main program counts from its fresh start.
    EXPECT_LT(Val(view.label12), 200);
    EXPECT_EQ(w.exchange().state().phase, station::req_phase::Idle);
    EXPECT_FALSE(QFile::exists(server.folderB() + QStringLiteral("/FM53749/newreq.hld")));
    // Hostile posts were single items: nothing matched a song through them.
    EXPECT_TRUE(view.report.contains(QStringLiteral("Alpha, Beta - NOT FOUND")));
    EXPECT_TRUE(view.report.contains(QStringLiteral("<b>Gamma</b> - NOT FOUND")));
    EXPECT_TRUE(view.report.contains(QStringLiteral("Say 'Delta' - NOT FOUND")));
    EXPECT_GT(refused, 0);  // posts met the moment between the swap's renames
}

}  // namespace
}  // namespace snv
