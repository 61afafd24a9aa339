// The demonstration maker as run.sh runs it (snvdemo --if-new): a folder
// that holds none of the program's databases, also one that exists empty,
// becomes a demonstration install and the tool says so; a folder set up
// before is left as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/database.h"
#include "player/library/schema.h"

namespace snv {
namespace {

struct DemoRun {
    int exitCode = -1;
    QString out;
};

DemoRun runDemo(const QString& home) {
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SNV_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(SNV_DEMO), {"--if-new", "3"});
    if (!demo.waitForFinished(60000)) return {};
    return {demo.exitCode(), QString::fromUtf8(demo.readAllStandardOutput() + demo.readAllStandardError())};
}

long long songs(const QString& db) {
    Database d = Database::open(db, nullptr, Database::Sharing::Separate);
    return d.scalar("SELECT COUNT(*) FROM Recordings1").value_or(Value(-1)).toInt();
}

TEST(SnvdemoTest, AFolderWithoutTheProgramsDatabasesBecomesADemonstrationInstallOnce) {
    QTemporaryDir tmp;
    for (const QString& home : {tmp.filePath("empty"), tmp.filePath("missing")}) {
        SCOPED_TRACE(home.toStdString());
        if (home.endsWith("empty")) {
            ASSERT_TRUE(QDir().mkpath(home));
        }
        const DemoRun made = runDemo(home);
        EXPECT_EQ(made.exitCode, 0) << made.out.toStdString();
        EXPECT_TRUE(made.out.contains("holds none of the program's databases")) << made.out.toStdString();
        EXPECT_EQ(songs(home + "/dj1.mdb"), 3);
        Database setup = Database::open(home + "/Setup.mdb", nullptr, Database::Sharing::Separate);
        EXPECT_NE(setup.scalar("SELECT \"Use Schedule\" FROM Setup").value_or(Value(0)).toInt(), 0)
            << "the jukebox starts by itself";
        EXPECT_NE(setup.scalar("SELECT \"Use Weekday Filter\" FROM Setup").value_or(Value(0)).toInt(), 0)
            << "the seventh player plays while the next set is loaded";
        setup.close();
        // The request intake loads at the start with its intake on.
        QFile intake(home + "/snviis.ini");
        ASSERT_TRUE(intake.open(QIODevice::ReadOnly));
        EXPECT_TRUE(intake.readAll().startsWith("True\r\nTrue\r\n10\r\n"));
        EXPECT_EQ(QDir(home + "/demo").entryList({"*.wav"}, QDir::Files).size(), 3);

        // Set up now: a second run leaves it as it is.
        const DemoRun again = runDemo(home);
        EXPECT_EQ(again.exitCode, 0);
        EXPECT_EQ(again.out, "");
        EXPECT_EQ(songs(home + "/dj1.mdb"), 3);
    }
}

TEST(SnvdemoTest, AFolderHoldingOnlyABackupIsNoNewInstall) {
    QTemporaryDir home;
    ASSERT_TRUE(CreateMusicDatabase(home.filePath("djlast.mdb")));
    const DemoRun run = runDemo(home.path());
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(QFileInfo::exists(home.filePath("Setup.mdb")));
    EXPECT_FALSE(QFileInfo::exists(home.filePath("dj1.mdb")));
}

}  // namespace
}  // namespace snv
