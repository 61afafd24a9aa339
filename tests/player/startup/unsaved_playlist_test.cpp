// A playlist edit ended by a signal (SIGTERM: the station's computer shuts
// down) or by a kill (SIGKILL: a crash, a power cut) leaves no open request
// behind at the next start. The program is this test program run again as a
// holder (PlaylistEditHolder below): Main() on an install folder of its own,
// in playlist mode with songs numbered, or just started. Every wait is
// bounded.
#include <signal.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/child_process.h"
#include "platform/database.h"
#include "platform/db_lock.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "player/library/schema.h"
#include "player/requests/request.h"
#include "player/settings/setup_schema.h"
#include "player/startup/make_qrys.h"
#include "player/startup/startup.h"
#include "player/state.h"
#include "tests/support/real_time.h"
#include "tests/support/program_holder.h"

namespace snv {
namespace {

using testing::waitReal;

constexpr char kHolderState[] = "SNV_TEST_PLAYLIST_STATE";

// The holder's boxes: Yes to a new playlist, its name, OK to the rest.
class HolderDialogs : public Dialogs {
public:
    MsgBoxResult msgBox(const QString& text, int style, const QString&) override {
        return text.startsWith(QLatin1String("YES = NEW Playlist")) ? vbYes : msgBoxDefault(style);
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return QStringLiteral("Unsaved"); }
    QString openFile(const FileBox&) override { return {}; }
    QString saveFile(const FileBox&) override { return {}; }
};

// Run only as the holder (UnsavedPlaylistTest): the main program started on
// SNV_HOME, then, for "edit", in playlist mode with the first three songs of
// the page numbered.
TEST(PlaylistEditHolder, DISABLED_RunsTheProgram) {
    const QByteArray which = qgetenv(kHolderState);
    if (which.isEmpty()) GTEST_SKIP() << "run by UnsavedPlaylistTest only";
    HolderDialogs answers;
    testing::startHeldProgram(&answers);
    ASSERT_FALSE(programEnded());
    if (which == "edit") {
        Request& page = Request::instance();
        page.BtnSrt(10).setValue(true);
        ASSERT_EQ(state().Pl_Mode, kPlEditing);
        for (int slot = 1; slot <= 3; ++slot) page.RB(slot).setValue(true);
    }
    testing::sayToParent("ready");
    if (!programEnded()) QCoreApplication::exec();
}

struct Holder {
    QProcess proc;
    QByteArray out;

    void start(const QString& home, const QByteArray& which) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kHolderState, QString::fromLatin1(which));
        env.insert("SNV_HOME", home);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proc.setProcessEnvironment(env);
        endWithProgram(proc);
        proc.start(QCoreApplication::applicationFilePath(),
                   {"--gtest_filter=PlaylistEditHolder.*", "--gtest_also_run_disabled_tests"});
        proc.waitForStarted(30000);
    }
    bool ready() {
        out += proc.readAllStandardOutput();
        return out.startsWith("ready\n") || out.contains("\nready\n");
    }
    bool running() const { return proc.state() == QProcess::Running; }
    std::string failure() { return QString::fromUtf8(out + proc.readAllStandardError()).toStdString(); }
};

class UnsavedPlaylistTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // A library of 60 songs; Song 40 holds a listener's open request.
        ASSERT_TRUE(CreateMusicDatabase(home.filePath("dj1.mdb")));
        Database db = open();
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
                           "INSERT INTO Recordings1 (Title, Artist, \"Long title\", Category, Sel) "
                           "SELECT printf('Song %02d', i), 'Artist ' || i, 'c:\\ktrvsnv\\Song ' || i || '.mp3', "
                           "'Always', CASE i WHEN 40 THEN 2 ELSE 0 END FROM n")));
        ASSERT_TRUE(WriteQueryCatalogue(db));
    }
    Database open() const { return Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate); }
    // The songs the selection engine's request stage would take.
    QString openRequests() const {
        Database db = open();
        QueryRows rows;
        QStringList out;
        if (!rows.open(db, QStringLiteral("SELECT Title FROM Recordings1 WHERE Sel > 0 ORDER BY Title")))
            return QStringLiteral("<unreadable>");
        while (rows.next()) out << rows.value(0).toText();
        return out.join(QStringLiteral(", "));
    }
    // Starts a holder in a state and waits until it says it is there.
    void startIn(Holder& h, const QByteArray& which, const QString& installFolder = QString()) {
        h.start(installFolder.isEmpty() ? home.path() : installFolder, which);
        ASSERT_TRUE(waitReal([&] { return h.ready() || !h.running(); }, 120000));
        ASSERT_TRUE(h.running()) << h.failure();
    }
    // A second install folder whose settings name this folder's music database.
    void secondFolderOnThisDatabase(QTemporaryDir& second) {
        ASSERT_TRUE(second.isValid());
        ASSERT_TRUE(CreateSetupDatabase(second.filePath("Setup.mdb")));
        Database setup = Database::open(second.filePath("Setup.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(
            setup.executeNative("UPDATE Setup SET \"Active Database\" = ?1", {Value(home.filePath("dj1.mdb"))}));
    }
    QTemporaryDir home;
};

TEST_F(UnsavedPlaylistTest, AnEditEndedBySigtermOrSigkillLeavesNoOpenRequestAtTheNextStart) {
    for (int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGKILL");
        {
            Holder editing;
            ASSERT_NO_FATAL_FAILURE(startIn(editing, "edit"));
            // The numbers are in the database, where the next start finds them.
            ASSERT_EQ(openRequests(), "Song 01, Song 02, Song 03");
            ASSERT_EQ(::kill(static_cast<pid_t>(editing.proc.processId()), sig), 0);
            ASSERT_TRUE(editing.proc.waitForFinished(20000));
        }
        Holder next;
        ASSERT_NO_FATAL_FAILURE(startIn(next, "start"));
        EXPECT_EQ(openRequests(), "") << "Song 40's request was cleared on entry and stays so";
        next.proc.terminate();
        ASSERT_TRUE(next.proc.waitForFinished(20000));
    }
}

// The remote use: a second install folder whose settings name this folder's
// music database, its copy running throughout. A copy on this folder killed
// in the middle of an edit and started again takes off the edit's numbers,
// and keeps the requests made after the kill, also on a numbered song.
TEST_F(UnsavedPlaylistTest, OnADatabaseSharedWithASecondInstallFolderAKilledEditIsUndoneAndLaterRequestsStay) {
    QTemporaryDir second;
    ASSERT_NO_FATAL_FAILURE(secondFolderOnThisDatabase(second));
    Holder other;
    ASSERT_NO_FATAL_FAILURE(startIn(other, "start", second.path()));
    {
        Holder editing;
        ASSERT_NO_FATAL_FAILURE(startIn(editing, "edit"));
        ASSERT_EQ(openRequests(), "Song 01, Song 02, Song 03");
        ASSERT_EQ(::kill(static_cast<pid_t>(editing.proc.processId()), SIGKILL), 0);
        ASSERT_TRUE(editing.proc.waitForFinished(20000));
    }
    // Listeners' requests after the kill: one for a numbered song, one for another.
    {
        Database db = open();
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("UPDATE Recordings1 SET Sel = Sel + 1 WHERE Title IN ('Song 02', 'Song 50')")));
    }
    Holder next;
    ASSERT_NO_FATAL_FAILURE(startIn(next, "start"));
    EXPECT_EQ(openRequests().toStdString(), "Song 02, Song 50") << "the edit's numbers go, the later requests stay";
    EXPECT_TRUE(other.running()) << other.failure();
    for (Holder* h : {&next, &other}) {
        h->proc.terminate();
        EXPECT_TRUE(h->proc.waitForFinished(20000));
    }
}

// The slot lock file replaced by a copy of itself (a sync or restore tool:
// cp, then mv over it) while a copy edits: a copy from a second install
// folder started within the minute sees the editing copy's process run on
// this computer and leaves its edit alone.
TEST_F(UnsavedPlaylistTest, AnEditWhoseSlotLockFileWasReplacedByACopySurvivesAnotherCopysStart) {
    QTemporaryDir second;
    ASSERT_NO_FATAL_FAILURE(secondFolderOnThisDatabase(second));
    Holder editing;
    ASSERT_NO_FATAL_FAILURE(startIn(editing, "edit"));
    ASSERT_EQ(openRequests(), "Song 01, Song 02, Song 03");
    const QString slotFile = DatabaseSlotLock::slotFileOf(home.filePath("dj1.mdb"));
    ASSERT_TRUE(QFile::copy(slotFile, slotFile + ".copy"));
    ASSERT_EQ(::rename(QFile::encodeName(slotFile + ".copy").constData(), QFile::encodeName(slotFile).constData()), 0);

    Holder other;
    ASSERT_NO_FATAL_FAILURE(startIn(other, "start", second.path()));
    EXPECT_EQ(openRequests().toStdString(), "Song 01, Song 02, Song 03") << "the live edit keeps its numbers";
    EXPECT_TRUE(editing.running()) << editing.failure();
    for (Holder* h : {&other, &editing}) {
        h->proc.terminate();
        EXPECT_TRUE(h->proc.waitForFinished(20000));
    }
}

}  // namespace
}  // namespace snv
