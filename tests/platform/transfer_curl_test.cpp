// The real transfer control against the test FTP server on a loopback port:
// folders, uploads through a temporary name, gets, relative folders, the
// failures (refused login, no server, a server that never answers, a dropped
// upload), the busy control, cancelling and TLS.

#include "platform/transfer_curl.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "tests/support/ftp_server_fixture.h"
#include "tests/support/real_time.h"
#include "tests/support/text_lines.h"

namespace snv {
namespace {

using testing::TestFtpServer;

class CurlTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        settings.connectTimeoutMs = 2000;
        settings.responseTimeoutMs = 2000;
        settings.stallTimeoutMs = 3000;
    }
    void make() {
        control = std::make_unique<CurlTransfer>(settings);
        control->StateChanged = [this](int s) { states.push_back(s); };
    }
    // The longest a request may take to end here: only one whose limit did not work comes near it.
    static constexpr int kEndMs = 180000;
    // Runs a request to its end; the states it reported.
    std::vector<int> run(const TransferRequest& r, int limitMs = kEndMs) {
        if (!control) make();
        states.clear();
        control->Execute(r);
        testing::waitReal([&] { return !states.empty() && states.back() >= inet_state::Error; }, limitMs);
        return states;
    }
    QString localFile(const QString& name, const QByteArray& bytes) {
        const QString p = local.filePath(name);
        EXPECT_TRUE(WriteBytes(p, bytes));
        return p;
    }
    static TransferRequest send(const TransferAccount& a, const QString& local, const QString& remote) {
        return {a, TransferVerb::Send, local, remote, QStringLiteral("send")};
    }

    TestFtpServer server;
    QTemporaryDir local;
    TransferSettings settings;
    std::unique_ptr<CurlTransfer> control;
    std::vector<int> states;
};

const std::vector<int> kSuccess{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};

TEST_F(CurlTransferTest, MakesFoldersAndSendsByteIdenticalFilesThroughATemporaryName) {
    ASSERT_TRUE(server.start());
    EXPECT_EQ(run({server.accountB(), TransferVerb::MakeDir, {}, QStringLiteral("FM1234"), {}}), kSuccess);
    EXPECT_EQ(control->ResponseCode(), 0);
    EXPECT_TRUE(QDir(server.folderB() + QStringLiteral("/FM1234")).exists());
    // An existing folder counts as made.
    EXPECT_EQ(run({server.accountB(), TransferVerb::MakeDir, {}, QStringLiteral("FM1234"), {}}).back(), 12);

    ASSERT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/FM1234/cstats.htm"), "old page"));
    QByteArray page;
    for (int i = 0; i < 3000; ++i) page += "<td>line " + QByteArray::number(i) + "</td>\r\n";
    EXPECT_EQ(run(send(server.accountB(), localFile("cstats.htm", page), QStringLiteral("FM1234/cstats.htm"))),
              kSuccess);
    EXPECT_EQ(FileBytes(server.folderB() + QStringLiteral("/FM1234/cstats.htm")), page);
    const QStringList log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("STOR .cstats.htm.part"))) << log.join('|').toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("RNFR .cstats.htm.part")));
    EXPECT_TRUE(log.contains(QStringLiteral("RNTO cstats.htm")));
    EXPECT_FALSE(QFile::exists(server.folderB() + QStringLiteral("/FM1234/.cstats.htm.part")));
    // The password went only as the PASS command's argument.
    EXPECT_FALSE(log.join('\n').contains(QLatin1String(TestFtpServer::kPassB)));
}

TEST_F(CurlTransferTest, SendsIntoTheSiblingFolderAndToAbsolutePathsAndGets) {
    ASSERT_TRUE(server.start());
    EXPECT_EQ(run(send(server.accountB(), localFile("x.asx", "asx"), QStringLiteral("../sgraph/x.asx"))).back(), 12);
    EXPECT_EQ(FileBytes(server.sgraph() + QStringLiteral("/x.asx")), "asx");
    EXPECT_EQ(run(send(server.accountA(), localFile("top.htm", "top"), QStringLiteral("/top file.htm"))).back(), 12);
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/top file.htm")), "top");
    // A send never creates folders.
    EXPECT_EQ(run(send(server.accountA(), localFile("y.htm", "y"), QStringLiteral("nofolder/y.htm"))).back(), 11);
    EXPECT_EQ(control->ResponseCode(), 550);

    ASSERT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/newreq.txt"), "req1\r\nreq2\r\n"));
    const QString target = local.filePath(QStringLiteral("newreq.snf"));
    EXPECT_EQ(run({server.accountB(), TransferVerb::Get, target, QStringLiteral("newreq.txt"), {}}), kSuccess);
    EXPECT_EQ(FileBytes(target), "req1\r\nreq2\r\n");
    EXPECT_EQ(control->GetChunk(1024), QString());
    EXPECT_EQ(run({server.accountB(), TransferVerb::Get, target, QStringLiteral("missing.txt"), {}}).back(), 11);
    EXPECT_EQ(FileBytes(target), "req1\r\nreq2\r\n");
    EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("snf")).size(), 1);
}

// A list writes the folder's names, one a line: the proof a file is not
// there, which a 550 to a rename or delete is not.
TEST_F(CurlTransferTest, ListsTheNamesOfAFolderAndFailsForAMissingOne) {
    ASSERT_TRUE(server.start());
    const QString folder = server.folderB() + QStringLiteral("/FM7");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString names = local.filePath(QStringLiteral("names.snf"));
    EXPECT_EQ(run({server.accountB(), TransferVerb::List, names, QStringLiteral("FM7/"), {}}), kSuccess);
    EXPECT_EQ(FileBytes(names), QByteArray());
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.txt"), "None\r\n"));
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.hld"), "A\r\n"));
    EXPECT_EQ(run({server.accountB(), TransferVerb::List, names, QStringLiteral("FM7/"), {}}), kSuccess);
    QStringList listed;
    for (const QString& line : QString::fromUtf8(FileBytes(names)).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        listed << line.trimmed();
    listed.sort();
    EXPECT_EQ(listed, QStringList({"newreq.hld", "newreq.txt"}));
    // The login folder, and a folder that is not there (the old list stays).
    EXPECT_EQ(run({server.accountB(), TransferVerb::List, names, QString(), {}}).back(), 12);
    EXPECT_TRUE(QString::fromUtf8(FileBytes(names)).contains(QStringLiteral("FM7")));
    EXPECT_EQ(run({server.accountB(), TransferVerb::List, names, QStringLiteral("FM8/"), {}}).back(), 11);
    EXPECT_EQ(control->ResponseCode(), 550);
    EXPECT_TRUE(QString::fromUtf8(FileBytes(names)).contains(QStringLiteral("FM7")));
    // A list names a folder, never a file.
    EXPECT_THROW(control->Execute({server.accountB(), TransferVerb::List, names, QStringLiteral("FM7/x"), {}}),
                 TransferError);
}

TEST_F(CurlTransferTest, AServerThatRefusesToRenameOverAFileGetsTheOldOneDeletedFirst) {
    ASSERT_TRUE(server.start(QStringLiteral("norename")));
    ASSERT_TRUE(WriteBytes(server.folderA() + QStringLiteral("/sinfo.htm"), "old"));
    EXPECT_EQ(run(send(server.accountA(), localFile("sinfo.htm", "new"), QStringLiteral("sinfo.htm"))).back(), 12);
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/sinfo.htm")), "new");
    EXPECT_TRUE(server.log().contains(QStringLiteral("DELE sinfo.htm")));
}

// A side file an earlier send left where renames over a file are refused:
// the send that finds it stores under the live name and removes it, so the
// next send uploads once.
TEST_F(CurlTransferTest, ASideFileLeftByAnEarlierSendIsRemovedOnceTheStoreSucceeded) {
    ASSERT_TRUE(server.start(QStringLiteral("norename")));
    const QString folder = server.folderA();
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/sinfo.htm"), "old"));
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/.sinfo.htm.new"), "left by an earlier send"));
    const auto uploads = [&] { return server.log().filter(QRegularExpression(QStringLiteral("^STOR "))).size(); };
    const auto onlyTheLiveFile = [&] {
        return testing::waitReal(
            [&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{"sinfo.htm"}; }, kEndMs);
    };
    for (const char* page : {"first", "second", "third"}) {
        SCOPED_TRACE(page);
        const qsizetype before = uploads();
        EXPECT_EQ(run(send(server.accountA(), localFile("sinfo.htm", page), QStringLiteral("sinfo.htm"))).back(), 12);
        EXPECT_EQ(FileBytes(folder + QStringLiteral("/sinfo.htm")), QByteArray(page));
        EXPECT_TRUE(onlyTheLiveFile()) << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
        // The send that found the side file stored a second time; the later ones upload once.
        EXPECT_EQ(uploads() - before, QByteArray(page) == "first" ? 2 : 1);
    }
}

TEST_F(CurlTransferTest, AServerThatRefusesARenameOrTheUploadKeepsItsLiveFile) {
    struct Case {
        const char* mode;
        bool live;        // a live file is there before the send
        int last;         // the request's final state
        const char* now;  // the live file afterwards
    };
    for (const Case& c : {Case{"norenameall", true, 12, "new page"}, Case{"norenameall", false, 12, "new page"},
                          Case{"norename", true, 12, "new page"}, Case{"quota", true, 11, "old page"},
                          Case{"norenameall,quota", true, 11, "old page"}}) {
        SCOPED_TRACE(std::string(c.mode) + (c.live ? " over a live file" : " as a new file"));
        TestFtpServer host;
        ASSERT_TRUE(host.start(QString::fromLatin1(c.mode)));
        const QString live = host.folderA() + QStringLiteral("/sinfo.htm");
        if (c.live) {
            ASSERT_TRUE(WriteBytes(live, "old page"));
        }
        control.reset();
        EXPECT_EQ(run(send(host.accountA(), localFile("sinfo.htm", "new page"), QStringLiteral("sinfo.htm"))).back(),
                  c.last)
            << control->ResponseInfo().toStdString();
        EXPECT_EQ(FileBytes(live), QByteArray(c.now));
        if (c.last == 11) {
            EXPECT_EQ(control->ResponseCode(), 552);
        }
        // The live file is all there is: no temporary stays behind (its removal may follow the end).
        EXPECT_TRUE(testing::waitReal(
            [&] { return QDir(host.folderA()).entryList(QDir::Files | QDir::Hidden) == QStringList{"sinfo.htm"}; },
            kEndMs))
            << QDir(host.folderA()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
    }
}

TEST_F(CurlTransferTest, ATricklingServerEndsTheRequestAtItsLimitAndAGetStopsAtTheCap) {
    // Replies come in time: only the overall limit can end the trickle (a
    // reply limit longer than the wait for the end).
    settings.responseTimeoutMs = 600000;
    settings.floorMs = 1000;
    settings.minRate = 1024;
    settings.getCap = 3000;
    make();
    {
        TestFtpServer trickle;
        ASSERT_TRUE(trickle.start(QStringLiteral("trickle")));
        ASSERT_TRUE(WriteBytes(trickle.folderB() + QStringLiteral("/newreq.txt"), QByteArray(2000, 'r')));
        ASSERT_TRUE(WriteBytes(trickle.folderA() + QStringLiteral("/cstats.htm"), "old"));
        const QString target = local.filePath(QStringLiteral("newreq.snf"));
        // Each ends by its own limit, which its reason names: a send's is the floor and its 2000
        // bytes at the minimum rate, 2953 ms; a get asks no size, so its limit grows only with the
        // bytes that came, a few (none yet on a loaded machine), each a millisecond.
        struct Limited {
            TransferRequest request;
            long long atLeastMs;
            const char* reason;
        };
        for (const Limited& l :
             {Limited{{trickle.accountB(), TransferVerb::Get, target, QStringLiteral("newreq.txt"), {}},
                      1000,
                      "^The transfer took longer than [12] s$"},
              Limited{send(trickle.accountA(), localFile("cstats.htm", QByteArray(2000, 'c')),
                           QStringLiteral("cstats.htm")),
                      2953, "^The transfer took longer than 3 s$"}}) {
            QElapsedTimer t;
            t.start();
            const std::vector<int> s = run(l.request);
            ASSERT_FALSE(s.empty());
            EXPECT_EQ(s.back(), 11) << trickle.log().join('|').toStdString();
            EXPECT_EQ(control->ResponseCode(), 28);
            EXPECT_TRUE(QRegularExpression(QLatin1String(l.reason)).match(control->ResponseInfo()).hasMatch())
                << control->ResponseInfo().toStdString();
            EXPECT_GE(t.elapsed(), l.atLeastMs);
            EXPECT_FALSE(control->StillExecuting());
        }
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_EQ(FileBytes(trickle.folderA() + QStringLiteral("/cstats.htm")), "old");
    }
    // A get larger than the cap ends at the cap and leaves the local file as it was.
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/newreq.txt"), QByteArray(5000, 'n')));
    const QString target = localFile("newreq.snf", "kept");
    EXPECT_EQ(run({server.accountB(), TransferVerb::Get, target, QStringLiteral("newreq.txt"), {}}).back(), 11);
    EXPECT_EQ(control->ResponseCode(), 63);
    EXPECT_EQ(FileBytes(target), "kept");
    ASSERT_TRUE(WriteBytes(server.folderB() + QStringLiteral("/newreq.txt"), QByteArray(2900, 'n')));
    EXPECT_EQ(run({server.accountB(), TransferVerb::Get, target, QStringLiteral("newreq.txt"), {}}).back(), 12);
    EXPECT_EQ(FileBytes(target).size(), 2900);
}

// A get from an offset, whole or up to the cap, on hosts that restart
// downloads, that announce the whole file's size after a restart, that do
// not restart at all, and that refuse every size (no list right): the bytes
// from the offset arrive, never a size request before the download.
TEST_F(CurlTransferTest, AGetFromAnOffsetGivesTheBytesFromThereUpToTheCapOnEveryHost) {
    settings.getCap = 1000;
    QByteArray file;
    for (int i = 0; file.size() < 2500; ++i) file += "Post " + QByteArray::number(i) + "\r\n";
    for (const char* mode : {"normal", "announce", "norest", "nolistright"}) {
        SCOPED_TRACE(mode);
        TestFtpServer host;
        ASSERT_TRUE(host.start(QString::fromLatin1(mode)));
        control.reset();
        ASSERT_TRUE(WriteBytes(host.folderB() + QStringLiteral("/newreq.txt"), file));
        const QString got = local.filePath(QStringLiteral("reqget.snf"));
        struct Case {
            long long offset;
            bool upToCap;
            int last;
            QByteArray bytes;
            long long extra = 0;  // bytes allowed beyond the cap
        };
        for (const Case& c : {Case{2000, false, 12, file.mid(2000)}, Case{0, true, 12, file.left(1000)},
                              Case{700, true, 12, file.mid(700, 1000)}, Case{700, true, 12, file.mid(700, 1514), 514},
                              Case{700, false, 11, {}}, Case{file.size(), true, 12, {}}}) {
            SCOPED_TRACE(c.offset);
            QFile::remove(got);
            TransferRequest r{host.accountB(), TransferVerb::Get, got, QStringLiteral("newreq.txt"), {}};
            r.offset = c.offset;
            r.upToCap = c.upToCap;
            r.capExtra = c.extra;
            EXPECT_EQ(run(r).back(), c.last) << control->ResponseCode() << " " << control->ResponseInfo().toStdString();
            if (c.last == 12) {
                EXPECT_EQ(FileBytes(got), c.bytes);
            } else {
                EXPECT_EQ(control->ResponseCode(), 63);
                EXPECT_FALSE(QFile::exists(got));
            }
        }
        EXPECT_TRUE(host.log().filter(QStringLiteral("SIZE")).isEmpty()) << host.log().join('|').toStdString();
    }
    // A download from an offset that the server refuses ("in use") leaves its
    // restart point standing there: the next requests are not moved by it.
    TestFtpServer host;
    ASSERT_TRUE(host.start(QStringLiteral("inuse")));
    control.reset();
    ASSERT_TRUE(WriteBytes(host.folderB() + QStringLiteral("/newreq.txt"), file));
    TransferRequest refused{host.accountB(),
                            TransferVerb::Get,
                            local.filePath(QStringLiteral("reqget.snf")),
                            QStringLiteral("newreq.txt"),
                            {}};
    refused.offset = 700;
    EXPECT_EQ(run(refused).back(), 11);
    EXPECT_EQ(control->ResponseCode(), 550);
    TransferRequest append{
        host.accountB(), TransferVerb::Append, localFile("post.snf", "Post\r\n"), QStringLiteral("newreq.txt"), {}};
    EXPECT_EQ(run(append).back(), 12) << control->ResponseInfo().toStdString();
    EXPECT_EQ(run(send(host.accountB(), localFile("page.htm", "page"), QStringLiteral("page.htm"))).back(), 12);
    EXPECT_EQ(FileBytes(host.folderB() + QStringLiteral("/page.htm")), "page");
    EXPECT_EQ(FileBytes(host.folderB() + QStringLiteral("/newreq.txt")), file + "Post\r\n");
}

// A name's size (Probe) and its first byte (Peek) on hosts that answer
// sizes, that do not serve SIZE and MDTM, that refuse them for every name,
// and that refuse them by their own permission: a probe succeeds only where
// a size or time was given; a peek finds a file that is there, also an
// empty one, and a 550 to it tells nothing more than the download's refusal.
TEST_F(CurlTransferTest, AProbeAsksTheSizeAndAPeekTheFirstByteOnEveryHost) {
    struct Case {
        const char* mode;
        long presentProbe;  // 0: success, else the reply
        long missingProbe;
    };
    for (const Case& c : {Case{"normal", 0, 550}, Case{"nosize", 502, 502}, Case{"nosize550", 550, 550},
                          Case{"nolistright", 550, 550}}) {
        SCOPED_TRACE(c.mode);
        TestFtpServer host;
        ASSERT_TRUE(host.start(QString::fromLatin1(c.mode)));
        control.reset();
        ASSERT_TRUE(WriteBytes(host.folderB() + QStringLiteral("/newreq.txt"), "None\r\n"));
        ASSERT_TRUE(WriteBytes(host.folderB() + QStringLiteral("/newreq.swp"), ""));
        const auto ask = [&](TransferVerb verb, const char* name) {
            const int last = run({host.accountB(), verb, {}, QString::fromLatin1(name), {}}).back();
            return last == 12 ? 0L : control->ResponseCode();
        };
        EXPECT_EQ(ask(TransferVerb::Probe, "newreq.txt"), c.presentProbe);
        EXPECT_EQ(ask(TransferVerb::Probe, "newreq.hld"), c.missingProbe);
        EXPECT_EQ(ask(TransferVerb::Peek, "newreq.txt"), 0);
        EXPECT_EQ(ask(TransferVerb::Peek, "newreq.swp"), 0);
        EXPECT_EQ(ask(TransferVerb::Peek, "newreq.hld"), 550);
    }
}

// Requests with a pause longer than the reply limit before each (2 s here,
// 30 s in use, with request passes a minute apart): each reaches the server.
// A rename or delete in the folder the last request left the connection in
// sends nothing before its first reply check, so an idle connection used
// again would time out before anything went.
TEST_F(CurlTransferTest, EachRequestReachesTheServerAfterAPauseLongerThanTheReplyLimit) {
    ASSERT_TRUE(server.start());
    make();
    const QString folder = server.folderB() + QStringLiteral("/FM9");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.txt"), "None\r\nA\r\n"));
    const QString got = local.filePath(QStringLiteral("reqget.snf"));
    struct Step {
        const char* name;
        TransferRequest request;
        const char* command;  // the server's log shows it arrived
    };
    const Step steps[] = {
        {"take", {server.accountB(), TransferVerb::Get, got, QStringLiteral("FM9/newreq.txt"), {}}, "RETR newreq.txt"},
        {"rename",
         {server.accountB(),
          TransferVerb::Rename,
          {},
          QStringLiteral("FM9/newreq.txt"),
          {},
          QStringLiteral("newreq.hld")},
         "RNTO newreq.hld"},
        {"delete",
         {server.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.hld"), {}},
         "DELE newreq.hld"},
        {"store", send(server.accountB(), localFile("blank.snf", "None\r\n"), QStringLiteral("FM9/newreq.txt")),
         "RNTO newreq.txt"},
        {"size", {server.accountB(), TransferVerb::Probe, {}, QStringLiteral("FM9/newreq.txt"), {}}, "SIZE newreq.txt"},
    };
    // The connection's first use.
    ASSERT_EQ(run({server.accountB(), TransferVerb::Get, got, QStringLiteral("FM9/newreq.txt"), {}}).back(), 12);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        testing::runFor(static_cast<int>(settings.responseTimeoutMs) + 300);
        const qsizetype before = server.log().size();
        EXPECT_EQ(run(step.request).back(), 12)
            << control->ResponseCode() << " " << control->ResponseInfo().toStdString();
        EXPECT_TRUE(server.log().mid(before).contains(QLatin1String(step.command)))
            << server.log().join('|').toStdString();
    }
    EXPECT_EQ(FileBytes(folder + QStringLiteral("/newreq.txt")), "None\r\n");
}

// A command whose reply came too late: curl gave up waiting but kept the
// connection, and the reply then arrived on it. The next request in the same
// folder (which sends nothing before it reads) must not take that reply on
// that connection: it goes on a connection of its own and is carried out.
// Cut by the reply limit, or by the overall limit while much of the reply
// limit is left.
TEST_F(CurlTransferTest, ARequestAfterAReplyThatCameTooLateGoesOnAConnectionOfItsOwn) {
    struct Case {
        const char* name;
        long responseTimeoutMs;  // long enough that the late connection is young enough to be used again
        long floorMs;
    };
    for (const Case& c : {Case{"the reply limit", 8000, kTransferFloorMs}, Case{"the overall limit", 60000, 3000}}) {
        SCOPED_TRACE(c.name);
        settings.responseTimeoutMs = c.responseTimeoutMs;
        settings.floorMs = c.floorMs;
        make();
        TestFtpServer host;
        ASSERT_TRUE(host.start());
        const QString folder = host.folderB() + QStringLiteral("/FM9");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.hld"), "A\r\n"));
        ASSERT_TRUE(WriteBytes(folder + QStringLiteral("/newreq.txt"), "B\r\n"));
        ASSERT_TRUE(host.hold(QStringLiteral("DELE newreq.hld")));
        EXPECT_EQ(run({host.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.hld"), {}}).back(), 11);
        EXPECT_EQ(control->ResponseCode(), 28);
        ASSERT_EQ(host.records(QStringLiteral("HELD")), 1) << host.log().join('|').toStdString();
        // The server carries the delete out now and answers on the old connection.
        ASSERT_TRUE(host.release());
        ASSERT_TRUE(testing::waitReal([&] { return !QFile::exists(folder + QStringLiteral("/newreq.hld")); }, kEndMs));
        // A request of another control that the server answers after that: the late reply went out before it.
        CurlTransfer other(settings);
        std::vector<int> otherStates;
        other.StateChanged = [&](int s) { otherStates.push_back(s); };
        other.Execute({host.accountA(), TransferVerb::MakeDir, {}, QStringLiteral("FM1"), {}});
        ASSERT_TRUE(
            testing::waitReal([&] { return !otherStates.empty() && otherStates.back() >= inet_state::Error; }, kEndMs));
        ASSERT_EQ(otherStates.back(), 12);

        const qsizetype before = host.log().size();
        EXPECT_EQ(run({host.accountB(), TransferVerb::Delete, {}, QStringLiteral("FM9/newreq.txt"), {}}).back(), 12)
            << control->ResponseCode() << " " << control->ResponseInfo().toStdString();
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/newreq.txt")));
        EXPECT_TRUE(host.log().mid(before).contains(QStringLiteral("USER ") + QLatin1String(TestFtpServer::kUserB)))
            << host.log().join('|').toStdString();
        control.reset();
    }
}

TEST_F(CurlTransferTest, FailuresEndInElevenWithTheReplyCodeAndNoPassword) {
    {
        TestFtpServer refusing;
        ASSERT_TRUE(refusing.start(QStringLiteral("refuse")));
        const std::vector<int> s = run(send(refusing.accountA(), localFile("a.htm", "a"), QStringLiteral("a.htm")));
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(s.back(), 11);
        EXPECT_EQ(control->ResponseCode(), 530);
        EXPECT_FALSE(control->ResponseInfo().contains(QLatin1String(TestFtpServer::kPassA)));
        EXPECT_FALSE(control->StillExecuting());
    }
    // No server: curl's code for a refused connection.
    TransferAccount nobody{QStringLiteral("127.0.0.1:") + QString::number(testing::freeLoopbackPort()),
                           QStringLiteral("u"), QStringLiteral("p")};
    std::vector<int> s = run({nobody, TransferVerb::MakeDir, {}, QStringLiteral("FM1"), {}});
    EXPECT_EQ(s.back(), 11);
    EXPECT_LT(*(s.end() - 2), inet_state::Connected);
    EXPECT_EQ(control->ResponseCode(), 7);

    // A server that never answers: the reply limit ends it (2 s here; the
    // overall limit, a minute, is not what ends it).
    ASSERT_TRUE(server.start(QStringLiteral("hang")));
    s = run({server.accountA(), TransferVerb::MakeDir, {}, QStringLiteral("FM1"), {}});
    EXPECT_EQ(s.back(), 11);
    EXPECT_EQ(control->ResponseCode(), 28);
    EXPECT_FALSE(control->ResponseInfo().startsWith("The transfer took longer than"))
        << control->ResponseInfo().toStdString();
    EXPECT_FALSE(control->StillExecuting());
}

TEST_F(CurlTransferTest, ADroppedUploadLeavesTheOldFileUnderTheLiveName) {
    ASSERT_TRUE(server.start(QStringLiteral("drop")));
    ASSERT_TRUE(WriteBytes(server.folderA() + QStringLiteral("/big.txt"), "old list"));
    const QByteArray big(400000, 'x');
    const std::vector<int> s = run(send(server.accountA(), localFile("big.txt", big), QStringLiteral("big.txt")));
    EXPECT_EQ(s.back(), 11);
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/big.txt")), "old list");
    // The temporary goes in a session of its own.
    EXPECT_TRUE(
        testing::waitReal([&] { return !QFile::exists(server.folderA() + QStringLiteral("/.big.txt.part")); }, kEndMs));
}

TEST_F(CurlTransferTest, ATransferWithoutProgressEndsInEleven) {
    ASSERT_TRUE(server.start(QStringLiteral("stall")));
    settings.stallTimeoutMs = 1000;
    make();
    const QString huge = localFile("huge.txt", QByteArray(24 << 20, 'h'));
    const std::vector<int> s = run(send(server.accountA(), huge, QStringLiteral("huge.txt")));
    EXPECT_EQ(s.back(), 11);
    EXPECT_EQ(control->ResponseCode(), 28);  // curl's time-out: its speed check, not the overall limit
    EXPECT_TRUE(control->ResponseInfo().contains(QStringLiteral("too slow"))) << control->ResponseInfo().toStdString();
    EXPECT_FALSE(QFile::exists(server.folderA() + QStringLiteral("/huge.txt")));
}

TEST_F(CurlTransferTest, ABusyControlRefusesAndACancelledRequestSaysNothingMore) {
    // The request runs until the test cancels it: the server holds its upload
    // and the client waits for the reply (a limit longer than the test).
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(server.hold(QStringLiteral("STOR .slow.txt.part")));
    settings.responseTimeoutMs = 600000;
    make();
    control->Execute(send(server.accountA(), localFile("slow.txt", "slow"), QStringLiteral("slow.txt")));
    ASSERT_TRUE(testing::waitReal([&] { return server.records(QStringLiteral("HELD")) == 1; }, kEndMs))
        << server.log().join('|').toStdString();
    EXPECT_TRUE(control->StillExecuting());
    try {
        control->Execute(send(server.accountA(), localFile("other.txt", "o"), QStringLiteral("other.txt")));
        ADD_FAILURE() << "a second request was taken";
    } catch (const TransferError& e) {
        EXPECT_EQ(e.number(), TransferError::kStillExecuting);
    }
    control->Cancel();
    EXPECT_FALSE(control->StillExecuting());
    const size_t seen = states.size();
    // Nothing more comes once the server saw the client go (the request
    // never carried out) and the removal of the temporary reached it.
    ASSERT_TRUE(testing::waitReal(
        [&] {
            return server.records(QStringLiteral("ABANDONED")) == 1 &&
                   server.log().contains(QStringLiteral("DELE .slow.txt.part"));
        },
        kEndMs))
        << server.log().join('|').toStdString();
    EXPECT_EQ(states.size(), seen);
    EXPECT_FALSE(QFile::exists(server.folderA() + QStringLiteral("/slow.txt")));
}

TEST_F(CurlTransferTest, TlsIsUsedWhereTheServerOffersIt) {
    ASSERT_TRUE(server.start(QStringLiteral("tls")));
    settings.caFile = server.certPath();
    make();
    EXPECT_EQ(run(send(server.accountA(), localFile("s.htm", "secure"), QStringLiteral("s.htm"))), kSuccess)
        << control->ResponseInfo().toStdString();
    EXPECT_EQ(FileBytes(server.folderA() + QStringLiteral("/s.htm")), "secure");
    const QStringList log = server.log();
    EXPECT_TRUE(log.contains(QStringLiteral("AUTH TLS")) || log.contains(QStringLiteral("AUTH SSL")));
    EXPECT_TRUE(log.contains(QStringLiteral("PROT P")));
    // Without the certificate the check fails: nothing is sent in clear.
    settings.caFile = local.filePath(QStringLiteral("none.pem"));
    ASSERT_TRUE(WriteBytes(settings.caFile, ""));
    control.reset();
    EXPECT_EQ(run(send(server.accountA(), localFile("t.htm", "t"), QStringLiteral("t.htm"))).back(), 11);
    EXPECT_FALSE(QFile::exists(server.folderA() + QStringLiteral("/t.htm")));
}

// The test FTP server ends with the test process that started it, also when
// that process is killed: this test runs itself again as that process (the
// environment variable tells the copy), which starts a server, says its
// process id and waits to be killed.
TEST(TestFtpServerLife, EndsWithTheProcessThatStartedItWhenThatIsKilled) {
    // Bounds a loaded machine keeps: the sanitized test program loads slowly.
    constexpr int kComesUpMs = 300000, kEndsMs = 120000, kStarterLifeMs = 600000;
    if (qEnvironmentVariableIsSet("SNV_FTP_SERVER_STARTER")) {
        TestFtpServer server;
        ASSERT_TRUE(server.start());
        std::printf("SERVER %lld\n", static_cast<long long>(server.pid()));
        std::fflush(stdout);
        // Killed by the test that started it; ends by itself only once that is gone.
        const pid_t parent = getppid();
        testing::waitReal([&] { return getppid() != parent; }, kStarterLifeMs);
        return;
    }
    QProcess starter;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SNV_FTP_SERVER_STARTER"), QStringLiteral("1"));
    starter.setProcessEnvironment(env);
    starter.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=TestFtpServerLife.EndsWithTheProcessThatStartedItWhenThatIsKilled")});
    ASSERT_TRUE(starter.waitForStarted(kComesUpMs));
    QByteArray out;
    static const QRegularExpression said(QStringLiteral("SERVER (\\d+)"));
    QRegularExpressionMatch m;
    ASSERT_TRUE(testing::waitReal(
        [&] {
            starter.waitForReadyRead(20);
            out += starter.readAllStandardOutput();
            m = said.match(QString::fromLatin1(out));
            return m.hasMatch() || starter.state() == QProcess::NotRunning;
        },
        kComesUpMs))
        << "the starter did not say its server's process id: " << out.toStdString();
    ASSERT_TRUE(m.hasMatch()) << "the starter ended without a server: " << out.toStdString();
    const QString proc = QStringLiteral("/proc/") + m.captured(1);
    // Running (or sleeping), not a zombie.
    const auto alive = [&] {
        QFile stat(proc + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close > 0 && line.mid(close + 2, 1) != "Z";
    };
    ASSERT_TRUE(alive());
    starter.kill();  // SIGKILL: no destructor of the starter runs
    ASSERT_TRUE(starter.waitForFinished(kEndsMs));
    EXPECT_TRUE(testing::waitReal([&] { return !alive(); }, kEndsMs)) << proc.toStdString() << " outlived its starter";
}

// A port another program took between its pick and the server's bind: the
// server starts on another one and answers there.
TEST(TestFtpServerLife, StartsOnAnotherPortWhenItsPortIsTaken) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    TestFtpServer server;
    int picks = 0;
    server.pickPort = [&] { return picks++ == 0 ? static_cast<int>(taken.serverPort()) : testing::freeLoopbackPort(); };
    ASSERT_TRUE(server.start()) << server.serverStderr().toStdString();
    EXPECT_EQ(picks, 2);
    EXPECT_NE(server.port(), taken.serverPort());
    QTcpSocket control;
    control.connectToHost(QStringLiteral("127.0.0.1"), static_cast<quint16>(server.port()));
    ASSERT_TRUE(control.waitForConnected(5000));
    EXPECT_TRUE(
        testing::waitReal([&] { return control.canReadLine() && control.readLine().startsWith("220"); }, 10000));
}

TEST(TransferUrl, EncodesSegmentsKeepsDotsAndMarksAbsolutePaths) {
    struct Case {
        const char* path;
        const char* url;
    };
    for (const Case& c :
         {Case{"FM1/cstats.htm", "ftp://h:21/FM1/cstats.htm"},
          Case{"../sgraph/a b.asx", "ftp://h:21/../sgraph/a%20b.asx"}, Case{"/cstats.htm", "ftp://h:21/%2Fcstats.htm"},
          Case{"FM1/", "ftp://h:21/FM1/"}, Case{"x/%#?.htm", "ftp://h:21/x/%25%23%3F.htm"}})
        EXPECT_EQ(TransferUrl(QStringLiteral("h:21"), QString::fromLatin1(c.path)), QString::fromLatin1(c.url))
            << c.path;
    EXPECT_TRUE(UsableHost(QStringLiteral("ftp.example.org:2121")));
    for (const char* bad : {"", "a b", "u:p@host", "host/x", "h\r\nx"})
        EXPECT_FALSE(UsableHost(QString::fromLatin1(bad))) << bad;
}

}  // namespace
}  // namespace snv
