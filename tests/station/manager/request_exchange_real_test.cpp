// The request exchange against the test FTP server behaving as real hosts
// do (a page engine holding the request file open, renames over a file
// refused, a delete refused), through the real transfer control on
// loopback: a listener page posts all the time, but only while newreq.txt
// exists (as the request page does), the main program's side of the
// handshake words runs between the passes, over several reset rounds and a
// complete web update. Every accepted post is taken exactly once, no held or
// temporary request file is left, the live file is there after every pass,
// and the longest run of refused posts during a swap stays short.

#include <fcntl.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <iostream>

#include "platform/event_queue.h"
#include "platform/transfer_curl.h"
#include "station/manager/request_exchange.h"
#include "tests/station/manager/web_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/ftp_server_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

using station::frmStationMgr;
using testing::MainStandIn;
using testing::TestFtpServer;

// The transfers the station manager has started so far (ReplyWatch counts
// them): the listeners' wait for a request file is measured in the station
// manager's steps, which a loaded machine does not stretch.
int transfersStarted = 0;

// A listener's request page on the server: appends one line a post to an
// existing request file and never makes one.
struct Poster {
    QString file;
    bool burst = true;  // listeners keep posting; else only while a swap is under way
    bool gone = false;  // the listeners have left: no post at all
    QByteArray title;   // every post asks for this title ("" each post its own)
    QStringList accepted;
    int next = 0, refused = 0;
    int run = 0, longestRun = 0;  // refused posts in a row
    QElapsedTimer runSince;
    qint64 longestRunMs = 0;
    // Transfers started from the first refused post of a run to the post
    // after it: the station manager's steps while the listeners had no file.
    int runFromTransfer = 0, longestRunTransfers = 0;

    void post() {
        if (gone) return;
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (fd < 0) {
            ++refused;
            if (run++ == 0) {
                runSince.start();
                runFromTransfer = transfersStarted;
            }
            return;
        }
        // Every seventh post holds a comma and a double quote.
        const QByteArray text = !title.isEmpty()
                                    ? title
                                    : "Post " + QByteArray::number(next) + (next % 7 == 0 ? ", \"please\"" : "");
        const QByteArray line = text + "\r\n";
        const bool written = ::write(fd, line.constData(), static_cast<size_t>(line.size())) == line.size();
        ::close(fd);
        if (!written) return;
        accepted << QString::fromUtf8(text).replace(QLatin1Char('"'), QLatin1Char('\''));
        ++next;
        if (run > 0) {
            longestRun = std::max(longestRun, run);
            longestRunMs = std::max(longestRunMs, runSince.elapsed());
            longestRunTransfers = std::max(longestRunTransfers, transfersStarted - runFromTransfer);
            run = 0;
        }
    }
};

// The real transfer control, counting the requests that got no reply (a
// time-out, a lost connection): on a loaded machine a slow reply costs a
// pass, which says nothing about how many passes a step needs.
struct ReplyWatch {
    class Watched : public TransferControl {
    public:
        explicit Watched(int& unanswered) : unanswered_(unanswered) { use(transferSettings()); }
        bool StillExecuting() const override { return inner_->StillExecuting(); }
        void Execute(const TransferRequest& request) override {
            ++transfersStarted;
            inner_->Execute(request);
        }
        void Cancel() override { inner_->Cancel(); }
        long ResponseCode() const override { return inner_->ResponseCode(); }
        QString ResponseInfo() const override { return inner_->ResponseInfo(); }
        // A control of the settings in use now in place of this one, as a
        // new start of the program has: the old one finishes what it still
        // does after a cancel (a send's temporary removed) unseen.
        void renew() {
            inner_->Cancel();
            inner_->StateChanged = nullptr;
            retired_.push_back(std::move(inner_));
            use(transferSettings());
        }

    private:
        void use(const TransferSettings& settings) {
            inner_ = std::make_unique<CurlTransfer>(settings);
            inner_->StateChanged = [this](int st) {
                const long code = inner_->ResponseCode();
                if (st == inet_state::Error && (code < 100 || code >= 600)) ++unanswered_;
                if (StateChanged) StateChanged(st);
            };
        }
        int& unanswered_;
        std::unique_ptr<CurlTransfer> inner_;
        std::vector<std::unique_ptr<CurlTransfer>> retired_;
    };
    int unanswered = 0;
    Watched* control = nullptr;  // the last one made
    ScopedTransferHooks hooks{{[this] {
        auto made = std::make_unique<Watched>(unanswered);
        control = made.get();
        return made;
    }}};
};

class ExchangeRealTest : public testing::WebTest {
protected:
    // The passes of one wait that may lose a reply (see passesUntil).
    static constexpr int kUnansweredPasses = 5;
    // The longest the transfers of a pass may take to end: only a transfer that hangs comes near it.
    static constexpr int kSettleMs = 180000;
    static void ended(bool ended, frmStationMgr& w) {
        if (!ended) {
            ADD_FAILURE() << "the transfers did not end within " << kSettleMs / 1000 << " s: state "
                          << station::state().Inet_State << ", " << w.Label10.Caption().toStdString();
        }
    }
    testing::ShortTransferTimes times;
    ReplyWatch replies;

    // The station manager started again: its start's login cycle run.
    void startedAndLoggedIn(frmStationMgr& w) {
        startedAgain(w);
        ScriptedDialogs boxes;  // a start asks nothing: the stored answer holds
        w.Web_Check();
    }

    // Runs the pass's transfers to their end as settle does; the first time
    // a swap step of the first round runs, the station manager is stopped
    // there (the transfer cut off as it ran) and started again, its start's
    // login cycle run.
    void settleStopping(frmStationMgr& w, Poster& poster, QSet<int>& stoppedAt, bool stopping) {
        for (int stops = 0; stops < 8; ++stops) {
            int stopAt = -1;
            ended(testing::waitReal(
                      [&] {
                          const station::RequestExchange& x = w.requests().exchange();
                          if (x.swapping()) poster.post();
                          else if (poster.burst)
                              for (int i = 0; i < 4; ++i) poster.post();
                          if (stopping && x.swapping() && w.transfer().busy() && !stoppedAt.contains(x.state().phase)) {
                              stopAt = x.state().phase;
                              return true;
                          }
                          return !w.transfer().busy() && EventQueue::pending() == 0;
                      },
                      kSettleMs),
                  w);
            if (stopAt < 0) return;
            stoppedAt.insert(stopAt);
            startedAndLoggedIn(w);
        }
    }

    // Runs the transfers of the pass (and those that follow at once) to
    // their end while the listeners post.
    void settle(frmStationMgr& w, Poster& poster) {
        ended(testing::waitReal(
                  [&] {
                      // A burst: a few listeners at each look; during a swap one, to time the refusals finely.
                      if (w.requests().exchange().swapping()) poster.post();
                      else if (poster.burst)
                          for (int i = 0; i < 4; ++i) poster.post();
                      return !w.transfer().busy() && EventQueue::pending() == 0;
                  },
                  kSettleMs),
              w);
    }
    // A request pass of the web cycle (after the status cycle that comes between two passes).
    // `settlePass` waits for the pass's transfers (by default as settle does).
    void stationPass(frmStationMgr& w, Poster& poster, const std::function<void()>& settlePass = {}) {
        station::SnvstState& st = station::state();
        if (!w.webCycle().passTurn()) {
            w.Web_Check();
            settle(w, poster);
        }
        if (st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        if (settlePass) settlePass();
        else settle(w, poster);
    }
    // A request pass as stationPass runs it; true when every request of it got its reply.
    bool answeredPass(frmStationMgr& w, Poster& poster) {
        const int before = replies.unanswered;
        stationPass(w, poster);
        return replies.unanswered == before;
    }
    // Request passes until `done`, at most `tries`, each followed by `after`:
    // how many got every reply (what a test bounds: a slow reply on a loaded
    // machine costs a pass and says nothing of the step) and how many lost
    // one. Those have a cap of their own, kUnansweredPasses: a command the
    // host never answers fails the test there, long before the cap on tries.
    struct PassCount {
        int answered = 0, unanswered = 0;
    };
    PassCount passesUntil(frmStationMgr& w, Poster& poster, const std::function<bool()>& done, int tries,
                          const std::function<void()>& after = {}) {
        PassCount n;
        for (int t = 0; t < tries && !done(); ++t) {
            if (n.unanswered == kUnansweredPasses) {
                ADD_FAILURE() << n.unanswered << " passes got no reply to a request (a time-out or a lost "
                              << "connection) and " << n.answered << " got every reply: the host does not answer";
                break;
            }
            if (answeredPass(w, poster)) ++n.answered;
            else ++n.unanswered;
            if (after) after();
        }
        return n;
    }
    // `count` request passes, the main program taking the new requests after each.
    void passesTaken(frmStationMgr& w, Poster& poster, MainStandIn& main, int count) {
        for (int pass = 0; pass < count; ++pass) {
            stationPass(w, poster);
            main.check(home.path());
        }
    }
    // A complete web update run to its end, one Timer2 tick per ended transfer.
    bool webUpdate(frmStationMgr& w, Poster& poster) {
        station::state().Full_Upd = true;
        w.webUpdate().Start_WebUpdate(29, false);
        for (int i = 0; i < 40 && w.Timer2.Enabled(); ++i) {
            settle(w, poster);
            w.Timer2.fire();
        }
        settle(w, poster);
        return !w.Timer2.Enabled() && w.Label12.Caption() == QLatin1String("Web update Complete!");
    }
    // The install folder and the station's folders on a fresh server in
    // mode, the window loaded and logged in; the live request file's path.
    QString startOn(TestFtpServer& server, const char* mode) {
        // nullptr: the server is already started.
        if (mode) {
            EXPECT_TRUE(server.start(QString::fromLatin1(mode)));
        }
        accounts(server.accountA(), server.accountB());
        settingsRow();
        updateFiles(false);
        writeFile(QStringLiteral("web/req3a.txt"), "<html>\r\n");
        for (const char* f : {"newreq.snf", "reqclear.snf", "reqstate.snf", "requpd.snf", "reqget.snf"})
            QFile::remove(home.filePath(QString::fromLatin1(f)));
        writeFile(QStringLiteral("newreq.snf"), "None\r\n");
        load();
        loggedIn();
        const QString folder = server.folderB() + QStringLiteral("/FM53749");
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(QDir().mkpath(server.folderA() + QStringLiteral("/FM53749")));
        EXPECT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.txt"), "None\r\n"));
        return folder;
    }
    // startOn for a station whose first complete update is behind it, its
    // page header and status list in the install folder.
    QString startWithPages(TestFtpServer& server, const char* mode) {
        const QString folder = startOn(server, mode);
        writeFile(QStringLiteral("station/fload274.txt"), "Complete\r\n");
        pages();
        return folder;
    }
    // The posts still on the server are taken; each accepted post was taken
    // once, in order, and no held or temporary request file is left.
    // inOrder false: a held file that could not be read for a while has its
    // last lines taken after the new file's first ones.
    void expectEveryPostTakenOnce(frmStationMgr& w, Poster& poster, MainStandIn& main, const QString& folder,
                                  bool swapsEnd = true, bool inOrder = true) {
        poster.gone = true;
        // Passes until every post is taken and the swap under way has ended:
        // a host that refuses at random may leave the last posts taken while
        // the held file still waits for its delete.
        const auto swapUnderWay = [&] {
            return QFile::exists(folder + QStringLiteral("/newreq.hld")) ||
                   (swapsEnd && QFile::exists(folder + QStringLiteral("/newreq.swp")));
        };
        for (int extra = 0; extra < 30 && (main.requests().size() < poster.accepted.size() || swapUnderWay());
             ++extra) {
            stationPass(w, poster);
            main.check(home.path());
        }
        QStringList got = main.requests(), want = poster.accepted;
        if (!inOrder) {
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), want.join(QLatin1Char('|')).toStdString());
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.hld")));
        if (swapsEnd) {
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.swp")));
        }
    }
    void endCase() {
        resetAllForms();
        stationDb().executeNative("DELETE FROM \"Transfer\"", {});
        station::resetState();
        station::state().Stn_Id = QStringLiteral("FM53749");
    }
};

TEST_F(ExchangeRealTest, EveryAcceptedPostIsTakenOnceWhateverTheServerRefuses) {
    struct Case {
        const char* mode;
        const char* refusal;  // a line of the server's log that shows the mode at work ("" none)
    };
    for (const Case& c : {Case{"normal", ""}, Case{"inuse", "RNFR newreq.txt"}, Case{"norename", ""},
                          Case{"nodelete", "DELE newreq.hld"}}) {
        SCOPED_TRACE(c.mode);
        TestFtpServer server;
        const QString folder = startOn(server, c.mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        // A held file of an earlier run that a rename over it meets (refused in "norename").
        if (QByteArray(c.mode) == "norename") {
            ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.hld"), ""));
        }

        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        int missingAfterPass = 0, updates = 0, pass = 0;
        for (; pass < 300 && (main.resets < 3 || updates == 0); ++pass) {
            // Listeners post until the main program asks for a reset, then
            // stay quiet (but for the swap) until the round is done, so that
            // it can start; a complete web update's swap after the first round.
            if (main.resets == 1 && updates == 0) {
                EXPECT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
                ++updates;
            }
            poster.burst = main.line <= 255;
            stationPass(w, poster);
            if (!QFile::exists(poster.file)) ++missingAfterPass;
            main.check(home.path());
        }
        expectEveryPostTakenOnce(w, poster, main, folder);
        EXPECT_GT(poster.accepted.size(), 300);
        EXPECT_GE(main.resets, 3);
        EXPECT_EQ(updates, 1);
        EXPECT_EQ(missingAfterPass, 0);
        EXPECT_EQ(w.requests().exchange().state().phase, station::req_phase::Idle);
        if (*c.refusal) {
            EXPECT_GE(server.log().count(QLatin1String(c.refusal)), 2) << server.log().join('|').toStdString();
        }
        // The listeners met the swaps' moment without a request file: no
        // more than the one step that puts the new file back.
        EXPECT_LE(poster.longestRunTransfers, 2);
        std::cout << "[ mode " << c.mode << " ] passes " << pass << ", posts " << poster.accepted.size() << ", refused "
                  << poster.refused << ", longest refused run " << poster.longestRun << " posts / "
                  << poster.longestRunMs << " ms / " << poster.longestRunTransfers << " transfers\n";
        endCase();
    }
}

// A host without rename rights, and one whose quota refuses every upload:
// no reset round can end (the swap needs a rename and an upload), but the
// takes go on, so every post is still taken once and the live file stays.
TEST_F(ExchangeRealTest, WhereNoSwapCanEndThePostsAreStillTakenOnce) {
    for (const char* mode : {"norenameall", "quota"}) {
        SCOPED_TRACE(mode);
        TestFtpServer server;
        const QString folder = startOn(server, mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        int missingAfterPass = 0;
        for (int pass = 0; pass < 60; ++pass) {
            stationPass(w, poster);
            if (!QFile::exists(poster.file)) ++missingAfterPass;
            main.check(home.path());
        }
        // (Without renames the new file of a round stays beside the live one.)
        expectEveryPostTakenOnce(w, poster, main, folder, QByteArray(mode) != "norenameall");
        EXPECT_GT(poster.accepted.size(), 100);
        EXPECT_EQ(main.resets, 0);
        EXPECT_EQ(missingAfterPass, 0);
        EXPECT_EQ(poster.refused, 0);
        endCase();
    }
}

// Hosts that refuse listings or answer them 450 (each also holding the
// request file open now and then), and a host without rename rights on a new
// install (no request file yet): a complete web update brings the request
// file, the live file is there after every pass, and every accepted post is
// taken once. Where renames work the reset rounds complete; where none does,
// the takes go on without them.
TEST_F(ExchangeRealTest, HostsRefusingListingsOrRenamesGetTheirRequestFileAndEveryPostOnce) {
    struct Case {
        const char* mode;
        bool newInstall;  // no request file on the server at the start
        int resets;       // reset rounds to wait for
    };
    for (const Case& c : {Case{"nolist", true, 1}, Case{"nolist,inuse", false, 2}, Case{"list450,inuse", false, 2},
                          Case{"norenameall", true, 0}}) {
        SCOPED_TRACE(c.mode);
        TestFtpServer server;
        const QString folder = startOn(server, c.mode);
        ASSERT_FALSE(HasFatalFailure());
        if (c.newInstall) {
            ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/newreq.txt")));
        }
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        // A new install's first complete web update puts the request file
        // (listeners meet an error page until its swap is through).
        ASSERT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
        // (Counted are the passes whose requests all got their replies.)
        const auto fileThere = [&] { return QFile::exists(poster.file); };
        const int firstPasses = passesUntil(w, poster, fileThere, 12).answered;
        ASSERT_TRUE(QFile::exists(poster.file));
        if (c.newInstall) {
            EXPECT_LE(firstPasses, 2);
            poster.refused = poster.run = poster.longestRun = 0;
            poster.longestRunMs = poster.longestRunTransfers = 0;
        }
        int missingAfterPass = 0, pass = 0;
        for (; pass < 200 && (main.resets < c.resets || pass < 20); ++pass) {
            poster.burst = main.line <= 255 || c.resets == 0;
            stationPass(w, poster);
            if (!QFile::exists(poster.file)) ++missingAfterPass;
            main.check(home.path());
        }
        expectEveryPostTakenOnce(w, poster, main, folder);
        EXPECT_GT(poster.accepted.size(), 100);
        EXPECT_GE(main.resets, c.resets);
        EXPECT_EQ(missingAfterPass, 0);
        EXPECT_LE(poster.longestRunTransfers, 2);
        if (c.resets == 0) {
            EXPECT_EQ(main.resets, 0);
        }
        // The listings were refused and the names asked for one by one.
        if (QByteArray(c.mode).startsWith("nolist") || QByteArray(c.mode).startsWith("list450")) {
            EXPECT_GE(server.log().filter(QStringLiteral("NLST")).size(), 1);
            EXPECT_GE(server.log().filter(QStringLiteral("SIZE newreq")).size(), 1);
        }
        std::cout << "[ mode " << c.mode << (c.newInstall ? " new install" : "") << " ] passes to the request file "
                  << firstPasses << ", then " << pass << ", posts " << poster.accepted.size() << ", taken "
                  << main.requests().size() << ", resets " << main.resets << ", refused " << poster.refused
                  << ", longest refused run " << poster.longestRun << " posts / " << poster.longestRunMs << " ms / "
                  << poster.longestRunTransfers << " transfers\n";
        endCase();
    }
}

// A host of the table below: its server modes, whether it renames, and
// whether the install is new (no request file on the server yet).
struct QuietHost {
    const char* mode;
    bool renames;
    bool newInstall;
};

// Server modes as a part of a test's name: "nolist,nosize550" is "NolistNosize550".
std::string modesName(const char* modes) {
    std::string name;
    bool first = true;
    for (const char* c = modes; *c; ++c) {
        if (*c == ',') {
            first = true;
            continue;
        }
        name += first ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        first = false;
    }
    return name;
}

class ExchangeRealHostTest : public ExchangeRealTest, public ::testing::WithParamInterface<QuietHost> {};

// Hosts that say little about their files, each also holding its request
// files open at random moments ("in use" to a download, an append or the
// live file's rename): listings refused with SIZE and MDTM not served (502)
// or refused for every name (550), and an account without the list right
// (all of them refused, pyftpdlib's own permission); each with and without
// rename rights, on a new install or with a request file there. The
// listeners post throughout the swaps and the station manager is stopped and
// started again at each step of the first one. The request file is there
// after every pass (but for one pass after a stop between the renames),
// every accepted post is taken exactly once, and where renames work the
// reset rounds complete.
TEST_P(ExchangeRealHostTest, HostsThatSayLittleAboutTheirFilesKeepTheRequestFileAndTakeEveryPostOnce) {
    const QuietHost& c = GetParam();
    TestFtpServer server;
    ASSERT_TRUE(server.start(QString::fromLatin1(c.mode), {QStringLiteral("--seed"), QStringLiteral("50")}));
    const QString folder = startWithPages(server, nullptr);
    ASSERT_FALSE(HasFatalFailure());
    if (c.newInstall) {
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/newreq.txt")));
    }
    frmStationMgr& w = frmStationMgr::instance();
    Poster poster{folder + QStringLiteral("/newreq.txt")};
    MainStandIn main;
    QSet<int> stoppedAt;
    int firstPasses = 0;
    if (c.newInstall) {
        // The first complete web update brings the request file.
        ASSERT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
        // (Each refusal at random costs a pass: several may come in a row.)
        for (; firstPasses < 30 && !QFile::exists(poster.file); ++firstPasses) stationPass(w, poster);
        ASSERT_TRUE(QFile::exists(poster.file));
        // Listeners met an error page until then.
        poster.refused = poster.run = poster.longestRun = 0;
        poster.longestRunMs = 0;
    }
    int missingAfterPass = 0, pass = 0;
    const int resets = c.renames ? 2 : 0;
    for (; pass < 200 && (main.resets < resets || pass < 40); ++pass) {
        // Quiet spells let a round start (a pass that finds "need" and nothing new); where
        // no swap can end, the listeners come back after each.
        poster.burst = main.line <= 255 || (!c.renames && pass % 8 >= 4);
        stationPass(w, poster, [&] { settleStopping(w, poster, stoppedAt, main.resets == 0); });
        if (!QFile::exists(poster.file)) ++missingAfterPass;
        main.check(home.path());
    }
    expectEveryPostTakenOnce(w, poster, main, folder, c.renames, false);
    EXPECT_GT(poster.accepted.size(), 100);
    EXPECT_GE(main.resets, resets);
    EXPECT_LE(missingAfterPass, 1);
    EXPECT_TRUE(QFile::exists(poster.file));
    EXPECT_TRUE(server.log().contains(QStringLiteral("BUSY")));
    if (c.renames) {
        EXPECT_GE(stoppedAt.size(), 4u);
    } else {
        EXPECT_EQ(main.resets, 0);
    }
    std::cout << "[ mode " << c.mode << (c.newInstall ? " new install" : "") << " ] passes to the request file "
              << firstPasses << ", then " << pass << ", posts " << poster.accepted.size() << ", resets " << main.resets
              << ", stopped at " << stoppedAt.size() << " steps, refused " << poster.refused << ", longest refused run "
              << poster.longestRunMs << " ms / " << poster.longestRunTransfers << " transfers\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, ExchangeRealHostTest,
                         ::testing::Values(QuietHost{"nolist,nosize,busy", true, false},
                                           QuietHost{"nolist,nosize550,busy", true, false},
                                           QuietHost{"nolistright,busy", true, true},
                                           QuietHost{"nolist,nosize,busy,norenameall", false, false},
                                           QuietHost{"nolist,nosize550,busy,norenameall", false, false},
                                           QuietHost{"nolistright,busy,norenameall", false, true}),
                         [](const ::testing::TestParamInfo<QuietHost>& i) { return modesName(i.param.mode); });

// Passes with a pause longer than the reply limit before each (2 s here, 30
// s in use; a request pass comes about a minute after the last): the take,
// the renames, the deletes and the status page's store that open a pass each
// reach the server, and the reset round completes. The host holds the
// request file open every other time, so the hold rename and the delete are
// each tried again as the first transfer of a later pass.
TEST_F(ExchangeRealTest, EveryStepReachesTheServerAfterAPauseLongerThanTheReplyLimit) {
    TestFtpServer server;
    const QString folder = startOn(server, "inuse,nodelete");
    ASSERT_FALSE(HasFatalFailure());
    pages();
    frmStationMgr& w = frmStationMgr::instance();
    station::SnvstState& st = station::state();
    Poster poster{folder + QStringLiteral("/newreq.txt"), false};
    MainStandIn main;
    // Enough posts taken for the main program to ask for a reset.
    for (int i = 0; i < 260; ++i) poster.post();
    for (int i = 0; i < 4 && main.line <= 255; ++i) {
        stationPass(w, poster);
        main.check(home.path());
    }
    ASSERT_GT(main.line, 255);
    testing::LogCapture log;
    // One cycle of the web cycle; a request pass comes after a pause longer
    // than the reply limit, and so does the first status cycle, whose new
    // song sends the status page.
    bool stored = false;
    const auto cycle = [&] {
        const bool passTurn = w.webCycle().passTurn();
        if (passTurn || !stored) testing::runFor(static_cast<int>(transferSettings().responseTimeoutMs) + 200);
        clock.advanceMs(27000);
        if (!passTurn && !stored) {
            writeFile(QStringLiteral("snvsrdy.txt"), "now\r\n");
            stored = true;
        }
        if (passTurn && st.Req_Mode == 0) st.Req_Mode = 1;
        w.Web_Check();
        settle(w, poster);
    };
    for (int c = 0; c < 40 && main.resets == 0; ++c) {
        cycle();
        main.check(home.path());
    }
    EXPECT_EQ(main.resets, 1);
    const QStringList commands = server.log();
    EXPECT_GE(commands.count(QStringLiteral("RNFR newreq.txt")), 2) << commands.join('|').toStdString();
    EXPECT_GE(commands.count(QStringLiteral("RNFR newreq.swp")), 1);
    EXPECT_GE(commands.count(QStringLiteral("DELE newreq.hld")), 2);
    EXPECT_GE(commands.filter(QStringLiteral("RETR newreq.txt")).size(), 1);
    EXPECT_GE(commands.count(QStringLiteral("RNTO cstats.htm")), 1);
    // No step went unsent: nothing timed out.
    for (const QString& e : log.lines()) EXPECT_FALSE(e.contains(QStringLiteral("timed out"))) << e.toStdString();
    expectEveryPostTakenOnce(w, poster, main, folder);
}

// A listener posts one line longer than the fetch cap (the page appends the
// field whatever its length), then ordinary posts: the long one is skipped
// and logged once with its size, each ordinary one is taken once, on a host
// that renames (a reset round after it) and on one that does not (the file
// keeps growing).
TEST_F(ExchangeRealTest, APostLongerThanTheFetchCapIsSkippedAndLoggedAndThePostsAfterItAreTaken) {
    for (const char* mode : {"normal", "norenameall"}) {
        SCOPED_TRACE(mode);
        TestFtpServer server;
        const QString folder = startOn(server, mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt"), false};
        MainStandIn main;
        testing::LogCapture log;
        for (int i = 0; i < 5; ++i) poster.post();
        stationPass(w, poster);
        const qint64 huge = kGetCapBytes + (kGetCapBytes >> 3);
        {
            QFile f(poster.file);
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(QByteArray(huge, 'x') + "\r\n");
        }
        // Listeners post, then pause so that a reset round can start where renames work.
        for (int pass = 0; pass < 30; ++pass) {
            if (pass < 15) {
                for (int i = 0; i < 20; ++i) poster.post();
            }
            stationPass(w, poster);
            main.check(home.path());
        }
        expectEveryPostTakenOnce(w, poster, main, folder, QByteArray(mode) == "normal");
        const QStringList said = log.containing(QStringLiteral("was not taken"));
        ASSERT_EQ(said.size(), 1) << log.lines().join('\n').toStdString();
        EXPECT_TRUE(said.first().contains(QString::number(huge + 2))) << said.first().toStdString();
        if (QByteArray(mode) == "normal") {
            EXPECT_GE(main.resets, 1);
        }
        endCase();
    }
}

// A rename onto the held name and a delete of it that the host carries out
// and then answers late (past the reply limit) or never (the connection
// dropped), and the station manager stopped before it has seen how such a
// request ended, on hosts where nothing proves a name absent (listings
// refused and no SIZE or MDTM, no list right), one of them refusing a rename
// onto an existing name: every post is taken once, the swaps end and the
// rounds complete.
TEST_F(ExchangeRealTest, AStepTheHostCarriedOutWhoseReplyWasLostCostsNoPost) {
    struct Case {
        const char* mode;
        bool stop;  // stopped before the late reply's request is seen to end
    };
    for (const Case& c : {Case{"nolist,nosize,lostlate", false}, Case{"nolistright,lostdrop", false},
                          Case{"nolist,nosize,norename,lostdrop", false}, Case{"nolist,nosize,norename,lostlate", true},
                          Case{"nolistright,lostlate", true}}) {
        SCOPED_TRACE(c.mode);
        TestFtpServer server;
        const QString folder = startWithPages(server, c.mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        testing::LogCapture log;
        bool stopped = false;
        // The pass's transfers to their end. Where the case stops, the
        // transfers' events are delivered one at a time until the server
        // holds a reply back (its record "LATE"); the station then stops
        // before it has seen that request end, whether the request still
        // waits for its reply or its reply limit ended the wait and its end
        // waits in the queue, and starts again with a control of its own
        // (its login cycle run).
        const auto settleOrStop = [&] {
            for (int i = 0; i < 2; ++i) {
                const bool stepping = c.stop && !stopped;
                if (stepping) EventQueue::setManualDelivery(true);
                bool stopNow = false;
                const auto lateUnseen = [&] {
                    return server.records(QStringLiteral("LATE")) > 0 &&
                           (w.transfer().Inet1().StillExecuting() || EventQueue::pending() > 0);
                };
                const bool done = testing::waitReal(
                    [&] {
                        if (w.requests().exchange().swapping()) poster.post();
                        else if (poster.burst)
                            for (int k = 0; k < 4; ++k) poster.post();
                        for (bool more = stepping; more; more = EventQueue::deliverNext()) {
                            if (lateUnseen()) {
                                stopNow = true;
                                return true;
                            }
                        }
                        return !w.transfer().busy() && EventQueue::pending() == 0;
                    },
                    kSettleMs);
                if (!stopNow) {
                    if (stepping) EventQueue::setManualDelivery(false);
                    return ended(done, w);
                }
                stopped = true;
                startedAgain(w);
                // The stopped control's events go with it.
                replies.control->renew();
                EventQueue::setManualDelivery(false);
                ScriptedDialogs boxes;  // a start asks nothing: the stored answer holds
                w.Web_Check();
            }
        };
        int pass = 0;
        for (; pass < 200 && (main.resets < 2 || pass < 20); ++pass) {
            poster.burst = main.line <= 255;
            stationPass(w, poster, settleOrStop);
            main.check(home.path());
        }
        expectEveryPostTakenOnce(w, poster, main, folder, true, false);
        EXPECT_GE(main.resets, 2);
        EXPECT_EQ(stopped, c.stop) << "no reply was held back while the station looked: "
                                   << server.records(QStringLiteral("LATE")) << " replies held back";
        // Both steps were carried out with their replies lost.
        const QStringList said = server.log();
        EXPECT_EQ(said.count(QStringLiteral("LATE")) + said.count(QStringLiteral("LOST")), 2);
        EXPECT_EQ(log.containing(QStringLiteral("the hold rename's reply was lost")).size(), 1)
            << log.lines().join(QLatin1Char('\n')).toStdString();
        std::cout << "[ mode " << c.mode << (c.stop ? " stopped" : "") << " ] passes " << pass << ", posts "
                  << poster.accepted.size() << ", resets " << main.resets << ", refused " << poster.refused << "\n";
        endCase();
    }
}

// The station manager stopped and started again at each step of a reset
// round's swap (a transfer cut off as it ran), its start a real one: the
// server path box's "/" as the shared remote folder and the login still to
// do. The swap ends in the station folder, nothing of the exchange goes
// anywhere else, and every accepted post is taken once.
TEST_F(ExchangeRealTest, AStopAndStartDuringAResetRoundsSwapFinishesItInTheStationFolder) {
    for (const char* mode : {"normal", "nolist"}) {
        SCOPED_TRACE(mode);
        TestFtpServer server;
        const QString folder = startWithPages(server, mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        QSet<int> stoppedAt;
        int missingAfterPass = 0;
        for (int pass = 0; pass < 120 && (main.resets < 2 || pass < 20); ++pass) {
            poster.burst = main.line <= 255;
            station::SnvstState& s = station::state();
            if (s.Req_Mode == 0) s.Req_Mode = 1;
            w.Web_Check();
            // Stopped as the step's transfer runs, once at each step of the first swap.
            settleStopping(w, poster, stoppedAt, main.resets == 0);
            if (!QFile::exists(poster.file)) ++missingAfterPass;
            main.check(home.path());
        }
        expectEveryPostTakenOnce(w, poster, main, folder);
        EXPECT_GE(main.resets, 2);
        EXPECT_GE(stoppedAt.size(), 3);
        EXPECT_LE(missingAfterPass, 1);
        // Nothing of the exchange outside the station folder.
        for (const QString& dir : {server.root() + QStringLiteral("/b"), server.folderB(), server.sgraph()})
            EXPECT_TRUE(QDir(dir).entryList({QStringLiteral("newreq*")}, QDir::Files | QDir::Hidden).isEmpty())
                << dir.toStdString();
        std::cout << "[ restarts " << mode << " ] stopped at " << stoppedAt.size() << " steps, posts "
                  << poster.accepted.size() << ", refused " << poster.refused << ", longest refused run "
                  << poster.longestRunMs << " ms / " << poster.longestRunTransfers << " transfers\n";
        endCase();
    }
}

// A file of 50 posts left under the held name before a reset round's swap,
// on the server as it is (a rename replaces a file there) and on one that
// refuses lists: the 50 posts are taken once, before the hold. Then the
// station manager stopped between a swap's two renames with its state file
// lost: the first request pass after the start's login takes the swap up,
// the request file is back, and every post is taken once.
TEST_F(ExchangeRealTest, AFileLeftUnderTheHeldNameAndALostStateFileCostNoPost) {
    for (const char* mode : {"normal", "nolist"}) {
        SCOPED_TRACE(mode);
        TestFtpServer server;
        const QString folder = startOn(server, mode);
        ASSERT_FALSE(HasFatalFailure());
        frmStationMgr& w = frmStationMgr::instance();
        QByteArray left;
        QStringList leftPosts;
        for (int i = 1; i <= 50; ++i) {
            left += "Left " + QByteArray::number(i) + "\r\n";
            leftPosts << QStringLiteral("Left ") + QString::number(i);
        }
        ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.hld"), left));
        Poster poster{folder + QStringLiteral("/newreq.txt")};
        MainStandIn main;
        for (int pass = 0; pass < 120 && main.resets < 1; ++pass) {
            poster.burst = main.line <= 255;
            stationPass(w, poster);
            main.check(home.path());
        }
        ASSERT_EQ(main.resets, 1);
        EXPECT_TRUE(main.requests().contains(QStringLiteral("Left 50")));
        // Posts, then the swap stopped between its renames (a web update's:
        // the round is over) and the state file gone.
        for (int i = 0; i < 5; ++i) poster.post();
        stationPass(w, poster);
        for (int i = 0; i < 5; ++i) poster.post();
        ASSERT_TRUE(QFile::rename(poster.file, folder + QStringLiteral("/newreq.hld")));
        ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.swp"), "None\r\n"));
        ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("reqstate.snf"))));
        startedAndLoggedIn(w);
        settle(w, poster);
        stationPass(w, poster);
        EXPECT_TRUE(QFile::exists(poster.file));
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.swp")));
        poster.burst = true;
        passesTaken(w, poster, main, 6);
        poster.accepted += leftPosts;
        expectEveryPostTakenOnce(w, poster, main, folder, true, false);
        endCase();
    }
}

// Listeners asking for one title over and over, and the station stopped
// between a swap's two renames with its state file lost, on a host that
// lists nothing, gives no sizes and refuses appends: the request file is back
// within a few passes (the swap taken up by its own live rename), the held
// file's first lines stand earlier in newreq.snf too (an earlier file's), but
// only those that end it count as taken, so after a complete update every
// accepted post is taken at least once.
TEST_F(ExchangeRealTest, OneTitleOverAndOverAndAStopBetweenTheRenamesWithTheStateFileLostLoseNoPost) {
    TestFtpServer server;
    const QString folder = startWithPages(server, "emptylist,nosize,noappend");
    ASSERT_FALSE(HasFatalFailure());
    frmStationMgr& w = frmStationMgr::instance();
    Poster poster{folder + QStringLiteral("/newreq.txt"), false};
    poster.title = "Song A";
    MainStandIn main;
    const auto posts = [&](int n) {
        for (int i = 0; i < n; ++i) poster.post();
    };
    // Many posts taken, a complete update's swap, fewer posts taken, then posts held by the stop.
    posts(60);
    for (int i = 0; i < 2; ++i) stationPass(w, poster);
    ASSERT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
    posts(20);
    stationPass(w, poster);
    main.check(home.path());
    posts(10);
    ASSERT_TRUE(QFile::rename(poster.file, folder + QStringLiteral("/newreq.hld")));
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.swp"), "None\r\n"));
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("reqstate.snf"))));
    startedAndLoggedIn(w);
    settle(w, poster);
    poster.burst = true;
    // The empty append that would make sure of the request file is refused
    // twice: the swap is taken up by its own live rename.
    // (Counted are the passes whose requests all got their replies.)
    const auto fileBack = [&] { return QFile::exists(poster.file); };
    const auto taken = [&] { main.check(home.path()); };
    const int toBack = passesUntil(w, poster, fileBack, 16, taken).answered;
    EXPECT_TRUE(QFile::exists(poster.file));
    EXPECT_LE(toBack, 4);
    // The operator's complete update.
    ASSERT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
    passesTaken(w, poster, main, 8);
    poster.gone = true;
    passesTaken(w, poster, main, 4);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.hld")));
    EXPECT_GE(main.requests().count(QStringLiteral("Song A")), poster.accepted.size())
        << main.requests().size() << " taken of " << poster.accepted.size() << " accepted";
    std::cout << "[ one title ] passes to the request file " << toBack << ", posts " << poster.accepted.size()
              << ", taken " << main.requests().size() << ", refused " << poster.refused << "\n";
    endCase();
}

// The station stopped in a swap's drain with its state file lost, and the
// host away for the first passes after the start (a station computer back
// before its network; the server's port refuses connections): the start's
// look for a swap left there gets no answer, goes again at each pass and,
// once the host is back, takes the held file up, without an operator's
// update: every accepted post is taken once.
TEST_F(ExchangeRealTest, AStartThatCannotReachTheHostLooksAgainUntilAnsweredAndTakesTheHeldFileUp) {
    TestFtpServer server;
    const QString folder = startWithPages(server, "normal");
    ASSERT_FALSE(HasFatalFailure());
    frmStationMgr& w = frmStationMgr::instance();
    Poster poster{folder + QStringLiteral("/newreq.txt")};
    MainStandIn main;
    testing::LogCapture log;
    ASSERT_TRUE(webUpdate(w, poster)) << w.Label10.Caption().toStdString();
    passesTaken(w, poster, main, 3);
    // Posts after the last take, then the stop after the live rename (the
    // old file held, the new one live) and the state file gone.
    for (int i = 0; i < 20; ++i) poster.post();
    ASSERT_TRUE(QFile::rename(poster.file, folder + QStringLiteral("/newreq.hld")));
    ASSERT_TRUE(WriteBytes(poster.file, "None\r\n"));
    ASSERT_TRUE(QFile::remove(home.filePath(QStringLiteral("reqstate.snf"))));
    server.stop();
    startedAndLoggedIn(w);
    settle(w, poster);
    passesTaken(w, poster, main, 3);
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/newreq.hld")));
    ASSERT_TRUE(server.startAgain(QStringLiteral("normal")));
    // (Counted are the passes whose requests all got their replies.)
    const auto heldGone = [&] { return !QFile::exists(folder + QStringLiteral("/newreq.hld")); };
    const auto taken = [&] { main.check(home.path()); };
    const int passes = passesUntil(w, poster, heldGone, 16, taken).answered;
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.hld")));
    EXPECT_LE(passes, 2);
    expectEveryPostTakenOnce(w, poster, main, folder, true, false);
    EXPECT_EQ(log.containing(QStringLiteral("the swap is taken up")).size(), 1)
        << log.lines().join(QLatin1Char('\n')).toStdString();
    std::cout << "[ host away ] passes after its return to the held file's delete " << passes << ", posts "
              << poster.accepted.size() << "\n";
    endCase();
}

// A host that takes the connection and never answers, each request timed
// out: the passes that got no reply end the wait at their own cap, failing
// the test, long before the cap on tries.
TEST_F(ExchangeRealTest, AHostThatNeverAnswersFailsTheWaitAtTheCapOnUnansweredPasses) {
    TestFtpServer server;
    const QString folder = startWithPages(server, "normal");
    ASSERT_FALSE(HasFatalFailure());
    frmStationMgr& w = frmStationMgr::instance();
    Poster poster{folder + QStringLiteral("/newreq.txt")};
    server.stop();
    ASSERT_TRUE(server.startAgain(QStringLiteral("hang")));
    PassCount n;
    const auto never = [] { return false; };
    EXPECT_NONFATAL_FAILURE(n = passesUntil(w, poster, never, 16), "got no reply");
    EXPECT_EQ(n.answered, 0);
    EXPECT_EQ(n.unanswered, kUnansweredPasses);
    EXPECT_TRUE(server.log().contains(QStringLiteral("CONNECTED")));
    endCase();
}

// New installs (no request file) on hosts that refuse appends and say
// nothing about their names: where renames work the first complete update's
// own rename puts the request file, where they do not a plain upload does;
// where uploads are refused too, the log says once that this host cannot
// run the exchange and why, and nothing more is tried. No refused step loops.
TEST_F(ExchangeRealTest, AHostThatRefusesAppendsGetsItsRequestFileOrIsSaidOnceToBeUnable) {
    struct Case {
        const char* mode;
        bool fileComes;
        const char* said;  // said once
    };
    for (const Case& c :
         {Case{"emptylist,nosize,noappend", true, "the host refuses this account's appends (550)"},
          Case{"nolist,nosize,noappend,norenameall", true, "the host refuses this account's appends (550)"},
          Case{"nolist,nosize,norenameall,quota", false,
               "this host cannot run the listener request exchange: it refuses this account's uploads (552) and "
               "appends (552)"}}) {
        SCOPED_TRACE(c.mode);
        TestFtpServer server;
        const QString folder = startWithPages(server, c.mode);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/newreq.txt")));
        frmStationMgr& w = frmStationMgr::instance();
        Poster poster{folder + QStringLiteral("/newreq.txt"), false};
        MainStandIn main;
        testing::LogCapture log;
        // Listeners come once the request file is there (a plain upload
        // writes the file after it is made: a post appended in between would
        // be written over).
        poster.gone = true;
        webUpdate(w, poster);
        int passes = 0;
        for (; passes < 8 && !QFile::exists(poster.file); ++passes) stationPass(w, poster);
        EXPECT_EQ(QFile::exists(poster.file), c.fileComes);
        poster.gone = false;
        if (c.fileComes) {
            EXPECT_LE(passes, 8);
            for (int pass = 0; pass < 12; ++pass) {
                for (int i = 0; i < 5; ++i) poster.post();
                stationPass(w, poster);
                main.check(home.path());
            }
            expectEveryPostTakenOnce(w, poster, main, folder, true, false);
        } else {
            // Nothing more goes to the server for the exchange.
            const int commands = server.log().filter(QStringLiteral("newreq")).size();
            for (int pass = 0; pass < 4; ++pass) stationPass(w, poster);
            EXPECT_EQ(server.log().filter(QStringLiteral("newreq")).size(), commands);
        }
        EXPECT_EQ(log.containing(QLatin1String(c.said)).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        // Steps the host refused (one whose reply was slow to come says nothing of the host).
        EXPECT_LE(log.containing(QStringLiteral("stays due")).filter(QStringLiteral("refused (")).size(), 6);
        EXPECT_EQ(log.containing(QStringLiteral("until a complete web update")).size(), 0);
        std::cout << "[ mode " << c.mode << " ] passes to the request file " << passes << ", posts "
                  << poster.accepted.size() << ", refused steps " << log.containing(QStringLiteral("stays due")).size()
                  << "\n";
        endCase();
    }
}

// A new install on a host without renames whose quota refuses every
// upload and append: said unable once, and nothing goes to the host. The
// quota freed after that line, the refused upload goes again within ten
// minutes on the program's clock, without a restart: newreq.txt is back, the
// window's words that listeners cannot post go, and every post after it is
// taken once.
TEST_F(ExchangeRealTest, AHostSaidUnableGetsItsRequestFileBackOnceItsQuotaIsFreed) {
    TestFtpServer server;
    const QString folder = startWithPages(server, "nolist,nosize,norenameall,quota");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/newreq.txt")));
    frmStationMgr& w = frmStationMgr::instance();
    Poster poster{folder + QStringLiteral("/newreq.txt"), false};
    poster.gone = true;
    MainStandIn main;
    testing::LogCapture log;
    webUpdate(w, poster);
    const QString unable = QStringLiteral("this host cannot run the listener request exchange");
    for (int pass = 0; pass < 12 && log.containing(unable).isEmpty(); ++pass) stationPass(w, poster);
    ASSERT_EQ(log.containing(unable).size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    stationPass(w, poster);
    EXPECT_TRUE(w.lblRequests.Visible());
    EXPECT_FALSE(QFile::exists(poster.file));

    // The quota freed: the host back at once with the same files.
    server.stop();
    ASSERT_TRUE(server.startAgain(QStringLiteral("nolist,nosize,norenameall")));
    clock.advanceMs(10 * 60 * 1000);
    for (int pass = 0; pass < 12 && !QFile::exists(poster.file); ++pass) stationPass(w, poster);
    ASSERT_TRUE(QFile::exists(poster.file)) << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log.containing(QStringLiteral("listeners can post")).size(), 1);
    poster.gone = false;
    for (int pass = 0; pass < 8; ++pass) {
        for (int i = 0; i < 5; ++i) poster.post();
        stationPass(w, poster);
        main.check(home.path());
    }
    expectEveryPostTakenOnce(w, poster, main, folder, true, false);
    EXPECT_FALSE(w.lblRequests.Visible());
    EXPECT_EQ(log.containing(unable).size(), 1);
    endCase();
}

}  // namespace
}  // namespace snv
