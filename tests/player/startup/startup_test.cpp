// The start-up sequence Main on a temporary install folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "platform/child_process.h"
#include "platform/database.h"
#include "platform/db_lock.h"
#include "platform/errors.h"
#include "platform/end.h"
#include "platform/paths.h"
#include "platform/prev_instance.h"
#include "platform/screen.h"
#include "player/library/schema.h"
#include "player/selection/selection_host.h"
#include "player/startup/db_files.h"
#include "player/startup/demo_install.h"
#include "player/startup/dj_main.h"
#include "player/startup/frm_about.h"
#include "player/playout/frm_loding.h"
#include "player/schedule/frm_schedule1.h"
#include "player/startup/frm_setup.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/frm_type_lookup.h"
#include "player/playout/frm_viewer.h"
#include "player/requests/mailfrm.h"
#include "player/playout/mp_fm.h"
#include "player/requests/request.h"
#include "player/startup/startup.h"
#include "player/settings/setup_schema.h"
#include "player/startup/startup_db.h"
#include "tests/support/another_copy.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/env_guard.h"
#include "tests/support/real_time.h"
#include "tests/support/ending_copy.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"
#include "tests/support/tmpfs_mount.h"

namespace snv {
namespace {

using testing::crlf;

class MainTest : public testing::StartupTest {
protected:
    void TearDown() override {
        endMainRun();
        StartupTest::TearDown();
    }
    // The install folder as a first start leaves it before the settings are changed.
    void installDatabases() { ASSERT_TRUE(EnsureInstallDatabases()); }
    void setSetupColumn(const char* column, const Value& value) {
        Database setup = Database::open(home.filePath("Setup.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(setup.isOpen());
        ASSERT_TRUE(setup.executeNative(QStringLiteral("UPDATE \"Setup\" SET \"%1\" = ?1").arg(QLatin1String(column)),
                                        {value}));
    }
    bool exists(const QString& name) const { return QFileInfo::exists(home.filePath(name)); }
    static ino_t inode(const QString& path) { return testing::inodeOf(path); }
    // Ends what a start left, as the end of the process would: windows, locks.
    void endRun() {
        resetAllForms();
        releaseStartupLock();
        setPrevInstance(false);
        Screen::SetBusy(false);
        resetState();
    }
    // Three backups, each with its own name as its one song.
    void threeBackups() {
        for (const char* f : {"djlast.mdb", "djlast1.mdb", "djlast2.mdb"}) {
            ASSERT_TRUE(CreateMusicDatabase(home.filePath(f)));
            Database d = Database::open(home.filePath(f), nullptr, Database::Sharing::Separate);
            ASSERT_TRUE(
                d.executeNative("INSERT INTO Recordings1 (Title) VALUES (?1)", {Value(QString::fromLatin1(f))}));
        }
    }
    QString titles(const QString& name) const {
        Database d = Database::open(QDir(home.path()).filePath(name), nullptr, Database::Sharing::Separate);
        const auto v = d.scalar("SELECT group_concat(Title) FROM Recordings1");
        return v ? v->toText() : QStringLiteral("<unreadable>");
    }
    void expectBackupsKept() {
        for (const char* f : {"djlast.mdb", "djlast1.mdb", "djlast2.mdb"}) EXPECT_EQ(titles(f), QString::fromLatin1(f));
    }
    static QStringList queries(const QString& path) {
        Database db = Database::open(path, nullptr, Database::Sharing::Separate);
        return db.isOpen() ? db.queryDefNames() : QStringList();
    }
};

TEST_F(MainTest, FirstStartWritesBothSettingsFilesAndShowsTheMainWindowMaximized) {
    ScriptedDialogs boxes;  // no box at all
    Main();
    ASSERT_FALSE(programEnded());

    // djbp.ini: the defaults, read and saved again when the setup window unloaded.
    EXPECT_EQ(fileBytes("djbp.ini"), crlf({"0", "0", " 2", " 5", "False", "True", "False", " 7", " 0", "True", " 2",
                                           " 210", " 7950", " 11565", " 525", " 2", " 3", " 15"}));
    EXPECT_EQ(fileBytes("snviis.ini"), crlf({"False", "False", "10", "SNVMS Direct", "Mymail.mbx", "None", "None",
                                             "None", "None", "None", "0"}));

    const Snv1State& st = state();
    EXPECT_EQ(st.DB_Path, "c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(st.Run_Mode, 0);
    EXPECT_EQ(st.Dir_Name, "SNVMS Direct");
    EXPECT_FALSE(st.Dir_On);

    DJMain& main = DJMain::instance();
    EXPECT_TRUE(main.Visible());
    EXPECT_EQ(main.WindowState(), vbMaximized);
    EXPECT_EQ(st.Win_State, 2);
    for (int panel = 5; panel <= 8; ++panel) EXPECT_EQ(main.StatusBar1.Panels(panel).Text(), "0") << panel;
    EXPECT_TRUE(Request::instance().Visible());

    // Loaded hidden for the whole run; the splash, setup and category windows are gone again.
    std::vector<std::pair<const char*, bool>> hidden = {
        {"frmSonvareDb", frmSonvareDb::isLoaded() && !frmSonvareDb::instance().Visible()},
        {"frmSchedule1", frmSchedule1::isLoaded() && !frmSchedule1::instance().Visible()},
        {"frmViewer", frmViewer::isLoaded() && !frmViewer::instance().Visible()},
        {"frmLoding", frmLoding::isLoaded() && !frmLoding::instance().Visible()},
        {"MpFm1", MpFm1::isLoaded() && !MpFm1::instance().Visible()},
        {"MpFm7", MpFm7::isLoaded() && !MpFm7::instance().Visible()},
    };
    for (const auto& [name, ok] : hidden) EXPECT_TRUE(ok) << name;
    EXPECT_FALSE(frmAbout::isLoaded());
    EXPECT_FALSE(frmSetup::isLoaded());
    EXPECT_FALSE(frmTypeLookup::isLoaded());
    EXPECT_FALSE(Mailfrm::isLoaded());
    EXPECT_EQ(frmSchedule1::instance().MainDB.DatabaseName(), st.DB_Path);
    EXPECT_FALSE(Screen::Busy());

    // The upkeep ran on drive c: and the catalogue is in the database.
    EXPECT_TRUE(exists("djlast.mdb"));
    EXPECT_FALSE(exists("djbk.mdb"));
    EXPECT_TRUE(queries(home.filePath("dj1.mdb")).contains("NormSel"));
    EXPECT_EQ(st.CD_Key, "CD 0");

    // The engine works on the library editor's cursor.
    EXPECT_EQ(&selection::selectionHost().Data3(), &frmSonvareDb::instance().Data3);
    EXPECT_FALSE(PrevInstance());
    EXPECT_TRUE(boxes.shown().empty());
    // The database's lock is held shared for the rest of the run.
    EXPECT_TRUE(startupDatabaseLock().held());
    EXPECT_FALSE(startupDatabaseLock().exclusive());
    EXPECT_EQ(startupDatabaseLock().lockFile(), home.filePath(".dj1.mdb.lock"));
}

TEST_F(MainTest, EverySlotIsEmptyAfterStartUp) {
    state().Sl_Table.Sl_State[3] = 3;  // left from anything before start-up
    state().Sl_Table.Sl_File[14] = "x.mp3";
    Main();
    const SlotTable& t = state().Sl_Table;
    for (int slot = 1; slot <= SlotTable::kSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(t.Sl_Done[slot], 1);
        EXPECT_EQ(t.Sl_State[slot], 0);
        EXPECT_EQ(t.Sl_End[slot], -1);
        EXPECT_TRUE(t.Sl_File[slot].isEmpty());
    }
}

TEST_F(MainTest, SecondInstanceAskedToExitEndsAndNothingLoads) {
    installDatabases();
    InstanceLock first(QStringLiteral("snv1"));
    ASSERT_TRUE(first.tryLock());
    TestProgramEnd end;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "is already running on this machine. Do you want to EXIT this instance now?");
    Main();
    EXPECT_EQ(end.calls, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].title, "Sonvare Music System");
    EXPECT_EQ(boxes.shown()[0].style, vbYesNo);
    EXPECT_TRUE(Forms::loaded().empty());
    EXPECT_FALSE(exists("djbp.ini"));
}

// A copy killed just before this start holds its lock until the system has
// ended it: the start waits for it and runs as the only copy, unasked.
TEST_F(MainTest, ACopyEndingAsTheNextStartsLetsItRunAsTheOnlyOne) {
    installDatabases();
    testing::EndingCopy ending(QStringLiteral("snv1"));
    ASSERT_TRUE(ending.held());
    ScriptedDialogs boxes;  // no box at all
    Main();
    EXPECT_FALSE(programEnded());
    EXPECT_FALSE(PrevInstance());
    EXPECT_TRUE(DJMain::instance().Visible());
}

TEST_F(MainTest, SecondInstanceThatGoesOnLeavesTheDatabaseFileOfTheFirstAlone) {
    installDatabases();
    InstanceLock first(QStringLiteral("snv1"));
    ASSERT_TRUE(first.tryLock());
    const ino_t before = inode(home.filePath("dj1.mdb"));
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbNo, "already running");
    Main();
    EXPECT_FALSE(programEnded());
    EXPECT_TRUE(PrevInstance());  // the CD window leaves the device to the first copy
    // Every later step as in a first start ...
    EXPECT_TRUE(DJMain::instance().Visible());
    EXPECT_TRUE(Request::instance().Visible());
    EXPECT_EQ(state().Run_Mode, 0);
    // ... but no restore, compaction or backup: the file the first one has open is the same file.
    EXPECT_EQ(inode(home.filePath("dj1.mdb")), before);
    EXPECT_FALSE(exists("djlast.mdb"));
    EXPECT_FALSE(exists("djbk.mdb"));
    // It holds the database's lock like any copy: no later upkeep replaces the file under it.
    EXPECT_TRUE(startupDatabaseLock().held());
    DatabaseLock upkeep;
    upkeep.setDatabase(home.filePath("dj1.mdb"));
    EXPECT_FALSE(upkeep.lockExclusive());
    boxes.verifyDone();
}

TEST_F(MainTest, AutoRunOptionOnDriveCGivesRunModeTwoAndKeepsTheUpkeep) {
    installDatabases();
    setSetupColumn("Use Schedule", Value(true));
    Main();
    EXPECT_EQ(state().Run_Mode, 2);
    EXPECT_TRUE(exists("djlast.mdb"));
}

TEST_F(MainTest, RemoteDatabaseSkipsTheUpkeepButGetsTheQueryCatalogue) {
    QTemporaryDir drive;
    ASSERT_TRUE(drive.isValid());
    EnvGuard drives("SNV_DRIVES", QByteArray("d=") + drive.path().toUtf8());
    installDatabases();
    ASSERT_TRUE(CreateMusicDatabase(drive.filePath("dj1.mdb")));
    const ino_t before = inode(drive.filePath("dj1.mdb"));
    setSetupColumn("Active Database", Value("d:\\dj1.mdb"));
    setSetupColumn("Use Schedule", Value(true));  // the path wins: remote use

    Main();
    EXPECT_EQ(state().Run_Mode, 1);
    EXPECT_FALSE(exists("djlast.mdb"));
    EXPECT_FALSE(exists("djbk.mdb"));
    EXPECT_EQ(inode(drive.filePath("dj1.mdb")), before);
    const QStringList written = queries(drive.filePath("dj1.mdb"));
    EXPECT_EQ(written.size(), 27) << written.join(", ").toStdString();  // DSearch and the 26
    EXPECT_TRUE(DJMain::instance().Visible());
}

TEST_F(MainTest, IntakeSwitchesBothTrueOpenTheIntakeWindowMinimized) {
    writeFile("snviis.ini",
              crlf({"True", "True", "10", "SNVMS Direct", "Mymail.mbx", "None", "None", "None", "None", "None", "0"}));
    Main();
    ASSERT_TRUE(Mailfrm::isLoaded());
    Mailfrm& intake = Mailfrm::instance();
    EXPECT_TRUE(intake.Visible());
    EXPECT_EQ(intake.WindowState(), vbMinimized);
    EXPECT_DOUBLE_EQ(intake.Left(), 0);
    EXPECT_NEAR(intake.Top(), 2940, 15);
    // As wide as opened, or as the room its frames' captions need in the font in use.
    EXPECT_NEAR(intake.Width(), std::max(6750.0, pixelsToTwipsX(intake.widget()->minimumWidth())), 15);
    EXPECT_NEAR(intake.Height(), 3800, 15);
    EXPECT_TRUE(state().Dir_On);
    EXPECT_TRUE(state().Dir_AutoLoad);
    // The file is left as it was.
    EXPECT_EQ(fileBytes("snviis.ini").left(12), QByteArray("True\r\nTrue\r\n"));
}

TEST_F(MainTest, FailedCompactionStopsWithTheSplashAndTheSetupWindow) {
    installDatabases();
    writeFile("dj1.mdb", QByteArray("not a database at all"));
    TestProgramEnd end;
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "could not be compacted!");
    // The main window was up while the upkeep ran (it goes again once the
    // upkeep has stopped the start-up).
    bool mainShownDuringUpkeep = false;
    boxes.whileOpen([&](const ScriptedDialogs::Box&) { mainShownDuringUpkeep = DJMain::instance().Visible(); });
    Main();
    EXPECT_TRUE(mainShownDuringUpkeep);
    EXPECT_EQ(end.calls, 0);
    EXPECT_TRUE(frmAbout::isLoaded() && frmAbout::instance().Visible());
    EXPECT_TRUE(frmSetup::isLoaded() && frmSetup::instance().Visible());
    EXPECT_FALSE(DJMain::instance().Visible());
    EXPECT_FALSE(frmSonvareDb::isLoaded());
    EXPECT_FALSE(Request::isLoaded());
    EXPECT_EQ(fileBytes("dj1.mdb"), QByteArray("not a database at all"));
    EXPECT_FALSE(exists("djlast.mdb"));
    // Closing the setup window ends the program.
    frmSetup::instance().Unload();
    EXPECT_EQ(end.calls, 1);
    boxes.verifyDone();
}

TEST_F(MainTest, EmptyAnswerForAMissingDatabaseEndsBeforeAnyWindowLoads) {
    installDatabases();
    QFile::remove(home.filePath("dj1.mdb"));
    TestProgramEnd end;
    ScriptedDialogs boxes;
    boxes.answerInputBox(QString(), "EXACT path");
    Main();
    EXPECT_EQ(end.calls, 1);
    EXPECT_FALSE(frmSonvareDb::isLoaded());
    EXPECT_FALSE(DJMain::instance().Visible());
    EXPECT_FALSE(exists("dj1.mdb"));
    boxes.verifyDone();
}

TEST_F(MainTest, AfterStartUpEveryCategoryHasOneWeightsRowAfterThePlaceholder) {
    installDatabases();
    {
        Database db = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen());
        // Categories without weights rows, one of them only in another letter case.
        for (const char* name : {"Jazz", "rock", "Zydeco"})
            ASSERT_TRUE(
                db.executeNative(QStringLiteral("INSERT INTO \"Type Lookup\" (Type) VALUES (?1)"), {Value(name)}));
    }
    ScriptedDialogs boxes;  // no box
    Main();
    ASSERT_FALSE(programEnded());
    EXPECT_FALSE(frmTypeLookup::isLoaded());

    // Read as the engine reads them: through the category window's Data2.
    DataControl& data2 = frmTypeLookup::instance().Data2;
    ASSERT_TRUE(data2.Refresh());
    const Recordset& weights = data2.Recordset();
    EXPECT_EQ(weights.valueAt(0, 1).toText(), weightsPlaceholderType());
    Recordset categories;
    ASSERT_TRUE(categories.open(data2.database(), QStringLiteral("Type Lookup")));
    long long count = 0;
    for (; !categories.Eof(); categories.MoveNext(), ++count) {
        const QString name = categories.value(1).toText();
        std::vector<long long> rows;
        for (long long i = 0; i < weights.RecordCount(); ++i)
            if (weights.valueAt(i, 1).toText() == name) rows.push_back(i);
        ASSERT_EQ(rows.size(), 1u) << name.toStdString();
        EXPECT_GE(rows[0], 1) << name.toStdString();
        EXPECT_EQ(weights.valueAt(rows[0], 2).toText(), "15");
        EXPECT_EQ(weights.valueAt(rows[0], 3).toText(), "99");
    }
    EXPECT_EQ(count, builtInCategories().size() + 3);
    EXPECT_EQ(weights.RecordCount(), count + 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainTest, LostDatabasesAreAskedForAtEveryStartAndNoBackupIsTouched) {
    // Setup.mdb and dj1.mdb are gone, the backups are there: no fresh install.
    threeBackups();
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        TestProgramEnd end;
        ScriptedDialogs boxes;
        boxes.answerInputBox(QString(), "EXACT path");
        Main();
        EXPECT_EQ(end.calls, 1);
        boxes.verifyDone();
        endRun();
    }
    expectBackupsKept();
    EXPECT_FALSE(exists("dj1.mdb"));
    EXPECT_TRUE(exists("Setup.mdb"));  // only the settings are made anew
    EXPECT_FALSE(exists("djbk.mdb"));
}

TEST_F(MainTest, AZeroByteLibraryIsNamedWithTheNewestBackupOfferedAndTheBackupsStay) {
    installDatabases();
    threeBackups();
    QFile(home.filePath("dj1.mdb")).resize(0);
    QFile::remove(home.filePath("dj1.mdb-wal"));
    QFile::remove(home.filePath("dj1.mdb-shm"));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        TestProgramEnd end;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbNo, "is damaged").answerInputBox(QString(), "EXACT path");
        Main();
        EXPECT_EQ(end.calls, 1);
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].text, DamagedDatabaseText("c:\\ktrvsnv\\dj1.mdb", "c:\\ktrvsnv\\djlast.mdb"));
        EXPECT_EQ(boxes.shown()[0].style, vbYesNo + vbExclamation);
        endRun();
    }
    expectBackupsKept();
    EXPECT_EQ(QFileInfo(home.filePath("dj1.mdb")).size(), 0);

    // Yes puts the newest backup in the damaged file's place and the start goes on.
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "is damaged");
    Main();
    ASSERT_FALSE(programEnded());
    EXPECT_TRUE(DJMain::instance().Visible());
    EXPECT_EQ(titles("dj1.mdb"), "djlast.mdb");
    EXPECT_TRUE(exists("dj1.mdb.damaged"));
    EXPECT_EQ(titles("djlast.mdb"), "djlast.mdb");
    EXPECT_EQ(titles("djlast1.mdb"), "djlast.mdb");
    EXPECT_EQ(titles("djlast2.mdb"), "djlast1.mdb");
    boxes.verifyDone();
}

TEST_F(MainTest, ASettingsDatabaseMadeAnewBesideTheLibraryIsToldOnceInTheLogAndTheSetupWindow) {
    installDatabases();
    setSetupColumn("Use Schedule", Value(true));
    ASSERT_TRUE(RemoveDatabaseFile(home.filePath("Setup.mdb")));
    {
        SkipLog log;
        ScriptedDialogs boxes;  // no box: the note is no question
        Main();
        ASSERT_FALSE(programEnded());
        EXPECT_EQ(log.entries().filter(SettingsResetText()).size(), 1) << log.entries().join('\n').toStdString();
        ASSERT_TRUE(frmSetup::isLoaded());
        EXPECT_TRUE(frmSetup::instance().Visible());
        EXPECT_TRUE(frmSetup::instance().lblNotice.Visible());
        EXPECT_EQ(frmSetup::instance().lblNotice.Caption(), SettingsResetText());
        EXPECT_EQ(state().Run_Mode, 0);     // the new settings do not start by themselves
        EXPECT_TRUE(exists("djlast.mdb"));  // an ordinary start otherwise
    }
    endRun();
    SkipLog log;
    Main();
    EXPECT_TRUE(log.entries().filter(SettingsResetText()).isEmpty());
    EXPECT_FALSE(frmSetup::isLoaded());
}

// A restore ordered in the setup window while SQLite's shell has the
// library open (an idle connection, as docs/database.md invites): each start says
// that the restore waits and names the shell's process, in a box, or, at a
// start that runs the jukebox by itself, in the setup window's note without
// a box, behind the jukebox page. The first start after the shell closed
// applies it and says so in the log.
TEST_F(MainTest, ARestoreAStartCannotApplyIsSaidWithWhatHoldsTheDatabaseAndAppliedOnceItCan) {
    installDatabases();
    ASSERT_TRUE(CreateMusicDatabase(home.filePath("djrestore.mdb")));
    {
        Database d = Database::open(home.filePath("djrestore.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(d.executeNative("INSERT INTO Recordings1 (Title) VALUES ('restored')"));
    }
    // A shell that has read holds SQLite's lock on the file; one that has only
    // opened it holds its descriptor, through which it would read or write
    // the file that a restore put in its place.
    const struct {
        const char* what;
        const char* input;
    } shells[] = {{"a shell that has read the database", "SELECT count(*) FROM Recordings1;\n.print opened\n"},
                  {"a shell that has only opened it", ".print opened\n"}};
    for (const auto& sh : shells) {
        SCOPED_TRACE(sh.what);
        QProcess shell;
        endWithProgram(shell);
        shell.start(QStringLiteral("sqlite3"), {home.filePath("dj1.mdb")});
        ASSERT_TRUE(shell.waitForStarted(30000));
        QByteArray said;
        shell.write(sh.input);
        ASSERT_TRUE(testing::waitReal(
            [&] {
                said += shell.readAllStandardOutput();
                return said.contains("opened");
            },
            60000))
            << said.constData();
        const QString named = QStringLiteral("process %1 (sqlite3) has ").arg(shell.processId());

        const struct {
            const char* what;
            bool autoStart;
        } starts[] = {{"a start the operator runs", false}, {"a start that runs the jukebox by itself", true}};
        for (const auto& c : starts) {
            SCOPED_TRACE(c.what);
            setSetupColumn("Use Schedule", Value(c.autoStart));
            SkipLog log;
            ScriptedDialogs boxes;
            if (!c.autoStart)
                boxes.answerMsgBox(vbOK, "The database restore you ordered was NOT applied at this start");
            Main();
            ASSERT_FALSE(programEnded());
            boxes.verifyDone();
            QString told;
            if (c.autoStart) {
                EXPECT_TRUE(boxes.shown().empty());
                ASSERT_TRUE(frmSetup::isLoaded());
                EXPECT_TRUE(frmSetup::instance().Visible());
                EXPECT_TRUE(frmSetup::instance().lblNotice.Visible());
                told = frmSetup::instance().lblNotice.Caption();
                EXPECT_EQ(state().Run_Mode, 2) << "the note holds nothing: the jukebox still starts by itself";
                // Nobody may be at the program: the jukebox page stays the
                // window in front, the note open behind it.
                QCoreApplication::processEvents();
                EXPECT_EQ(QGuiApplication::focusWindow(), Request::instance().widget()->windowHandle());
            } else {
                ASSERT_EQ(boxes.shown().size(), 1u);
                EXPECT_EQ(boxes.shown()[0].title, "SNVMS DATABASE RESTORE PENDING");
                told = boxes.shown()[0].text;
                EXPECT_FALSE(frmSetup::isLoaded());
            }
            EXPECT_TRUE(told.startsWith("The database restore you ordered was NOT applied at this start: " + named))
                << told.toStdString();
            EXPECT_EQ(log.entries().filter(told).size(), 1) << log.entries().join('\n').toStdString();
            EXPECT_TRUE(exists("djrestore.mdb"));
            EXPECT_EQ(titles("dj1.mdb"), "");
            endRun();
        }
        shell.closeWriteChannel();
        ASSERT_TRUE(shell.waitForFinished(30000));
    }

    // The first start after the shell closed applies it and says so in the
    // log, where the restore that waited was said; no note is shown any more.
    // (A second restore, for the other kind of start.)
    for (const bool autoStart : {false, true}) {
        SCOPED_TRACE(autoStart ? "a start that runs the jukebox by itself" : "a start the operator runs");
        const QString title = autoStart ? QStringLiteral("restored again") : QStringLiteral("restored");
        if (autoStart) {
            ASSERT_TRUE(CreateMusicDatabase(home.filePath("djrestore.mdb")));
            Database d = Database::open(home.filePath("djrestore.mdb"), nullptr, Database::Sharing::Separate);
            ASSERT_TRUE(d.executeNative("INSERT INTO Recordings1 (Title) VALUES (?1)", {Value(title)}));
        }
        setSetupColumn("Use Schedule", Value(autoStart));
        SkipLog log;
        ScriptedDialogs boxes;  // nothing to ask
        Main();
        ASSERT_FALSE(programEnded());
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_FALSE(frmSetup::isLoaded());
        EXPECT_FALSE(exists("djrestore.mdb"));
        EXPECT_EQ(titles("dj1.mdb"), title);
        EXPECT_EQ(titles("djlast.mdb"), title);
        EXPECT_EQ(log.entries().filter(RestoreAppliedText(state().DB_Path)).size(), 1)
            << log.entries().join('\n').toStdString();
        EXPECT_TRUE(log.entries().filter("NOT applied").isEmpty()) << log.entries().join('\n').toStdString();
        endRun();
    }
}

TEST_F(MainTest, ASecondInstallFolderNamingTheSameDatabaseLeavesItToTheFirstCopyUntilThatEnds) {
    installDatabases();
    const QString shared = home.filePath("dj1.mdb");
    testing::AnotherCopy first(shared);  // runs from this install folder
    ASSERT_TRUE(first.running());
    const ino_t before = inode(shared);

    // Another user's install folder names the same library.
    QTemporaryDir other;
    EnvGuard otherHome("SNV_HOME", other.path().toUtf8());
    ASSERT_TRUE(CreateSetupDatabase(other.filePath("Setup.mdb")));
    {
        Database setup = Database::open(other.filePath("Setup.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(setup.executeNative("UPDATE Setup SET \"Active Database\" = ?1", {Value(shared)}));
    }
    Main();
    ASSERT_FALSE(programEnded());
    EXPECT_TRUE(DJMain::instance().Visible());
    EXPECT_EQ(inode(shared), before);
    EXPECT_FALSE(QFile::exists(other.filePath("djlast.mdb")));
    ASSERT_TRUE(first.db.executeNative("INSERT INTO Recordings1 (Title) VALUES ('kept')"));
    endRun();

    // The first copy ends: the next start compacts.
    first.end();
    Main();
    EXPECT_NE(inode(shared), before);
    EXPECT_EQ(titles(shared), "kept");
    EXPECT_TRUE(QFile::exists(other.filePath("djlast.mdb")));
}

TEST_F(MainTest, ADemoInstallStartsAsAnOrdinaryStartAndPlaysByItself) {
    QString error;
    ASSERT_EQ(MakeDemoInstall(60, &error), 60) << error.toStdString();
    EXPECT_TRUE(exists("Setup.mdb"));
    SkipLog log;
    ScriptedDialogs boxes;  // no question, no note
    Main();
    ASSERT_FALSE(programEnded());
    EXPECT_TRUE(log.entries().filter(SettingsResetText()).isEmpty());
    EXPECT_FALSE(frmSetup::isLoaded());
    EXPECT_EQ(state().Run_Mode, 2);
    EXPECT_TRUE(exists("djlast.mdb"));

    // The request page's first tick runs the jukebox: the first set is chosen and player 1 opens.
    Request::instance().TimerMar.fire();
    EXPECT_EQ(state().Run_Mode, 0);
    EXPECT_TRUE(frmViewer::instance().TimerViewer.Enabled());
    EXPECT_TRUE(MapPath(state().Sl_Table.Sl_File[1]).contains("/demo/demo"))
        << state().Sl_Table.Sl_File[1].toStdString();
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(MainTest, AnInstallFolderThatCannotBeWrittenIsNamedAndTheProgramEnds) {
    struct Case {
        const char* what;
        std::function<QString()> prepare;  // the install folder
        const char* said;
    };
    testing::TmpfsMount fs;
    const Case cases[] = {
        {"cannot be made", [] { return QStringLiteral("/dev/null/ktrvsnv"); },
         "the folder /dev/null/ktrvsnv cannot be made (Not a directory)"},
        {"lock file cannot be opened",
         [this] {
             QDir(home.path()).mkpath(".snv1.lock");  // a folder where the lock file belongs
             return home.path();
         },
         "the lock file"},
        {"read-only file system",
         [&fs] {
             if (!fs.mounted() || !fs.setReadOnly(true)) return QString();
             return fs.path();
         },
         "nothing can be written in the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = c.prepare();
        if (folder.isEmpty()) {
            std::printf("skipped: %s\n", fs.why().constData());
            continue;
        }
        EnvGuard home("SNV_HOME", folder.toUtf8());
        TestProgramEnd end;
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, c.said);
        Main();
        EXPECT_EQ(end.calls, 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.startsWith("The Sonvare Music System cannot start: "));
        EXPECT_TRUE(boxes.shown()[0].text.contains(folder)) << boxes.shown()[0].text.toStdString();
        EXPECT_TRUE(Forms::loaded().empty());
        endRun();
    }
}

}  // namespace
}  // namespace snv
