// Adding songs through the program director window: one file by hand, the
// recorder's hand-over, the folder import with the wizard, the database
// import. Offscreen windows, scripted boxes, generated WAV files in a folder
// mapped as drive d: and a real music database.
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/color.h"
#include "platform/database.h"
#include "platform/datanavigator.h"
#include "platform/datetime.h"
#include "platform/media_sim.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/wav.h"
#include "player/library/ad_wiz.h"
#include "player/library/schema.h"
#include "player/library/frm_sonvare_db.h"
#include "player/library/song_table.h"
#include "player/requests/request.h"
#include "player/settings/setup_schema.h"
#include "player/library/browse.h"
#include "player/library/demo_library.h"
#include "player/startup/dj_main.h"
#include "player/state.h"
#include "tests/support/env_guard.h"
#include "tests/support/log_capture.h"
#include "tests/support/library_editor_fixture.h"
#include "tests/support/music_db_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/song_fixtures.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/statement_log.h"

namespace snv {
namespace {

using selection::SongRow;
namespace fixtures = selection::fixtures;

const char* const kOpenError = "File open error.";
const char* const kWizardError = "File Load error. Please fix the problem on the Add Wizard and retry";

class SongAddingTest : public testing::LibraryEditorTest {
protected:
    void SetUp() override {
        LibraryEditorTest::SetUp();
        ASSERT_TRUE(QDir(drives.path()).mkpath("d"));
        ASSERT_TRUE(QDir(drives.path()).mkpath("e"));
        driveTable = std::make_unique<EnvGuard>("SNV_DRIVES",
                                                ("d=" + drives.filePath("d") + ";e=" + drives.filePath("e")).toUtf8());
    }
    void TearDown() override {
        LibraryEditorTest::TearDown();
        driveTable.reset();
    }
    // A short WAV file on drive d: ("rock/A - B.wav"); its native path.
    QString wav(const QString& name) {
        const QString path = drives.filePath("d/" + name);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(writeToneWav(path, 0.05)) << path.toStdString();
        return path;
    }
    struct Row {
        QString longTitle, title, artist;
    };
    std::vector<Row> rows() {
        std::vector<Row> out;
        Recordset rs;
        EXPECT_TRUE(rs.open(db, "SELECT * FROM Recordings1 ORDER BY RecID"));
        for (; !rs.Eof(); rs.MoveNext())
            out.push_back(
                {rs.value(song::LongTitle).toText(), rs.value(song::Title).toText(), rs.value(song::Artist).toText()});
        return out;
    }
    QStringList longTitles() {
        QStringList out;
        for (const Row& r : rows()) out << r.longTitle;
        return out;
    }
    Value lastColumn(int column) {
        Recordset rs;
        if (!rs.open(db, "SELECT * FROM Recordings1 ORDER BY RecID DESC") || !rs.hasCurrentRow())
            return Value("<none>");
        return rs.value(column);
    }
    frmSonvareDb& open() {
        frmSonvareDb& w = frmSonvareDb::instance();
        w.Show();
        return w;
    }
    // Adds one file through the Add button, the dialog answered with path.
    void addByHand(frmSonvareDb& w, const QString& path, ScriptedDialogs& boxes) {
        boxes.answerOpen(path, "Add New File to DJ DataBase");
        w.cmdAdd_Click();
    }
    // The editor at the folder step on `folder`, the wizard shown.
    frmSonvareDb& start(const QString& folder) {
        frmSonvareDb& w = open();
        w.SSTab1.setTab(3);
        w.DFrame.setVisible(true);
        w.Drive1.setDrive("d:");
        w.Drive1_Change();
        w.Dir1.setPath(folder);
        w.SrchGo_Click();
        return w;
    }
    static const char* countOf(int n) {
        static std::string text;
        text = (" " + std::to_string(n) + " Records were ADDED from this Folder");
        return text.c_str();
    }
    // The wizard's boxes over one folder: add all new, the count box, no
    // other folder, the closing box.
    static void answerOneFolder(ScriptedDialogs& boxes, const QString& count, const QString& closing) {
        boxes.answerMsgBox(vbYes, "ALL NEW")
            .answerMsgBox(vbOK, count)
            .answerMsgBox(vbNo, "another Folder")
            .answerMsgBox(vbOK, closing);
    }

    QTemporaryDir drives;
    std::unique_ptr<EnvGuard> driveTable;
};

TEST_F(SongAddingTest, AddByHandSplitsTheNameInBothOrdersAndGivesTheDefaults) {
    frmSonvareDb& w = open();
    const QString file = wav("rock/Title - Artist.wav");
    for (const char* order : {"Title", "Artist"}) {
        w.Combo6.setText(order);
        ScriptedDialogs boxes;
        addByHand(w, file, boxes);
        boxes.verifyDone();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Audio files (wav mp3 asf url wma)|*.wav;*.mp3;*.asf;*.url;*.wma|Movie files "
                  "(*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;*.m1v;*.mp2)|*.asx;*.mpg;*.mpa;*.mpv;*.mov;*.mpeg;*.enc;"
                  "*.m1v;*.mp2|Video for Windows files (.avi)|*.avi|All files (*.*)|*.*");
    }
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].longTitle, "d:\\rock\\Title - Artist.wav");
    EXPECT_EQ(r[0].title + "|" + r[0].artist, "Title|Artist");
    EXPECT_EQ(r[1].title + "|" + r[1].artist, "Artist|Title");
    EXPECT_EQ(lastColumn(song::Size).toInt(), 6);
    EXPECT_EQ(lastColumn(song::MixOut).toInt(), 6);
    EXPECT_EQ(lastColumn(song::EndPos).toInt(), -1) << "the add measures nothing";
    const QDateTime when = QFileInfo(file).lastModified();
    EXPECT_EQ(lastColumn(song::CreationDate).toText(),
              Value::date(DateSerial(when.date().year(), when.date().month(), when.date().day()) +
                          TimeSerial(when.time().hour(), when.time().minute(), when.time().second()))
                  .toText());
    // The editor stands on the new row.
    EXPECT_EQ(w.Data1.Recordset().value(song::Title).toText(), "Artist");
    EXPECT_EQ(w.txtFields(2).Text(), "Artist");
}

TEST_F(SongAddingTest, NameWithoutSeparatorAsksBothQuestionsOfferingTheBaseName) {
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes.answerOpen(wav("Song.wav"))
        .answerInputBox("My Song", "Please Enter Title For This Selection")
        .answerInputBox("My Band", "Please Enter The Artist For This Selection");
    w.cmdAdd_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[1].title, "Enter Title");
    EXPECT_EQ(boxes.shown()[1].defaultText, "Song");
    EXPECT_EQ(boxes.shown()[2].title, "Enter Artist");
    EXPECT_EQ(boxes.shown()[2].defaultText, "Song");
    EXPECT_EQ(rows().at(0).title + "|" + rows().at(0).artist, "My Song|My Band");

    // A title with no artist part asks nothing and gets "Unknown".
    w.Combo6.setText("Artist");
    ScriptedDialogs again;
    again.answerOpen(wav(" - Band.wav"));
    w.cmdAdd_Click();
    again.verifyDone();
    EXPECT_EQ(rows().at(1).title + "|" + rows().at(1).artist, "Band|Unknown");
}

TEST_F(SongAddingTest, FailuresShowTheMessageAndStoreNothing) {
    frmSonvareDb& w = open();
    // A cancelled dialog is a cancel: no message, no row.
    {
        ScriptedDialogs boxes;
        boxes.answerOpen("");
        w.cmdAdd_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(rows().empty());
    }
    struct Case {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
        std::function<void()> prepare;
    } cases[] = {
        {"missing file", [&](ScriptedDialogs& b) { b.answerOpen(drives.filePath("d/gone - x.wav")); }, [] {}},
        {"mix box not a number", [&](ScriptedDialogs& b) { b.answerOpen(wav("a - b.wav")); },
         [&] { w.txtFields(9).setText("six"); }},
        // Root reads a file without read permission: there the case is left out.
        {"unreadable file",
         [&](ScriptedDialogs& b) {
             const QString locked = wav("locked - x.wav");
             EXPECT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
             b.answerOpen(locked);
         },
         [&] { w.txtFields(9).setText("6"); }},
    };
    for (const Case& c : cases) {
        if (c.name == std::string("unreadable file") && ::geteuid() == 0) continue;
        c.prepare();
        ScriptedDialogs boxes;
        c.script(boxes);
        boxes.answerMsgBox(vbOK, kOpenError);
        w.cmdAdd_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().back().title, "File Load Error") << c.name;
        EXPECT_TRUE(rows().empty()) << c.name;
    }
    // The cancelled row is not stored by a later move either.
    w.txtFields(9).setText("6");
    w.Data1.Refresh();
    w.SortNone_Click();
    EXPECT_TRUE(rows().empty());
}

TEST_F(SongAddingTest, ShortcutsStoreTheirAddressOrAreRefused) {
    frmSonvareDb& w = open();
    const QString good = drives.filePath("d/Live - Radio.url");
    ASSERT_TRUE(WriteBytes(good, "[InternetShortcut]\r\nURL=http://example.org/live.mp3\r\n"));
    ScriptedDialogs boxes;
    boxes.answerOpen(good).answerMsgBox(vbOK, "WARNING: URL links");
    w.cmdAdd_Click();
    boxes.verifyDone();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].longTitle, "http://example.org/live.mp3");
    EXPECT_EQ(rows()[0].title + "|" + rows()[0].artist, "Live|Radio");

    const QString bad = drives.filePath("d/Bad - Link.url");
    ASSERT_TRUE(WriteBytes(bad, "[InternetShortcut]\r\nURL=http://example.org/page.htm\r\n"));
    ScriptedDialogs refused;
    refused.answerOpen(bad)
        .answerMsgBox(vbOK, "Invalid File Type Referenced! htm")
        .answerMsgBox(vbOK, "WARNING: URL links")
        .answerMsgBox(vbOK, kOpenError);
    w.cmdAdd_Click();
    refused.verifyDone();
    EXPECT_EQ(rows().size(), 1u);
}

TEST_F(SongAddingTest, AsxWarnsAndGoesOn) {
    frmSonvareDb& w = open();
    const QString file = drives.filePath("d/Show - Host.ASX");
    ASSERT_TRUE(WriteBytes(file, "<asx/>"));
    ScriptedDialogs boxes;
    boxes.answerOpen(file).answerMsgBox(vbOK, "WARNING, (ASX) files may give undesired results during mixing");
    w.cmdAdd_Click();
    boxes.verifyDone();
    EXPECT_EQ(longTitles(), QStringList{"d:\\Show - Host.ASX"});
}

TEST_F(SongAddingTest, CloneAndWizardLayersWithTheWizardWinning) {
    SongRow m = fixtures::playableSong(fixtures::baseNow(), "Master", "Band");
    m[song::Type] = Value("Pop");
    m[song::Category] = Value("Rock");
    m[song::Source] = Value("Timed Promo");
    m[song::MinTimeBetweenPlays] = Value::date(TimeSerial(1, 30, 45));
    const long long master = fixtures::addSong(db, m);
    ASSERT_GT(master, 0);
    frmSonvareDb& w = open();
    state().Clone_On = 1;
    state().Clone_RecID = master;

    // By hand: the clone's settings, the time without its seconds.
    ScriptedDialogs boxes;
    addByHand(w, wav("One - A.wav"), boxes);
    boxes.verifyDone();
    EXPECT_EQ(lastColumn(song::Type).toText(), "Pop");
    EXPECT_EQ(lastColumn(song::Category).toText(), "Rock");
    EXPECT_EQ(browse::formatHhMmSs(lastColumn(song::MinTimeBetweenPlays)), "01:30:00");

    // In automatic mode with the wizard shown: its choices win, its empty
    // Category2 keeps the clone's Type and "Normal" keeps the clone's role.
    w.SrchGo_Click();
    AdWiz& wiz = AdWiz::instance();
    wiz.chkFields(6).setValue(0);
    wiz.txtFields(23).setText("2");
    state().Auto_Mode = 1;
    state().Auto_File = wav("Two - B.wav");
    w.Asf_Add("Two", "B");
    EXPECT_EQ(lastColumn(song::Title).toText(), "Two");
    EXPECT_EQ(lastColumn(song::Category).toText(), "Always");
    EXPECT_EQ(lastColumn(song::Type).toText(), "Pop");
    EXPECT_EQ(lastColumn(song::Source).toText(), "Timed Promo");
    EXPECT_EQ(browse::formatHhMmSs(lastColumn(song::MinTimeBetweenPlays)), "04:00:00");
    EXPECT_EQ(lastColumn(song::MaxPlayDay).toInt(), 2);
    EXPECT_EQ(lastColumn(song::MaxPlayWeek).toInt(), 5);
    EXPECT_EQ(lastColumn(song::MaxMonth).toInt(), 20);
    EXPECT_FALSE(lastColumn(song::ValidSunday).toBool());
    EXPECT_TRUE(lastColumn(song::ValidMonday).toBool());
    EXPECT_EQ(browse::formatHhMmSs(lastColumn(song::ValidEndTime)), "23:59:59");

    // Snipit chosen, clone off; the wizard hidden gives nothing.
    state().Clone_On = 0;
    wiz.CmdSnipit_Click();
    EXPECT_EQ(wiz.CmdSnipit.BackColor(), 0x80FF80u);
    EXPECT_EQ(wiz.CmdNormal.BackColor(), 0x80000004u);
    state().Auto_File = wav("Three - C.wav");
    w.Asf_Add("Three", "C");
    EXPECT_EQ(lastColumn(song::Source).toText(), "Snipit");
    wiz.Command2_Click();
    state().Auto_File = wav("Four - D.wav");
    w.Asf_Add("Four", "D");
    EXPECT_EQ(lastColumn(song::Source).toText(), "") << "the table's default";
    EXPECT_EQ(lastColumn(song::MaxPlayDay).toInt(), 0) << "the table's default";
    state().Auto_Mode = 0;
}

TEST_F(SongAddingTest, HandOverLoadErrorWithTheWizardShownHidesIt) {
    frmSonvareDb& w = open();
    w.SrchGo_Click();
    AdWiz::instance().txtFields(23).setText("many");
    state().Auto_Mode = 1;
    state().Auto_File = wav("Show - Jo.wav");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, kWizardError);
    w.Asf_Add("Show", "Jo");
    boxes.verifyDone();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(AdWiz::instance().Visible());
    EXPECT_EQ(AdWiz::instance().txtFields(23).Text(), "many") << "hidden, not unloaded";
    // Hidden, the same hand-over adds the file.
    w.Asf_Add("Show", "Jo");
    EXPECT_EQ(longTitles(), QStringList{"d:\\Show - Jo.wav"});
    state().Auto_Mode = 0;
}

TEST_F(SongAddingTest, RemoteUseStoresTheMappedDriveLetter) {
    ASSERT_TRUE(CreateSetupDatabase(home.filePath("Setup.mdb")));
    {
        // This computer's d: is the master's e:.
        Database settings = Database::open(home.filePath("Setup.mdb"));
        ASSERT_TRUE(settings.executeNative("INSERT INTO DriveLookup (AliasDrive, Drive) VALUES ('e', 'd')"));
    }
    state().Run_Mode = 1;
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    addByHand(w, wav("A - B.wav"), boxes);
    boxes.verifyDone();
    EXPECT_EQ(longTitles(), QStringList{"e:\\A - B.wav"});

    // The folder import finds it under its stored letter and adds only the new file.
    wav("C - D.wav");
    w.Dir1.setPath("d:");
    w.SrchGo_Click();
    ScriptedDialogs import;
    answerOneFolder(import, " 1 Records were ADDED", "We have moved you");
    AdWiz::instance().Command1_Click();
    import.verifyDone();
    EXPECT_EQ(longTitles(), (QStringList{"e:\\A - B.wav", "e:\\C - D.wav"}));
}

// The folder import: the wizard window shown over drive d:'s folder.
class FolderImportTest : public SongAddingTest {};

TEST_F(FolderImportTest, AddAllAtADrivesRootSkipsDuplicatesAndWhatIsNoMediaFile) {
    wav("A - One.wav");
    wav("B - Two.WAV");
    wav("C - Three.mp3");
    wav("dup - x.wav");
    wav("sub/D - Four.wav");
    wav(".hidden.wav");
    ASSERT_TRUE(WriteBytes(drives.filePath("d/E - Five.mpeg"), "x"));
    ASSERT_TRUE(WriteBytes(drives.filePath("d/F - Six.url"), "[InternetShortcut]\nURL=http://h/a.mp3\n"));
    // Already in the library in other case and under the letter it is stored with.
    SongRow dup = fixtures::playableSong(fixtures::baseNow(), "Dup", "X");
    dup[song::LongTitle] = Value("D:\\DUP - X.WAV");
    ASSERT_GT(fixtures::addSong(db, dup), 0);

    frmSonvareDb& w = start("d:");
    EXPECT_EQ(w.Dir1.Path(), "d:\\");
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(3), "We have moved you to the last record added.");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[0].title, "Auto Add ALL Records");
    EXPECT_EQ(boxes.shown()[2].title, "Continue Autoload");
    // The duplicate and the names passed over (the hidden file, the ".mpeg" and the shortcut) are counted.
    EXPECT_EQ(boxes.shown()[1].text.split("\r\n"),
              (QStringList{countOf(3), " 1 Files were ALREADY in your database",
                           " 3 other Files in this Folder were passed over as hidden or not media"}));
    EXPECT_EQ(longTitles(),
              (QStringList{"D:\\DUP - X.WAV", "d:\\A - One.wav", "d:\\B - Two.WAV", "d:\\C - Three.mp3"}));
    EXPECT_EQ(lastColumn(song::Category).toText(), "Always") << "the wizard's defaults";
    EXPECT_EQ(w.Label5.Caption(), "Complete");
    EXPECT_EQ(w.SSTab1.Tab(), 4);
    EXPECT_EQ(w.Data1.Recordset().value(song::LongTitle).toText(), "d:\\C - Three.mp3");
    EXPECT_EQ(state().Auto_Mode, 0);
    EXPECT_TRUE(AdWiz::isLoaded());
    EXPECT_FALSE(AdWiz::instance().Visible());
    EXPECT_TRUE(AdWiz::instance().Command1.Visible());
    EXPECT_EQ(AdWiz::instance().Label1.Caption(), "Autoload WIZARD Complete");
    EXPECT_TRUE(Request::isLoaded() && Request::instance().Visible()) << "the jukebox page read again";
}

// Any name a Linux folder may hold: each file is added once, by a stored
// form that opens it, or named at the end as skipped; the rest of the
// folder goes in either way. A second pass adds nothing and says so.
TEST_F(FolderImportTest, EveryFileOfAFolderWithOddNamesIsAddedOnceOrNamedAsSkipped) {
    struct Case {
        QByteArray name;   // as the file system holds it
        const char* skip;  // the reason it is skipped, or nullptr
    };
    const Case cases[] = {
        {"A - With  Spaces.wav", nullptr},
        {"B - \"Quoted\" and 'Single'.wav", nullptr},
        {"C\xc3\xa9 - \xc3\x91"
         "and\xc3\xba.wav",
         nullptr},  // UTF-8 accents
        {" D - Leading Blank.wav", nullptr},
        {"E - Trailing Blank .wav", nullptr},
        {"Twin - Case.wav", nullptr},
        {"twin - case.wav", nullptr},  // differs only in case from the one before
        {"back\\slash - F.wav", "a backslash in its name"},
        {"G - Latin\xe9.wav", "its name is no UTF-8 text"},
    };
    const QString folder = drives.filePath("d/odd");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray nativeFolder = QFile::encodeName(folder);
    for (const Case& c : cases) {
        const QString made = folder + "/made.wav";
        ASSERT_TRUE(writeToneWav(made, 0.05));
        ASSERT_EQ(::rename(QFile::encodeName(made).constData(), (nativeFolder + "/" + c.name).constData()), 0)
            << c.name.constData();
    }

    start("d:\\odd");
    int expectedRows = 0;
    QStringList skippedParts;
    for (const Case& c : cases) {
        if (c.skip) skippedParts << QString::fromLatin1(c.skip);
        else ++expectedRows;
    }
    {
        ScriptedDialogs boxes;
        answerOneFolder(boxes, countOf(expectedRows), "We have moved you to the last record added.");
        AdWiz::instance().Command1_Click();
        boxes.verifyDone();
        const QString count = boxes.shown()[1].text;
        EXPECT_TRUE(count.contains("2 files skipped: ")) << count.toStdString();
        EXPECT_TRUE(count.contains("back\\slash - F.wav (a backslash in its name)")) << count.toStdString();
        for (const QString& why : skippedParts) EXPECT_TRUE(count.contains(why)) << why.toStdString();
    }
    // Each file that is not skipped has one row, whose stored form opens that very file.
    const QStringList stored = longTitles();
    ASSERT_EQ(stored.size(), expectedRows) << stored.join(" | ").toStdString();
    for (const Case& c : cases) {
        if (c.skip) continue;
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name.constData());
        EXPECT_EQ(stored.count("d:\\odd\\" + name), 1);
        QFile file(MapPath("d:\\odd\\" + name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QFileInfo(file).canonicalFilePath(), QFileInfo(folder + "/" + name).canonicalFilePath());
    }

    // Again: nothing new, the same files named, and the closing box says nothing moved.
    start("d:\\odd");
    ScriptedDialogs again;
    answerOneFolder(again, countOf(0), "No records were added from this Folder");
    AdWiz::instance().Command1_Click();
    again.verifyDone();
    EXPECT_TRUE(again.shown()[1].text.contains("2 files skipped: "));
    EXPECT_EQ(longTitles(), stored);
}

// Files named like songs in which the players find no sound (random bytes,
// the first bytes of an MP3, a WAV of only its header, a picture) are not
// added: the closing box counts and names each, and the log names each; the
// songs beside them, a WAV named .mp3 among them, go in as ever.
TEST_F(FolderImportTest, FilesThePlayersCannotReadAreNamedAndNotAdded) {
    wav("mixed/A - Good.wav");
    wav("mixed/B - Wav Named.mp3");
    QByteArray noise;
    for (int i = 0; i < 4000; ++i) noise += static_cast<char>((i * 7919 + 13) % 251);
    QByteArray headerOnly;
    {
        const QString full = drives.filePath("tone.wav");
        ASSERT_TRUE(writeToneWav(full, 1));
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        headerOnly = f.read(44);
    }
    ASSERT_TRUE(WriteBytes(drives.filePath("d/mixed/C - Noise.mp3"), noise));
    ASSERT_TRUE(
        WriteBytes(drives.filePath("d/mixed/D - Seven Bytes.mp3"), QByteArray("\xff\xfb\x90\x44\x00\x00\x00", 7)));
    ASSERT_TRUE(WriteBytes(drives.filePath("d/mixed/E - Header Only.wav"), headerOnly));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(drives.filePath("d/mixed/F - Picture.mp3"), "PNG"));

    start("d:\\mixed");
    testing::LogCapture log;
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(2), "We have moved you to the last record added.");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    const QStringList lines = boxes.shown()[1].text.split("\r\n");
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[1].startsWith("4 files hold no sound the players can play and were not added: "))
        << lines[1].toStdString();
    for (const char* name : {"C - Noise.mp3 (", "D - Seven Bytes.mp3 (", "E - Header Only.wav (it holds no sound)",
                             "F - Picture.mp3 (it holds no sound)"})
        EXPECT_TRUE(lines[1].contains(QLatin1String(name))) << name << ": " << lines[1].toStdString();
    EXPECT_EQ(longTitles(), (QStringList{"d:\\mixed\\A - Good.wav", "d:\\mixed\\B - Wav Named.mp3"}));
    for (const char* name : {"C - Noise.mp3", "D - Seven Bytes.mp3", "E - Header Only.wav", "F - Picture.mp3"})
        EXPECT_EQ(log.containing(QLatin1String(name)).size(), 1)
            << name << ": " << log.lines().join(u'\n').toStdString();
}

// A folder whose own name the program's form cannot hold is not entered:
// the folder list says why and stays where it was; an ordinary folder
// beside it opens.
TEST_F(FolderImportTest, AFolderWhoseNameHoldsABackslashIsRefusedWithTheReason) {
    wav("top/back\\slash/A - One.wav");
    wav(QString::fromUtf8("top/M\u00fasica/B - Two.wav"));
    frmSonvareDb& w = start("d:\\top");
    const auto openEntry = [&](const QString& name) {
        for (int i = 0; i < w.Dir1.ListCount(); ++i)
            if (w.Dir1.List(i) == name) {
                w.Dir1.setListIndex(i);
                w.Dir1.DblClick();
                return true;
            }
        return false;
    };
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, "cannot be opened: a backslash in its name");
        ASSERT_TRUE(openEntry("back\\slash"));
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[0].text, "The folder d:\\top\\back\\slash cannot be opened: a backslash in its name.")
            << "named in the program's form, as every other box names folders";
    }
    EXPECT_EQ(w.Dir1.Path(), "d:\\top");
    ASSERT_TRUE(openEntry(QString::fromUtf8("M\u00fasica")));
    EXPECT_EQ(w.Dir1.Path(), QString::fromUtf8("d:\\top\\M\u00fasica"));
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(1), "We have moved you");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(longTitles(), QStringList{QString::fromUtf8("d:\\top\\M\u00fasica\\B - Two.wav")});
}

TEST_F(FolderImportTest, AFileOutsideTheMappedFoldersHasOneStoredFormWhoeverAddsIt) {
    // A folder neither in the install folder nor on a drive of the drive table.
    const QString folder = drives.filePath("local");
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto localWav = [&](const char* name) {
        const QString path = folder + "/" + name;
        EXPECT_TRUE(writeToneWav(path, 0.05)) << path.toStdString();
        return path;
    };
    const QString one = localWav("A - One.wav");
    localWav("B - Two.wav");
    const QString three = localWav("C - Three.wav");
    // A row that an earlier version stored with the native path.
    SongRow legacy = fixtures::playableSong(fixtures::baseNow(), "Three", "C");
    legacy[song::LongTitle] = Value(three);
    ASSERT_GT(fixtures::addSong(db, legacy), 0);

    const QString stored = "c:" + QString(folder).replace('/', '\\');
    frmSonvareDb& w = open();
    {
        ScriptedDialogs boxes;
        addByHand(w, one, boxes);
        boxes.verifyDone();
    }
    EXPECT_EQ(longTitles(), (QStringList{three, stored + "\\A - One.wav"}));

    start(stored);
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(1), "We have moved you to the last record added.");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(longTitles(), (QStringList{three, stored + "\\A - One.wav", stored + "\\B - Two.wav"}));
    // Both forms play from the same file.
    for (const QString& t : longTitles()) EXPECT_TRUE(QFileInfo::exists(MapPath(t))) << t.toStdString();
}

TEST_F(FolderImportTest, TheInstallFoldersFilesAreFoundWhicheverWayTheWizardReachesThem) {
    // The demo songs in the install folder, and one more added by hand by its native path.
    const QString demo = home.filePath("demo");
    QString error;
    ASSERT_EQ(MakeDemoLibrary(home.filePath("dj1.mdb"), demo, DemoSongs(3), &error), 3) << error.toStdString();
    ASSERT_TRUE(writeToneWav(demo + "/Tone - Band.wav", 0.05));
    frmSonvareDb& w = open();
    {
        ScriptedDialogs boxes;
        addByHand(w, demo + "/Tone - Band.wav", boxes);
        boxes.verifyDone();
    }
    const QStringList before = longTitles();
    ASSERT_EQ(before.size(), 4);
    for (const QString& t : before) EXPECT_TRUE(t.startsWith("c:\\ktrvsnv\\demo\\")) << t.toStdString();

    // The folder by its program form, and from the root of c: by its real path.
    const QString real = QFileInfo(demo).canonicalFilePath();
    for (const QString& folder : {QStringLiteral("c:\\ktrvsnv\\demo"), "c:" + QString(real).replace('/', '\\')}) {
        SCOPED_TRACE(folder.toStdString());
        start(folder);
        ScriptedDialogs boxes;
        answerOneFolder(boxes, countOf(0), "No records were added from this Folder");
        AdWiz::instance().Command1_Click();
        boxes.verifyDone();
        EXPECT_EQ(longTitles(), before);
    }
}

// A file reached by a second path is the file already there: a folder
// holding a link to itself, a link to a sibling folder, and a second name of
// a file in the same folder add nothing twice, and the box says why. Within
// one pass a file keeps its own name, also when a link to it sorts first,
// and the link is said to lead to a file just added.
TEST_F(FolderImportTest, AFileReachedByASecondPathIsNotAddedAgain) {
    wav("jazz/J - One.wav");
    wav("jazz/J - Two.wav");
    for (const char* name : {"A - One.wav", "B - Two.wav", "C - Three.wav"}) wav(QStringLiteral("music/") + name);
    const QByteArray music = QFile::encodeName(drives.filePath("d/music"));
    ASSERT_EQ(::symlink(".", (music + "/again").constData()), 0);
    ASSERT_EQ(::symlink("../jazz", (music + "/jazz").constData()), 0);
    ASSERT_EQ(::symlink("A - One.wav", (music + "/Z - Same.wav").constData()), 0);
    ASSERT_EQ(::symlink("B - Two.wav", (music + "/0 - Early.wav").constData()), 0);

    struct Pass {
        const char* folder;
        int added;
        QStringList lines;  // the lines after the count
    };
    const QString secondNames = " 2 other Names in this Folder lead to Files ADDED from it, and were not added again";
    const Pass passes[] = {
        {"d:\\jazz", 2, {}},
        {"d:\\music", 3, {secondNames}},
        {"d:\\music\\again", 0, {" 5 Files were ALREADY in your database, 5 of them reached here through a link"}},
        {"d:\\music\\again\\again\\jazz",
         0,
         {" 2 Files were ALREADY in your database, 2 of them reached here through a link"}},
        {"d:\\music\\jazz", 0, {" 2 Files were ALREADY in your database, 2 of them reached here through a link"}},
    };
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.folder);
        start(p.folder);
        ScriptedDialogs boxes;
        answerOneFolder(boxes, countOf(p.added), p.added > 0 ? "We have moved you" : "No records were added");
        AdWiz::instance().Command1_Click();
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown()[1].text.split("\r\n"), QStringList{countOf(p.added)} + p.lines);
    }
    EXPECT_EQ(longTitles(), (QStringList{"d:\\jazz\\J - One.wav", "d:\\jazz\\J - Two.wav", "d:\\music\\A - One.wav",
                                         "d:\\music\\B - Two.wav", "d:\\music\\C - Three.wav"}));
}

// Every name of the folder is added or said: a file that cannot be read
// is named with the reason, the names passed over are counted.
TEST_F(FolderImportTest, EveryNameOfTheFolderIsAddedOrSaid) {
    wav("said/A - One.wav");
    wav("said/.Hidden - Two.wav");
    wav("said/C - Three.wav ");  // a blank after the extension
    wav("said/sub/D - Four.wav");
    ASSERT_TRUE(WriteBytes(drives.filePath("d/said/cover.jpg"), "x"));
    const QByteArray said = QFile::encodeName(drives.filePath("d/said"));
    ASSERT_EQ(::symlink("Loop - Five.wav", (said + "/Loop - Five.wav").constData()), 0);
    ASSERT_EQ(::symlink("nowhere.wav", (said + "/Gone - Six.wav").constData()), 0);
    const auto cannotRead = [](int error) {
        return "(it cannot be read: " + QString::fromLocal8Bit(std::strerror(error)) + ")";
    };
    QStringList skipped{"Gone - Six.wav " + cannotRead(ENOENT), "Loop - Five.wav " + cannotRead(ELOOP)};
    // Root reads a file without read permission: that case only where it is unreadable.
    if (::geteuid() != 0) {
        const QString locked = wav("said/Locked - Seven.wav");
        ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
        skipped << "Locked - Seven.wav " + cannotRead(EACCES);
    }

    start("d:\\said");
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(1), "We have moved you");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[1].text.split("\r\n"),
              (QStringList{countOf(1), QString::number(skipped.size()) + " files skipped: " + skipped.join(", "),
                           " 3 other Files in this Folder were passed over as hidden or not media"}));
    EXPECT_EQ(longTitles(), QStringList{"d:\\said\\A - One.wav"});
}

// Between two files the program's events run (the playout tick, the
// players' events), each file's row already committed.
TEST_F(FolderImportTest, TheTickRunsBetweenTheFilesOfAFolder) {
    for (const char* name : {"A - One", "B - Two", "C - Three", "D - Four"})
        wav(QStringLiteral("many/%1.wav").arg(QLatin1String(name)));
    start("d:\\many");
    QStringList seen;  // the rows in the library at each tick
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        seen << db.scalar("SELECT COUNT(*) FROM Recordings1").value_or(Value()).toText();
        seen.removeDuplicates();
    });
    tick.start();
    ScriptedDialogs boxes;
    answerOneFolder(boxes, countOf(4), "We have moved you to the last record added.");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    tick.stop();
    EXPECT_EQ(rows().size(), 4u);
    EXPECT_EQ(seen, (QStringList{"0", "1", "2", "3"})) << "the tick ran before each file";
}

TEST_F(FolderImportTest, AskEachTakesYesSkipsNoAndStopsAtCancel) {
    wav("music/A - One.wav");
    wav("music/B - Two.wav");
    wav("music/C - Three.wav");
    wav("music/D - Four.wav");
    start("d:\\music");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbNo, "Would you like to add ALL NEW")
        .answerMsgBox(vbYes, "Would you like to add the NEW selection: d:\\music\\A - One.wav ?")
        .answerMsgBox(vbNo, "B - Two.wav")
        .answerMsgBox(vbYes, "C - Three.wav")
        .answerMsgBox(vbCancel, "D - Four.wav")
        .answerMsgBox(vbOK, "Sorry That You Feel That Way");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_EQ(boxes.shown()[1].title, "Auto Add New Record");
    EXPECT_EQ(longTitles(), (QStringList{"d:\\music\\A - One.wav", "d:\\music\\C - Three.wav"}));
    EXPECT_EQ(state().Auto_Mode, 0);
    EXPECT_TRUE(AdWiz::instance().Visible());
    EXPECT_TRUE(AdWiz::instance().Command1.Visible());
    EXPECT_FALSE(Request::isLoaded()) << "no reload after a Cancel";

    // Cancel at the first question ends at once.
    ScriptedDialogs cancel;
    cancel.answerMsgBox(vbCancel, "Would you like to add ALL NEW").answerMsgBox(vbOK, "Sorry That You Feel That Way");
    AdWiz::instance().Command1_Click();
    cancel.verifyDone();
    EXPECT_EQ(rows().size(), 2u);
}

TEST_F(FolderImportTest, LoadErrorHidesTheWizardAndEndsWithoutTheCount) {
    wav("music/A - One.wav");
    wav("music/B - Two.wav");
    start("d:\\music");
    AdWiz::instance().Combo2.setText("no time");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "Would you like to add ALL NEW").answerMsgBox(vbOK, kWizardError);
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(AdWiz::instance().Visible());
    EXPECT_EQ(AdWiz::instance().Combo2.Text(), "no time") << "the operator's values stay";
    EXPECT_TRUE(AdWiz::instance().Command1.Visible());
    EXPECT_EQ(state().Auto_Mode, 0);
}

TEST_F(FolderImportTest, AnotherFolderHidesTheWizardAndAnUnreadableFolderIsNamed) {
    wav("music/A - One.wav");
    frmSonvareDb& w = start("d:\\music");
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "ALL NEW").answerMsgBox(vbOK, countOf(1)).answerMsgBox(vbYes, "another Folder");
    AdWiz::instance().Command1_Click();
    boxes.verifyDone();
    EXPECT_FALSE(AdWiz::instance().Visible());
    EXPECT_EQ(w.Label5.Caption(), "Working");

    w.Dir1.setPath("d:\\gone");
    w.SrchGo_Click();
    ScriptedDialogs gone;
    gone.answerMsgBox(vbYes, "ALL NEW").answerMsgBox(vbOK, "d:\\gone");
    AdWiz::instance().Command1_Click();
    gone.verifyDone();
    EXPECT_EQ(rows().size(), 1u);
    EXPECT_EQ(state().Auto_Mode, 0);
    EXPECT_TRUE(AdWiz::instance().Command1.Visible());
}

TEST_F(FolderImportTest, WizardStartsWithItsDefaultsAndKeepsTheOperatorsValues) {
    frmSonvareDb& w = start("d:");
    AdWiz& wiz = AdWiz::instance();
    EXPECT_EQ(wiz.Caption(), "Wizard");
    EXPECT_EQ(wiz.DBCombo1.Text(), "Always");
    EXPECT_EQ(wiz.Combo1.Text(), "04:00");
    EXPECT_EQ(wiz.Combo1.ListCount(), 74);
    EXPECT_EQ(wiz.Combo2.ListCount(), 98);
    EXPECT_EQ(wiz.txtFields(19).Text(), "20");
    EXPECT_EQ(wiz.CmdNormal.BackColor(), 0x80FF80u);
    EXPECT_EQ(wiz.Kind(), songadd::kBatchNormal);
    wiz.CmdDaily_Click();
    wiz.DBCombo2.setText("Jazz");
    wiz.Command2_Click();
    EXPECT_FALSE(wiz.Visible());
    w.SrchGo_Click();
    EXPECT_TRUE(wiz.Visible());
    EXPECT_EQ(wiz.DBCombo2.Text(), "Jazz");
    EXPECT_EQ(wiz.Kind(), songadd::kBatchTimedPromo);
    EXPECT_EQ(w.Drive1.ToolTipText(), "d:");
    EXPECT_EQ(w.Drive1.List(0), "c:");
}

TEST_F(FolderImportTest, WizardButtonsTellWhereToRipCds) {
    EnvGuard ripper("SNV_CD_RIPPER", "Ripper One (ripper.example.org)");
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes
        .answerMsgBox(vbOK, "Rip CDs with programs like Ripper One (ripper.example.org) -- Press The (Continue Wizard)")
        .answerMsgBox(vbOK, "Select a DRIVE and Folder to autoload from");
    w.Command9_Click();
    EXPECT_EQ(w.SSTab1.Tab(), 3);
    EXPECT_TRUE(w.DFrame.Visible());
    EXPECT_FALSE(w.Label5.Visible());
    w.Command3_Click();
    boxes.verifyDone();
    EXPECT_TRUE(boxes.shown()[1].text.endsWith("Ripper One (ripper.example.org)"));
}

// The folder frame names the folder "Continue Wizard" imports: the one
// shown when the frame opens, then each folder or drive chosen.
TEST_F(FolderImportTest, TheFolderFrameSaysWhichFolderContinueWizardImports) {
    QDir().mkpath(drives.filePath("d/coll"));
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbOK, "Select a DRIVE and Folder to autoload from");
    w.Command9_Click();
    boxes.verifyDone();
    EXPECT_TRUE(w.FolderPath.Visible());
    EXPECT_EQ(w.FolderPath.Caption(), "Folder: " + w.Dir1.Path());
    EXPECT_FALSE(w.Label10.Visible()) << "the frame takes the instruction's place";
    w.Drive1.setDrive("d:");
    w.Drive1_Change();
    EXPECT_EQ(w.FolderPath.Caption(), "Folder: " + w.Dir1.Path());
    w.Dir1.setPath("d:\\coll");
    EXPECT_EQ(w.FolderPath.Caption(), "Folder: d:\\coll");
    w.SSTab1.setTab(0);
    w.SSTab1.setTab(3);
    EXPECT_FALSE(w.DFrame.Visible());
    EXPECT_TRUE(w.Label10.Visible()) << "the instruction is back with the frame gone";
}

// The database import: linstall.txt naming a folder on d: with djimp.mdb.
class DbImportTest : public SongAddingTest {
protected:
    // djimp.mdb with these rows ("Title|Artist|Long title"); its full program path.
    QString deliver(const QStringList& songs, const QByteArray& list = {}) {
        const QString file = drives.filePath("d/coll/djimp.mdb");
        QDir().mkpath(QFileInfo(file).path());
        RemoveDatabaseFile(file);
        EXPECT_TRUE(CreateMusicDatabase(file));
        Database imp = Database::open(file, nullptr, Database::Sharing::Separate);
        for (const QString& s : songs) {
            const QStringList p = s.split('|');
            SongRow r = fixtures::playableSong(fixtures::baseNow(), p[0], p[1]);
            r[song::LongTitle] = Value(p[2]);
            EXPECT_GT(fixtures::addSong(imp, r), 0);
        }
        // Columns without value in the delivered rows.
        EXPECT_TRUE(imp.executeNative("UPDATE Recordings1 SET \"End Pos\" = NULL, \"Valid Monday\" = NULL"));
        imp.close();
        writeFile("linstall.txt", list.isNull() ? QByteArray("Sonvare collection\r\nd:\\coll\r\n") : list);
        return "d:\\coll\\djimp.mdb";
    }
    bool delivered() {
        return QFileInfo::exists(home.filePath("linstall.txt")) &&
               QFileInfo::exists(drives.filePath("d/coll/djimp.mdb"));
    }
};

TEST_F(DbImportTest, YesAddsEveryRowDuplicatesIncludedAndRemovesTheDelivery) {
    SongRow present = fixtures::playableSong(fixtures::baseNow(), "Old", "Band");
    present[song::LongTitle] = Value("d:\\coll\\Old - Band.wav");
    ASSERT_GT(fixtures::addSong(db, present), 0);
    const QString imp = deliver(
        {"Old|Band|d:\\coll\\Old - Band.wav", "New|Band|d:\\coll\\New - Band.wav", "Third||d:\\coll\\Third.wav"});
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "We have detected that you installed a new Database at (" + imp + ")")
        .answerMsgBox(vbOK, " 3 Records were ADDED from this database\r\nWe have moved you to the last record added.");
    w.DJ_Imp();
    boxes.verifyDone();
    EXPECT_TRUE(boxes.shown()[0].text.contains("WARNING: This import function DOES NOT check for duplicates"));
    const std::vector<Row> r = rows();
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].longTitle, r[0].longTitle);
    EXPECT_EQ(r[3].title, "Third");
    // Columns without value keep the table's defaults.
    EXPECT_EQ(lastColumn(song::Artist).toText(), "");
    EXPECT_EQ(lastColumn(song::EndPos).toInt(), -1);
    EXPECT_TRUE(lastColumn(song::ValidMonday).toBool());
    EXPECT_EQ(lastColumn(song::Category).toText(), "Always") << "the delivered values";
    EXPECT_FALSE(delivered());
    EXPECT_FALSE(QFileInfo::exists(home.filePath("linstall.txt")));
    EXPECT_EQ(w.Data1.Recordset().value(song::Title).toText(), "Third");
    EXPECT_TRUE(Request::isLoaded() && Request::instance().Visible());

    // Nothing waiting: nothing happens.
    ScriptedDialogs none;
    w.DJ_Imp();
    none.verifyDone();
}

TEST_F(DbImportTest, NoThenYesKeepsTheDeliveryNoThenNoRemovesIt) {
    const QString imp = deliver({"A|B|d:\\coll\\A - B.wav"});
    frmSonvareDb& w = open();
    ScriptedDialogs keep;
    keep.answerMsgBox(vbNo, "We have detected")
        .answerMsgBox(vbYes, "Do you want to save the new Database at (" + imp + ") for import later?");
    w.DJ_Imp();
    keep.verifyDone();
    EXPECT_TRUE(delivered());
    EXPECT_TRUE(rows().empty());

    ScriptedDialogs drop;
    drop.answerMsgBox(vbNo, "We have detected")
        .answerMsgBox(vbNo, "for import later?")
        .answerMsgBox(vbOK, "You will have to manually add the selections at (d:\\coll)")
        .answerMsgBox(vbOK, " 0 Records were ADDED from this database");
    w.DJ_Imp();
    drop.verifyDone();
    EXPECT_FALSE(delivered());
    EXPECT_TRUE(rows().empty());
}

TEST_F(DbImportTest, FolderIsTakenFromTheLastTwoItems) {
    struct Case {
        const char* list;
        bool asked;
    } cases[] = {
        {"x\r\nd:\\coll\r\n", true},       {"d:\\coll\r\n\r\n", true},  // an empty last item
        {"d:\\coll,notes\r\n", true},                                   // the item before the last
        {"one\r\ntwo\r\n", false},                                      // no drive path: stays
        {"x\r\nd:\\elsewhere\r\n", false},                              // no djimp.mdb there: stays
    };
    frmSonvareDb& w = open();
    for (const Case& c : cases) {
        deliver({"A|B|d:\\coll\\A - B.wav"}, c.list);
        ScriptedDialogs boxes;
        if (c.asked) boxes.answerMsgBox(vbNo, "We have detected").answerMsgBox(vbYes, "for import later?");
        w.DJ_Imp();
        boxes.verifyDone();
        EXPECT_TRUE(delivered()) << c.list;
    }
}

TEST_F(DbImportTest, UnreadableOrHostileImportFileAddsNothingAndStays) {
    struct Case {
        const char* name;
        std::function<void(const QString& file)> spoil;
    } cases[] = {
        {"not a database",
         [](const QString& f) {
             QFile::remove(f);
             WriteBytes(f, "not a database at all");
         }},
        {"no song table",
         [](const QString& f) {
             Database d = Database::open(f, nullptr, Database::Sharing::Separate);
             d.executeNative("DROP TABLE Recordings1");
         }},
        {"a view in its place",
         [](const QString& f) {
             Database d = Database::open(f, nullptr, Database::Sharing::Separate);
             d.executeNative("ALTER TABLE Recordings1 RENAME TO Real");
             d.executeNative("CREATE VIEW Recordings1 AS SELECT * FROM Real");
         }},
    };
    frmSonvareDb& w = open();
    for (const Case& c : cases) {
        deliver({"A|B|d:\\coll\\A - B.wav"});
        c.spoil(drives.filePath("d/coll/djimp.mdb"));
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, "We have detected").answerMsgBox(vbOK, "cannot be read");
        w.DJ_Imp();
        boxes.verifyDone();
        EXPECT_TRUE(rows().empty()) << c.name;
        EXPECT_TRUE(delivered()) << c.name;
        RemoveDatabaseFile(drives.filePath("d/coll/djimp.mdb"));
    }
}

// The rows go in whole or not at all: a row the library refuses leaves the
// library as it was (no row of the delivery in it, none shown) and the
// delivery in place for another try.
TEST_F(DbImportTest, ARefusedRowAddsNothingAndKeepsTheDelivery) {
    const QString imp = deliver(
        {"First|Band|d:\\coll\\First.wav", "Refused|Band|d:\\coll\\Refused.wav", "Third|Band|d:\\coll\\Third.wav"});
    ASSERT_TRUE(db.executeNative(
        QStringLiteral("CREATE TRIGGER refuse_one BEFORE INSERT ON Recordings1 WHEN NEW.Title = 'Refused' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "We have detected")
        .answerMsgBox(vbOK, "The database at (" + imp + ") could not be imported (");
    w.DJ_Imp();
    boxes.verifyDone();
    EXPECT_TRUE(boxes.shown()[1].text.endsWith("Nothing was added and it stays for a later import."));
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(delivered());
    EXPECT_EQ(w.Data1.Recordset().RecordCount(), 0);

    // Once the library takes every row, the next opening imports them all once.
    ASSERT_TRUE(db.executeNative(QStringLiteral("DROP TRIGGER refuse_one")));
    ScriptedDialogs again;
    again.answerMsgBox(vbYes, "We have detected").answerMsgBox(vbOK, " 3 Records were ADDED from this database");
    w.DJ_Imp();
    again.verifyDone();
    EXPECT_EQ(rows().size(), 3u);
    EXPECT_FALSE(delivered());
}

// A large delivery goes in while the playout tick (a real timer here, as in
// the program) keeps running: the delivery's read, the rows' write into the
// working file and the one transaction that copies them into the library all
// run off the window thread, the tick turns while the rows are written, and
// what the window thread does itself between two turns stays short. The
// library's write lock is taken only after the last row is in the working
// file, so the players' writes go on meanwhile. Where each statement ran and
// in which order is read from the database's own trace, and the window
// thread's work from its own processor time: neither grows with the
// machine's load, and a copy on the window thread fails at any load.
TEST_F(DbImportTest, ALargeDeliveryGoesInWhileTheTickKeepsRunning) {
    constexpr int kRows = 20000;
    {
        const QString file = drives.filePath("d/coll/djimp.mdb");
        QDir().mkpath(QFileInfo(file).path());
        ASSERT_TRUE(CreateMusicDatabase(file));
        Database imp = Database::open(file, nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(imp.executeNative(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) "
                           "INSERT INTO Recordings1 (Title, Artist, \"Long title\") "
                           "SELECT 'Song ' || i, 'Band', 'd:\\coll\\' || i || '.mp3' FROM n"),
            {Value(kRows)}));
        imp.close();
        writeFile("linstall.txt", "Collection\r\nd:\\coll\r\n");
    }
    frmSonvareDb& w = open();
    // The tick's own writes (a song's measured length) on a connection of
    // their own, as the players write: the library is not held by the import.
    Database players = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
    testing::StatementLog log;
    const std::thread::id window = std::this_thread::get_id();
    const auto cpuMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
    };
    bool importing = false;
    // The tick's turns and writes, by their places in the statements' order.
    std::vector<long long> turns;
    struct Write {
        long long from = 0, to = 0;
        bool done = false;
    };
    std::vector<Write> writes;
    double cpuAt = 0, longestCpu = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!importing) return;
        const double now = cpuMs();
        longestCpu = std::max(longestCpu, now - cpuAt);
        turns.push_back(log.mark());
        // A write every tenth turn.
        if (turns.size() % 10 == 1) {
            Write write;
            write.from = log.mark();
            write.done = players.executeNative("UPDATE Recordings1 SET Length = 1 WHERE RecID = 1");
            write.to = log.mark();
            writes.push_back(write);
        }
        cpuAt = cpuMs();
    });
    tick.start();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "We have detected")
        .answerMsgBox(vbOK, " 20000 Records were ADDED from this database")
        .whileOpen([&](const ScriptedDialogs::Box& b) {
            importing = b.text.contains(QLatin1String("We have detected"));
            cpuAt = cpuMs();
        });
    w.DJ_Imp();
    boxes.verifyDone();
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Recordings1").value_or(Value()).toInt(), kRows);
    EXPECT_FALSE(delivered());

    using Entry = testing::StatementLog::Entry;
    const std::vector<Entry> ran = log.entries();
    std::vector<Entry> read, staged;
    const Entry* copy = nullptr;
    for (const Entry& e : ran) {
        if (e.file.endsWith(QLatin1String("/djimp.mdb"))) read.push_back(e);
        if (QFileInfo(e.file).fileName().startsWith(QLatin1String("snv-import-"))) staged.push_back(e);
        if (e.sql.contains("FROM snv_import.rows")) {
            EXPECT_EQ(copy, nullptr) << "one copy";
            copy = &e;
        }
    }
    ASSERT_FALSE(read.empty());
    ASSERT_GE(staged.size(), static_cast<size_t>(kRows));
    ASSERT_NE(copy, nullptr);
    // The library's write transaction: its BEGIN before the copy and its
    // COMMIT after it, on the copy's connection.
    const Entry* begin = nullptr;
    const Entry* commit = nullptr;
    for (const Entry& e : ran) {
        if (e.connection != copy->connection) continue;
        if (e.order < copy->order && e.sql.startsWith("BEGIN")) begin = &e;
        if (e.order > copy->order && !commit && e.sql.startsWith("COMMIT")) commit = &e;
    }
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(commit, nullptr);
    // The window thread's share of the read, the write and the copy: none.
    for (const auto& [what, entries] :
         {std::pair{"the delivery's read", read}, std::pair{"the working file's write", staged},
          std::pair{"the library's transaction", std::vector<Entry>{*begin, *copy, *commit}}}) {
        for (const Entry& e : entries)
            ASSERT_NE(e.thread, window) << what << " ran on the window thread: " << e.sql.left(80).toStdString();
    }
    // The lock is taken once every row is in the working file.
    EXPECT_GT(begin->order, staged.back().order);
    // The tick turned while the rows were written, and the window thread's
    // own work between two turns stayed short (its processor time: a loaded
    // machine stretches the turns, not that).
    const long long writtenFrom = staged.front().order;
    EXPECT_TRUE(
        std::any_of(turns.begin(), turns.end(), [&](long long t) { return t > writtenFrom && t < commit->order; }))
        << "the tick stood still for the whole write (" << turns.size() << " turns)";
    // The players' writes went in while the rows were written into the
    // working file, and every write that did not meet the copy's transaction
    // went in (one that meets it waits for it, up to the library's time-out,
    // which a loaded machine may reach).
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(),
                            [&](const Write& x) { return x.done && x.from > writtenFrom && x.to < begin->order; }))
        << writes.size() << " writes";
    for (const Write& x : writes) {
        const bool besideTheCopy = x.to < begin->order || x.from > commit->order;
        EXPECT_TRUE(x.done || !besideTheCopy) << "a write beside the copy was refused";
    }
    EXPECT_LT(longestCpu, 250.0) << "the window thread worked " << longestCpu << " ms between two turns";
}

// The working file of an import cut short by a kill is removed by the next
// import; one whose program still runs is left alone.
TEST_F(DbImportTest, TheNextImportRemovesTheWorkingFileAKilledImportLeft) {
    QTemporaryDir temp;
    EnvGuard tmpdir("TMPDIR", temp.path().toUtf8());
    const QString dead = temp.filePath("snv-import-999999999-abcdef.db");
    const QString alive = temp.filePath(QStringLiteral("snv-import-%1-abcdef.db").arg(::getppid()));
    ASSERT_TRUE(WriteBytes(dead, "left"));
    ASSERT_TRUE(WriteBytes(alive, "in use"));
    deliver({"A|B|d:\\coll\\A - B.wav"});
    frmSonvareDb& w = open();
    ScriptedDialogs boxes;
    boxes.answerMsgBox(vbYes, "We have detected").answerMsgBox(vbOK, " 1 Records were ADDED");
    w.DJ_Imp();
    boxes.verifyDone();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{QFileInfo(alive).fileName()});
}

// The import's progress stands whole in the record caption at any count:
// the words and both counts while they fit, then shorter forms.
TEST_F(DbImportTest, TheProgressCaptionIsWholeAtAnyCount) {
    frmSonvareDb& w = open();
    QCoreApplication::processEvents();
    const QLabel* caption = w.Data1.navigator()->widget()->findChild<QLabel*>();
    ASSERT_NE(caption, nullptr);
    w.showImportProgress(2000, 3200);
    EXPECT_EQ(w.Data1.Caption(), "Importing: 2000 of 3200");
    for (const auto& [written, total] :
         {std::pair<long long, long long>{2000, 3200}, {158000, 320000}, {1580000, 3200000}, {158000000, 320000000}}) {
        SCOPED_TRACE(written);
        w.showImportProgress(written, total);
        QCoreApplication::processEvents();
        const QString shown = caption->text();
        EXPECT_EQ(shown, w.Data1.Caption());
        EXPECT_LE(caption->fontMetrics().horizontalAdvance(shown), caption->contentsRect().width())
            << shown.toStdString() << " is cut";
        EXPECT_TRUE(shown.contains(QString::number(written)) || shown.contains("49%")) << shown.toStdString();
    }
}

// Every way rows come in, after the operator sorted and searched: the
// editor lights one sort button, the one of the list it shows.
TEST_F(DbImportTest, OneSortButtonIsLitAfterEveryImportPathTheOneOfTheListShown) {
    SongRow present = fixtures::playableSong(fixtures::baseNow(), "Old", "Band");
    present[song::LongTitle] = Value("d:\\Old - Band.wav");
    ASSERT_GT(fixtures::addSong(db, present), 0);
    wav("one/A - One.wav");
    wav("two/B - Two.wav");
    const struct {
        const char* name;
        std::function<void(frmSonvareDb&)> before;
        std::function<void(ScriptedDialogs&)> path;
        const char* lit;
    } cases[] = {
        {"Folder import after a title search", [](frmSonvareDb& w) { w.TitleSrcBtn_Click(); },
         [this](ScriptedDialogs& boxes) {
             start("d:\\one");
             answerOneFolder(boxes, countOf(1), "We have moved you to the last record added.");
             AdWiz::instance().Command1_Click();
         },
         "SortNone"},
        {"Another folder after an artist search", [](frmSonvareDb& w) { w.ArtistSrcBtn_Click(); },
         [this](ScriptedDialogs& boxes) {
             start("d:\\two");
             boxes.answerMsgBox(vbYes, "ALL NEW")
                 .answerMsgBox(vbOK, countOf(1))
                 .answerMsgBox(vbYes, "Would you like to add another Folder?");
             AdWiz::instance().Command1_Click();
         },
         "SortArtist"},
        {"Database import after a sort and a title search",
         [](frmSonvareDb& w) {
             w.SortTop40_Click();
             w.TitleSrcBtn_Click();
         },
         [this](ScriptedDialogs& boxes) {
             const QString imp = deliver({"New|Band|d:\\coll\\New - Band.wav"});
             boxes.answerMsgBox(vbYes, "We have detected that you installed a new Database at (" + imp + ")")
                 .answerMsgBox(vbOK, " 1 Records were ADDED from this database");
             frmSonvareDb::instance().DJ_Imp();
         },
         "SortNone"},
        {"The main window's Auto Load after a sort and a title search",
         [](frmSonvareDb& w) {
             w.SortTopDance_Click();
             w.TitleSrcBtn_Click();
         },
         [](ScriptedDialogs& boxes) {
             boxes.answerMsgBox(vbOK, "Press \"Continue Wizard\" to continue.");
             DJMain::instance().Mnu_Aut_Add_Click();
         },
         "SortTitle"},
        {"A sort after an artist search", [](frmSonvareDb& w) { w.ArtistSrcBtn_Click(); },
         [](ScriptedDialogs&) { frmSonvareDb::instance().Command5_Click(); }, "Command5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmSonvareDb& w = open();
        c.before(w);
        ScriptedDialogs boxes;
        c.path(boxes);
        boxes.verifyDone();
        const std::pair<const char*, CommandButton*> buttons[] = {
            {"SortTitle", &w.SortTitle},
            {"SortArtist", &w.SortArtist},
            {"SortNone", &w.SortNone},
            {"SortRequest", &w.SortRequest},
            {"SortSpecial", &w.SortSpecial},
            {"SortTop40", &w.SortTop40},
            {"SortTopCountry", &w.SortTopCountry},
            {"SortTopDance", &w.SortTopDance},
            {"Command5", &w.Command5},
            {"Command4", &w.Command4},
            {"Command6", &w.Command6},
        };
        QStringList lit;
        for (const auto& [name, button] : buttons)
            if (button->BackColor() == kLightGreen) lit << QString::fromLatin1(name);
        EXPECT_EQ(lit.join(QLatin1Char(',')).toStdString(), c.lit);
        resetAllForms();
    }
}

}  // namespace
}  // namespace snv
