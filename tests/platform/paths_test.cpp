#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/paths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "tests/support/env_guard.h"

namespace snv {

TEST(PathsTest, MapPathCases) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    EnvGuard h("SNV_HOME", home.toUtf8());
    EnvGuard d("SNV_DRIVES", "d=/mnt/dd; E:=/media/e/");
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"c:\\ktrvsnv\\djbp.ini", home + "/djbp.ini"},
        {"C:/KTRVSNV/web\\djstat.txt", home + "/web/djstat.txt"},
        {"C:\\ktrvsnv\\djl 6 15.log", home + "/djl 6 15.log"},
        {"c:\\ktrvsnv", home},
        {"c:\\ktrvsnvx\\a.txt", "/ktrvsnvx/a.txt"},
        {"c:\\snvrec1.asf", "/snvrec1.asf"},
        {"d:\\Music\\a.mp3", "/mnt/dd/Music/a.mp3"},
        {"e:\\x", "/media/e/x"},
        {"/srv/music/a.mp3", "/srv/music/a.mp3"},
        {"dj1.mdb", "dj1.mdb"},
    };
    for (const Case& c : cases) EXPECT_EQ(MapPath(c.in), c.out) << c.in.toStdString();

    // Letters missing from the drive table and network paths lead nowhere.
    for (const QString& p : {QStringLiteral("f:\\music\\a.mp3"), QStringLiteral("\\\\server\\share\\a.mp3")}) {
        const QString mapped = MapPath(p);
        EXPECT_TRUE(mapped.startsWith("/dev/null/")) << mapped.toStdString();
        EXPECT_FALSE(QFileInfo::exists(mapped));
        EXPECT_FALSE(QDir().mkpath(QFileInfo(mapped).path()));
    }
}

TEST(PathsTest, ProgramPathGivesTheDriveFormOfMappedFolders) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("home");
    EnvGuard h("SNV_HOME", home.toUtf8());
    EnvGuard d("SNV_DRIVES", "d=/mnt/dd;e=/mnt/dd/e");
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {home + "/dj 2.mdb", "c:\\ktrvsnv\\dj 2.mdb"},
        {home + "/web/djstat.txt", "c:\\ktrvsnv\\web\\djstat.txt"},
        {"/mnt/dd/Music/dj1.mdb", "d:\\Music\\dj1.mdb"},
        {"/mnt/dd/e/x.mdb", "e:\\x.mdb"},  // the deepest mount wins
        // Not below the install folder or a mount: below the root of c:.
        {"/mnt/ddx/x.mdb", "c:\\mnt\\ddx\\x.mdb"},
        {"/music/Song - Band.wav", "c:\\music\\Song - Band.wav"},
        {"/srv//music/./dj1.mdb", "c:\\srv\\music\\dj1.mdb"},
        // Already in the program's form, or relative: unchanged.
        {"c:\\ktrvsnv\\dj1.mdb", "c:\\ktrvsnv\\dj1.mdb"},
        {"d:\\Music\\a.wav", "d:\\Music\\a.wav"},
        {"music/a.wav", "music/a.wav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProgramPath(c.in), c.out) << c.in.toStdString();
        if (c.in.startsWith('/')) {
            EXPECT_EQ(MapPath(ProgramPath(c.in)), QDir::cleanPath(c.in));
        }
    }
}

// A file of the library reached by every way the program meets it: the stored
// form is one per file and leads back to that file.
struct RouteCase {
    const char* what;
    QString file;        // the native file
    QStringList routes;  // paths by which the program reaches it
    QString stored;      // the one form all of them give
};

// The install folder is a link (its real path differs), drive d: is mapped.
std::vector<RouteCase> routeCases(const QString& root) {
    const QString real = root + "/real home";
    const QString link = root + "/home";
    const QString mount = root + "/mnt/d";
    const auto c = [](QString native) { return "c:" + native.replace('/', '\\'); };
    return {
        {"install folder, spaces",
         real + "/demo/Tone A - Demo Song.wav",
         {"c:\\ktrvsnv\\demo\\Tone A - Demo Song.wav", "C:/KTRVSNV/Demo/tone a - demo song.WAV",
          c(link) + "\\demo\\Tone A - Demo Song.wav", c(real) + "\\demo\\Tone A - Demo Song.wav",
          link + "/demo/Tone A - Demo Song.wav", real + "/demo/Tone A - Demo Song.wav"},
         "c:\\ktrvsnv\\demo\\Tone A - Demo Song.wav"},
        {"mapped drive, non-ASCII",
         mount + QString::fromUtf8("/Musik/Ärger – Ünïcødé.wav"),
         {QString::fromUtf8("d:\\Musik\\Ärger – Ünïcødé.wav"),
          c(mount) + QString::fromUtf8("\\Musik\\Ärger – Ünïcødé.wav"),
          mount + QString::fromUtf8("/Musik/Ärger – Ünïcødé.wav")},
         QString::fromUtf8("d:\\Musik\\Ärger – Ünïcødé.wav")},
        {"below the root of c:",
         root + "/local/B - Song.wav",
         {c(root) + "\\local\\B - Song.wav", root + "/local/B - Song.wav"},
         c(root) + "\\local\\B - Song.wav"},
        {"backslash in a native name",
         root + "/local/A\\B - Song.wav",
         {root + "/local/A\\B - Song.wav"},
         root + "/local/A\\B - Song.wav"},
        {"a root folder named like the install folder",
         "/ktrvsnv/demo/Tone A - Demo Song.wav",
         {"/ktrvsnv/demo/Tone A - Demo Song.wav"},
         "/ktrvsnv/demo/Tone A - Demo Song.wav"},
    };
}

TEST(PathsTest, EveryRouteToAFileGivesOneStoredFormThatLeadsBackToIt) {
    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + "/real home/demo"));
    ASSERT_TRUE(QFile::link(root + "/real home", root + "/home"));
    EnvGuard h("SNV_HOME", (root + "/home").toUtf8());
    EnvGuard d("SNV_DRIVES", ("d=" + root + "/mnt/d").toUtf8());
    QStringList stored;
    for (const RouteCase& c : routeCases(root)) {
        SCOPED_TRACE(c.what);
        if (c.file.startsWith(root)) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(c.file).path()));
            QFile f(c.file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        for (const QString& route : c.routes) EXPECT_EQ(StoredPath(route), c.stored) << route.toStdString();
        const QString back = MapPath(c.stored);
        if (c.file.startsWith(root)) {
            EXPECT_EQ(QFileInfo(back).canonicalFilePath(), c.file) << back.toStdString();
        } else {
            EXPECT_EQ(back, c.file);
        }
        stored << c.stored;
    }
    // No two files share a stored form: the install folder's song is not the root folder's.
    stored.removeDuplicates();
    EXPECT_EQ(stored.size(), static_cast<qsizetype>(routeCases(root).size()));
    // Paths that lead nowhere here, and what is no path, stay as they are.
    for (const char* kept : {"f:\\Music\\a.wav", "\\\\server\\share\\a.wav", "http://host/a.mp3", "music/a.wav",
                             "CD Media - Track 1", "DJPL Morning"})
        EXPECT_EQ(StoredPath(kept), kept);
}

// The files that have no program form leading back to them, and why.
TEST(PathsTest, StoredFormProblemNamesWhatKeepsAFileFromTheProgramsForm) {
    QTemporaryDir tmp;
    const QString root = QFileInfo(tmp.path()).canonicalFilePath();
    EnvGuard h("SNV_HOME", (root + "/home").toUtf8());
    EnvGuard d("SNV_DRIVES", ("d=" + root + "/d").toUtf8());
    struct Case {
        QByteArray file;  // below root, as the file system holds it
        QString problem;
    };
    const Case cases[] = {
        {"home/demo/A - B.wav", ""},
        {"d/M\xc3\xbasica/ \"Q\" - 'R' .wav", ""},
        {"local/x.wav", ""},
        {"d/1/back\\slash.wav", "a backslash in its name"},
        {"d/2/sub\\dir/a.wav", "a backslash in the name of the folder sub\\dir"},
        {"d/3/Latin\xe9.wav", "its name is no UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.constData());
        const QByteArray path = QFile::encodeName(root) + "/" + c.file;
        const QString folder = QFile::decodeName(path.left(path.lastIndexOf('/')));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile made(root + "/made");
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
        made.close();
        ASSERT_EQ(::rename(QFile::encodeName(made.fileName()).constData(), path.constData()), 0);
        EXPECT_EQ(StoredFormProblem(QFile::decodeName(path)), c.problem);
    }
}

TEST(PathsTest, MapPathFindsFilesWithoutRegardToCase) {
    QTemporaryDir tmp;
    EnvGuard h("SNV_HOME", tmp.path().toUtf8());
    ASSERT_TRUE(QDir().mkpath(tmp.filePath("Web")));
    QFile f(tmp.filePath("Web/DJStat.TXT"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(MapPath("c:\\ktrvsnv\\web\\djstat.txt"), tmp.filePath("Web/DJStat.TXT"));
    // A file not there yet keeps the name as written (in the folder found).
    EXPECT_EQ(MapPath("c:\\ktrvsnv\\WEB\\new.htm"), tmp.filePath("Web/new.htm"));
}

// The mapper of a pass gives what MapPath gives, path by path, its folders
// read once: names in other case, two names that differ only in case,
// missing files and drives, the install folder at the root of c:.
TEST(PathsTest, PathMapperMapsEachPathAsMapPathDoes) {
    QTemporaryDir tmp;
    EnvGuard h("SNV_HOME", tmp.filePath("home").toUtf8());
    EnvGuard d("SNV_DRIVES", ("d=" + tmp.filePath("d")).toUtf8());
    for (const char* f : {"home/Demo/A - B.wav", "home/top.wav", "d/Rock/One.WAV", "d/Rock/Twin.wav", "d/Rock/twin.wav",
                          "d/root.wav"}) {
        const QString path = tmp.filePath(f);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    }
    const char* const paths[] = {
        "c:\\ktrvsnv\\demo\\a - b.wav",
        "C:\\KTRVSNV\\DEMO\\A - B.WAV",
        "c:\\ktrvsnv\\Demo\\gone.wav",
        "c:\\ktrvsnv\\top.wav",
        "c:\\ktrvsnv",
        "c:\\\\ktrvsnv\\TOP.wav",
        "d:\\rock\\one.wav",
        "d:\\ROCK\\twin.WAV",
        "d:\\Rock\\Twin.wav",
        "d:\\Rock\\",
        "d:\\ROOT.wav",
        "d:/Rock/ONE.wav",
        "q:\\music\\a.wav",
        "\\\\host\\share\\a.wav",
        "c:a.wav",
        "/srv/a.wav",
        "http://host/a.mp3",
        "music\\a.wav",
    };
    PathMapper mapper;
    for (int round = 0; round < 2; ++round)
        for (const char* p : paths) EXPECT_EQ(mapper.map(p), MapPath(p)) << p << " round " << round;
    EXPECT_EQ(mapper.map("d:\\rock\\one.wav"), tmp.filePath("d/Rock/One.WAV"));
}

TEST(PathsTest, DriveCTest) {
    struct Case {
        const char* path;
        bool onC;
    };
    const Case cases[] = {{"c:\\ktrvsnv\\dj1.mdb", true}, {"C:\\x.mdb", true},    {"c:", true},
                          {"/home/u/dj1.mdb", true},      {"d:\\dj1.mdb", false}, {"\\\\server\\share\\dj1.mdb", false},
                          {"//server/share", false},      {"dj1.mdb", false},     {"", false}};
    for (const Case& c : cases) EXPECT_EQ(IsOnDriveC(QString::fromLatin1(c.path)), c.onC) << c.path;
}

TEST(PathsTest, InstallFolderIsCreatedWithItsSubfolders) {
    QTemporaryDir tmp;
    const QString home = tmp.filePath("a/ktrvsnv");
    EnvGuard h("SNV_HOME", home.toUtf8());
    EXPECT_EQ(InstallDir(), home);
    EXPECT_TRUE(EnsureInstallFolder());
    for (const char* sub : {"web", "station", "manual", "whlp"})
        EXPECT_TRUE(QFileInfo(home + "/" + sub).isDir()) << sub;
    EXPECT_TRUE(EnsureInstallFolder());  // a second start finds them
}

TEST(PathsTest, InstanceLockAdmitsOneHolder) {
    QTemporaryDir tmp;
    InstanceLock first("snv1", tmp.path());
    InstanceLock second("snv1", tmp.path());
    InstanceLock other("snvst", tmp.path());
    EXPECT_TRUE(first.tryLock());
    EXPECT_FALSE(second.tryLock());
    EXPECT_TRUE(other.tryLock());
    first.unlock();
    EXPECT_TRUE(second.tryLock());
    {
        InstanceLock third("snv1", tmp.path());
        EXPECT_FALSE(third.tryLock());
    }
    EXPECT_TRUE(second.held());
}

// A copy killed just before the next start still holds its lock until the
// system has ended it: the start takes the lock as soon as it is let go,
// and one held on is still refused when the wait is over.
TEST(PathsTest, AnInstanceLockLetGoDuringTheWaitIsTaken) {
    QTemporaryDir tmp;
    InstanceLock ending("snvst", tmp.path());
    InstanceLock next("snvst", tmp.path());
    ASSERT_TRUE(ending.tryLock());
    ASSERT_FALSE(next.tryLock());
    std::thread end([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ending.unlock();
    });
    EXPECT_TRUE(next.tryLockWithin(60000));
    end.join();
    InstanceLock third("snvst", tmp.path());
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(third.tryLockWithin(200));
    EXPECT_GE(waited.elapsed(), 200);
    EXPECT_TRUE(next.held());
}

}  // namespace snv
