/*
 * Runs the CD player window against a simulated drive, a scripted set of dialog boxes and a
 * virtual clock, and checks the MCI commands sent, the library rows written and the shared state
 * left behind. The fixture builds a fresh library for each test, and poll() moves time on by one
 * second so that the window's timer looks at the disc. From there state().CD_Mix follows a disc
 * through the mix: 0 is out of it, 1 waiting, 2 playing, 3 past the mix-out point. Slot 15 of
 * Sl_Table is the CD's place in the schedule, and several tests fill it by hand to stand in for
 * the selection engine. Reading the command log through sent() also empties it, so the order of
 * those calls matters.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>

#include "platform/cd.h"
#include "platform/cd_sim.h"
#include "platform/clock.h"
#include "platform/database.h"
#include "platform/form.h"
#include "platform/prev_instance.h"
#include "platform/recordset.h"
#include "platform/scheduler.h"
#include "player/library/schema.h"
#include "player/playout/cd_playout_link.h"
#include "player/playout/form1.h"
#include "player/selection/selection_host.h"
#include "player/library/query_catalogue.h"
#include "player/state.h"
#include "tests/support/env_guard.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/test_services.h"

namespace snv {

namespace {

// Colour of the CD button while the window is hidden or closed; an open, visible window turns it
// kLightGreen.
constexpr Color kLightBlue = 0xFF8080;

// Four tracks: 03:25:40, 04:35:12, an hour-long 65:12:03 and 02:00:00; 75:12:55
// in all, so the disc identifier is (75 + 12 + 55) x 4 + (3 + 25 + 40) = 636.
const std::vector<long> kDisc = {cdFrames(3, 25, 40), cdFrames(4, 35, 12), cdFrames(65, 12, 3), cdFrames(2, 0, 0)};
// The text CD followed by the identifier of kDisc. Library rows carry it in Format, which is how a
// disc is recognised when it comes back.
constexpr auto kKey = "CD636";

// The playout window and the main window as the CD window sees them.
class FakeViewer {
public:
    bool visible = true;
    QString nextSet;
    Color button = kLightBlue;
    QString buttonCaption = "View CD";
    bool tick = true;
    std::vector<bool> tickSwitches;
    int sevenths = 0;
    QString mainCaption;

    // The lambdas hold a pointer to this object, so it has to stay in place and alive until the
    // hooks are replaced; the fixture does that in TearDown.
    CdPlayoutHooks hooks() {
        CdPlayoutHooks h;
        h.viewerVisible = [this] { return visible; };
        h.nextSetCaption = [this] { return nextSet; };
        h.setNextSetCaption = [this](const QString& caption) { nextSet = caption; };
        h.cdButtBackColor = [this] { return button; };
        h.setCdButt = [this](Color backColor, const QString& caption) {
            button = backColor;
            buttonCaption = caption;
        };
        h.tickEnabled = [this] { return tick; };
        h.setTickEnabled = [this](bool on) {
            tick = on;
            tickSwitches.push_back(on);
        };
        // The playout window's button toggles the seventh player.
        h.Cmd7th_Click = [this] {
            // Because the click is a toggle, calling it while the player is on switches it off.
            // The counter lets a test tell no click from two clicks that cancel out.
            ++sevenths;
            state().Ply7_On = state().Ply7_On == 1 ? 0 : 1;
        };
        h.setMainCaption = [this](const QString& caption) { mainCaption = caption; };
        return h;
    }
};

// Scripted boxes that also note, at every input box, whether the CD poll
// marked its prompts open and whether the playout tick was on.
class WatchingDialogs : public ScriptedDialogs {
public:
    explicit WatchingDialogs(const FakeViewer& viewer) : viewer_(viewer) {}
    struct Seen {
        int entry;
        bool tick;
    };
    std::vector<Seen> seen;
    std::function<void()> duringInput;

    QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) override {
        // The snapshot is taken before duringInput runs, so inside that callback seen.size()
        // already counts the prompt now open: 2 means the second input box.
        seen.push_back({state().CD_Entry, viewer_.tick});
        if (duringInput) duringInput();
        return ScriptedDialogs::inputBox(prompt, title, defaultText);
    }

private:
    const FakeViewer& viewer_;
};

// The commands a test compares: everything but the poll's status questions.
QStringList transport(const QStringList& log) {
    QStringList out;
    for (const QString& c : log) {
        // The first three questions are compared whole and the other two by prefix, since those
        // carry more words after them. "status cd position wait", sent by fast forward and rewind,
        // therefore stays in the result, while the poll's plain "status cd position" is dropped.
        if (c == "status cd media present" || c == "status cd position" || c == "status cd mode" ||
            c.startsWith("status cd length") || c.startsWith("status cd number of tracks"))
            continue;
        out << c;
    }
    return out;
}

}  // namespace

class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        resetState();
        // Drive and hooks are put in place before a test opens the window, because opening already
        // sends commands to the drive and recolours the CD button.
        setSimCdDrive(&drive);
        setCdPlayoutHooks(viewer.hooks());
        const QString path = dir.filePath("dj1.mdb");
        ASSERT_TRUE(CreateMusicDatabase(path));
        db = Database::open(path);
        ASSERT_TRUE(db.isOpen());
        for (const StoredQuery& q : queryCatalogue(12)) {
            // A stored query is created by name first and then given its SQL. A failure here stops
            // the test at once instead of showing up later as an empty grid.
            db.createQueryDef(q.name);
            ASSERT_TRUE(db.queryDef(q.name).setSQL(q.text));
        }
        // A media file: never one of the CD rows.
        ASSERT_TRUE(db.executeNative("INSERT INTO Recordings1 (Title, \"Long title\") VALUES ('Song', 'c:\\a.mp3')"));
        state().DB_Path = path;
    }
    void TearDown() override {
        // Windows go first, while the drive and the hooks are still set. Both point into members
        // of this fixture, so they are cleared here before those members are destroyed.
        resetAllForms();
        setPrevInstance(false);
        setCdPlayoutHooks({});
        setSimCdDrive(nullptr);
        resetState();
    }

    // The library's rows of a disc: titles T1.., artist Band, all switched on, Mix Out 9.
    void addDisc(const QString& key, int tracks) {
        // The track number is stored with a leading blank, so track 2 is ' 2' in Drive, and
        // comparisons must include the blank. A failed ASSERT leaves only this helper; the calling
        // test carries on with fewer rows.
        for (int t = 1; t <= tracks; ++t)
            ASSERT_TRUE(
                db.executeNative("INSERT INTO Recordings1 (Title, Artist, Field1, \"Long title\", Drive, AliasDrive, "
                                 "Format, \"Mix Out\") "
                                 "VALUES (?1, 'Band', ?2, ?3, ?4, 'On', ?5, 9)",
                                 {Value(QString("T%1").arg(t)), Value("Disc " + key), Value("CD Media - Disc " + key),
                                  Value(QString(" %1").arg(t)), Value(key)}));
    }
    long long rowCount(const char* where) {
        // The condition is pasted into the SQL as it stands, so text values need their own single
        // quotes, as in Format = 'CD636'.
        return db.scalar(QString("SELECT COUNT(*) FROM Recordings1 WHERE ") + where)->toInt();
    }

    Form1& open() {
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void and this one
        // returns the window.
        EXPECT_TRUE(Form1::LoadAndShow());
        return Form1::instance();
    }
    // One tick of the CD poll.
    void poll() { sched.runFor(1000); }
    // The window open on the four-track disc, known to the library and read.
    Form1& readKnownDisc() {
        // The rows must exist before the poll, or the unknown disc would bring up the title
        // prompts. After the poll the disc waits in the mix with CD_Mix at 1, and the log is
        // cleared so that the first sent() shows only what the test itself caused.
        addDisc(kKey, 4);
        drive.insertDisc(kDisc);
        Form1& w = open();
        poll();
        drive.clearLog();
        return w;
    }
    QStringList sent() {
        // Clears the log after copying it, so two calls in a row give the commands of two separate
        // steps.
        const QStringList out = transport(drive.commandLog());
        drive.clearLog();
        return out;
    }

    // The order of the members matters: sched refers to vc and boxes to viewer, so each is
    // declared after what it uses. Destruction runs backwards, which lets db go before the
    // temporary directory that holds its file.
    QTemporaryDir dir;
    VirtualClock vc{45458.5};
    VirtualScheduler sched{vc};
    EnvGuard simulated{"SNV_SIMULATED_CD", "1"};
    SimCdDrive drive;
    FakeViewer viewer;
    WatchingDialogs boxes{viewer};
    TestProgramEnd ends;
    Database db;
};

TEST_F(Form1Test, OpeningTakesTheDriveAndTheCdSlot) {
    // Leftovers of an earlier CD session: a mix state of 3 and a slot 15 still marked as filled.
    // Opening has to reset them, or the slot would seem to hold a track that no disc backs.
    state().CD_Mix = 3;
    state().Sl_Table.Sl_State[15] = 1;
    state().Sl_Table.Sl_Done[15] = 0;
    viewer.button = kLightBlue;
    Form1& w = open();
    // Compared with the raw log, not through sent(), so that a stray status question during
    // opening would fail the test too.
    EXPECT_EQ(drive.commandLog(),
              QStringList({"open cdaudio alias cd wait shareable", "set cd time format tmsf wait"}));
    EXPECT_TRUE(drive.isOpen());
    EXPECT_EQ(w.Caption(), "Sonvare CD Player");
    EXPECT_EQ(state().CD_Mix, 0);
    EXPECT_TRUE(state().CD_Shown);
    EXPECT_EQ(state().Sl_Table.Sl_State[15], 0);
    EXPECT_EQ(state().Sl_Table.Sl_Done[15], 1);
    EXPECT_EQ(viewer.nextSet, "Next Set");
    EXPECT_EQ(viewer.button, kLightGreen);
    EXPECT_EQ(viewer.buttonCaption, "Hide CD");
    EXPECT_TRUE(w.Timer1.Enabled());
    EXPECT_EQ(w.Timer1.Interval(), 1000);
    EXPECT_FALSE(w.DBGrid1.Visible());
    EXPECT_FALSE(w.play.Enabled());
    EXPECT_EQ(w.play.ToolTipText(), "Play");
    EXPECT_EQ(w.btrack.Caption(), "|<<");
}

TEST_F(Form1Test, AKnownDiscIsFoundByItsKeyWithoutPrompts) {
    // 12 tracks, 45:30:10 in all, track 1 03:25:40: the identifier is 1088.
    std::vector<long> twelve = {cdFrames(3, 25, 40)};
    // Ten tracks of 4 minutes plus 03:25:40 and 02:04:45 give 45:29:85; at 75 frames a second that
    // is 45:30:10. The identifier is then (45 + 30 + 10) x 12 + (3 + 25 + 40) = 1020 + 68 = 1088.
    for (int t = 2; t <= 11; ++t) twelve.push_back(cdFrames(4, 0, 0));
    twelve.push_back(cdFrames(2, 4, 45));
    // This disc also has a track ' 1' and comes earlier in the table, so a lookup by track number
    // alone would land on the wrong row.
    addDisc("CD1000", 3);  // another disc, listed first
    addDisc("CD1088", 12);
    drive.insertDisc(twelve);
    Form1& w = open();
    drive.clearLog();
    poll();

    EXPECT_EQ(w.Label1.Caption(), "ID =  1088");
    EXPECT_EQ(state().CD_Id, 1088);
    EXPECT_EQ(state().CD_Key, "CD1088");
    EXPECT_EQ(w.totalplay.Caption(), "Tracks: 12  Total time: 45:30:10");
    EXPECT_EQ(state().CD_Mix, 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(w.Disc_In);
    EXPECT_TRUE(w.play.Enabled());
    EXPECT_TRUE(w.eject.Enabled());
    // Reading a disc ends with the drive set to the start of track 1, in step with the row the
    // data control shows.
    EXPECT_EQ(sent(), QStringList({"seek cd to 1"}));

    // The grid lists every CD track row; the data control is on track 1 of this disc.
    EXPECT_TRUE(w.DBGrid1.Visible());
    // Three rows of CD1000 plus twelve of CD1088; the media file row is left out.
    EXPECT_EQ(w.DBGrid1.RowCount(), 15);
    const Recordset& rs = w.Data1.Recordset();
    EXPECT_EQ(rs.value(song::Format).toText(), "CD1088");
    EXPECT_EQ(rs.value(song::Drive).toText(), " 1");
    EXPECT_EQ(w.DBGrid1.selectedRow(), rs.AbsolutePosition());
    EXPECT_EQ(w.Caption(), "T1 - Band - Sonvare");
    EXPECT_EQ(w.Frame1.Caption(), "Disc CD1088");
    EXPECT_EQ(w.timeWindow.Text(), "[01] 00:00");
    EXPECT_EQ(w.tracktime.Caption(), "Track time: 03:25:40");
    // The playout tick is off while the track's row is looked up.
    EXPECT_EQ(viewer.tickSwitches, std::vector<bool>({false, true}));
}

TEST_F(Form1Test, ANewDiscIsEnteredWithTheAnswersAndReusedWhenReadAgain) {
    drive.insertDisc(kDisc);
    Form1& w = open();
    // An empty answer to a track prompt brings up the question whether to skip the rest, while an
    // empty disc title does not. No goes on to track 2; Yes at track 3 fills tracks 3 and 4
    // without more prompts.
    boxes.answerInputBox("", "Enter Title For This CD")
        .answerInputBox("Intro", "Enter Title For Track# 1")
        .answerInputBox("", "Enter Artist For Track# 1")
        .answerMsgBox(vbNo, "Do You Want To Skip entering The rest of the info?")
        .answerInputBox("Second", "Enter Title For Track# 2")
        .answerInputBox("Band", "Enter Artist For Track# 2")
        .answerInputBox("", "Enter Title For Track# 3")
        .answerMsgBox(vbYes, "Skip Entry?");
    poll();
    boxes.verifyDone();

    const auto& shown = boxes.shown();
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(shown[0].title, "Enter Title");
    EXPECT_EQ(shown[0].defaultText, "");
    EXPECT_EQ(shown[1].defaultText, "Track1");
    EXPECT_EQ(shown[2].title, "Enter Artist");
    EXPECT_EQ(shown[2].defaultText, kKey);  // an empty disc title gives the disc key
    EXPECT_EQ(shown[3].style, vbYesNo);
    EXPECT_EQ(shown[3].title, "Skip Entry?");
    EXPECT_EQ(shown[5].defaultText, kKey);  // the previous artist: the empty answer became the key
    EXPECT_EQ(shown[6].defaultText, "Track3");

    // The disc title prompt comes first; the track prompts run with the playout tick off.
    ASSERT_EQ(boxes.seen.size(), 6u);
    // CD_Entry is 1 at each prompt and must be 0 again afterwards, which shows that the poll marks
    // the time during which it waits for the operator.
    for (const auto& s : boxes.seen) EXPECT_EQ(s.entry, 1);
    EXPECT_TRUE(boxes.seen[0].tick);
    for (size_t i = 1; i < boxes.seen.size(); ++i) EXPECT_FALSE(boxes.seen[i].tick) << i;
    EXPECT_TRUE(viewer.tick);
    EXPECT_EQ(state().CD_Entry, 0);

    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Recordings1 WHERE Format = 'CD636' ORDER BY RecID"));
    struct Row {
        const char* title;
        const char* artist;
        int seconds;
    };
    // Lengths are in whole seconds with the frames dropped: 03:25:40 becomes 205. Skipped tracks
    // get TrackN as title and the last artist entered, so Band carries over from track 2 to tracks
    // 3 and 4.
    const Row rows[] = {{"Intro", kKey, 3 * 60 + 25},
                        {"Second", "Band", 4 * 60 + 35},
                        {"Track3", "Band", 65 * 60 + 12},
                        {"Track4", "Band", 120}};
    for (int t = 1; t <= 4; ++t, rs.MoveNext()) {
        ASSERT_FALSE(rs.Eof());
        const Row& r = rows[t - 1];
        EXPECT_EQ(rs.value(song::Title).toText(), r.title);
        EXPECT_EQ(rs.value(song::Artist).toText(), r.artist);
        EXPECT_EQ(rs.value(song::Field1).toText(), kKey);
        EXPECT_EQ(rs.value(song::LongTitle).toText(), "CD Media - CD636");
        // The leading blank matches what the lookup by track number compares with.
        EXPECT_EQ(rs.value(song::Drive).toText(), QString(" %1").arg(t));
        EXPECT_EQ(rs.value(song::AliasDrive).toText(), "On");
        EXPECT_EQ(rs.value(song::MaxPlayDay).toInt(), 12);
        EXPECT_EQ(rs.value(song::MaxPlayWeek).toInt(), 80);
        EXPECT_EQ(rs.value(song::MaxMonth).toInt(), 320);
        EXPECT_EQ(rs.value(song::MixOut).toInt(), 9);
        // Times are stored as fractions of a day, so 1/24 is one hour, and Length times 86400
        // gives seconds. The third track, at 3912 seconds, checks a length of more than an hour.
        EXPECT_NEAR(rs.value(song::MinTimeBetweenPlays).toDouble(), 1.0 / 24, 1e-9);
        EXPECT_NEAR(rs.value(song::Length).toDouble() * 86400, r.seconds, 1e-3) << r.title;
    }
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rowCount("Title = 'Song'"), 1);

    // The library held no CD rows before: the first disc is entered but does not join the mix yet.
    EXPECT_EQ(state().CD_Mix, 0);
    EXPECT_TRUE(w.Disc_In);
    EXPECT_EQ(w.Data1.Recordset().value(song::Title).toText(), "Intro");

    // Out and in again: found by its key, no prompts, no new rows, and now in the mix.
    w.eject_Click();
    EXPECT_FALSE(w.Disc_In);
    EXPECT_FALSE(w.play.Enabled());
    EXPECT_EQ(w.timeWindow.Text(), "");
    drive.setDoorOpen(false);
    poll();
    EXPECT_TRUE(w.Disc_In);
    // The count is still the eight boxes of the first entry, so the second reading asked nothing.
    EXPECT_EQ(boxes.shown().size(), 8u);
    EXPECT_EQ(rowCount("Format = 'CD636'"), 4);
    EXPECT_EQ(state().CD_Mix, 1);
}

TEST_F(Form1Test, ADiscOfOneTrackIsNotRead) {
    drive.insertDisc({cdFrames(40, 0, 0)});
    Form1& w = open();
    drive.clearLog();
    poll();
    poll();
    // The raw log is used because the status questions are the point here. The poll stops after
    // the track count and asks again a second later, without asking for positions or lengths.
    EXPECT_EQ(drive.commandLog(), QStringList({"status cd media present", "status cd number of tracks wait",
                                               "status cd media present", "status cd number of tracks wait"}));
    EXPECT_TRUE(w.eject.Enabled());
    EXPECT_FALSE(w.play.Enabled());
    EXPECT_FALSE(w.Disc_In);
}

TEST_F(Form1Test, TransportButtonsSendTheirCommands) {
    struct Case {
        const char* name;
        std::function<void(Form1&)> before;
        std::function<void(Form1&)> press;
        QStringList commands;
    };
    // Moves the virtual clock, and with it both the drive and the window's timer, so a case can
    // press a button at a chosen playing time.
    auto run = [this](int ms) { sched.runFor(ms); };
    const Case cases[] = {
        {"play", {}, [](Form1& w) { w.play_Click(); }, {"play cd"}},
        {"pause", [](Form1& w) { w.play_Click(); }, [](Form1& w) { w.pause_Click(); }, {"pause cd"}},
        {"stop",
         [&](Form1& w) {
             // Three seconds into track 1, so the seek after the stop shows a return to the start
             // of the track.
             w.play_Click();
             run(3000);
         },
         [](Form1& w) { w.stopbtn_Click(); },
         {"stop cd wait", "seek cd to 1"}},
        {"next track while stopped", {}, [](Form1& w) { w.ftrack_Click(); }, {"seek cd to 2"}},
        {"next track on the last track while playing",
         [](Form1& w) {
             // Three presses lead from track 1 to track 4. One more wraps round to track 1 with a
             // seek rather than a play command, even though the disc was playing.
             for (int i = 0; i < 3; ++i) w.ftrack_Click();
             w.play_Click();
         },
         [](Form1& w) { w.ftrack_Click(); },
         {"seek cd to 1"}},
        {"back at 00:00 of track 1", {}, [](Form1& w) { w.btrack_Click(); }, {"seek cd to 4"}},
        {"back at 00:00 of track 4",
         [](Form1& w) {
             for (int i = 0; i < 3; ++i) w.ftrack_Click();
         },
         [](Form1& w) { w.btrack_Click(); },
         {"seek cd to 3"}},
        {"back at 01:10 of track 4 while playing",
         [&](Form1& w) {
             // At 01:10 the button restarts track 4, whereas at 00:00 it went back to track 3. As
             // the disc is playing, the command is "play cd from" and not a seek.
             for (int i = 0; i < 3; ++i) w.ftrack_Click();
             w.play_Click();
             run(70000);
         },
         [](Form1& w) { w.btrack_Click(); },
         {"play cd from 4"}},
        {"fast forward at 60000 ms while playing",
         [&](Form1& w) {
             // The jump is 5000 ms: 60000 + 5000 = 65000. The time format is switched to
             // milliseconds for the sum and has to go back to tmsf, since the other commands count
             // in tracks.
             w.play_Click();
             run(60000);
         },
         [](Form1& w) { w.ff_Click(); },
         {"set cd time format milliseconds", "status cd position wait", "play cd from 65000",
          "set cd time format tmsf"}},
        {"rewind at 2000 ms while stopped: refused without a word",
         [&](Form1& w) {
             // 2000 - 5000 gives -3000, which is sent as it is. The drive refuses it, no box
             // appears, and the time format is still put back to tmsf. The pause makes the command
             // a seek instead of a play.
             w.play_Click();
             run(2000);
             w.pause_Click();
         },
         [](Form1& w) { w.rew_Click(); },
         {"set cd time format milliseconds", "status cd position wait", "seek cd to -3000", "set cd time format tmsf"}},
        {"eject", {}, [](Form1& w) { w.eject_Click(); }, {"set cd door open"}},
        {"close", {}, [](Form1& w) { w.cmdClose_Click(); }, {"close all", "close all"}},
    };
    // Added once for all cases: the rows stay in the library while each case opens a new window on
    // the same disc.
    addDisc(kKey, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetAllForms();
        drive.insertDisc(kDisc);
        Form1& w = open();
        poll();
        if (c.before) c.before(w);
        // Drops the commands of the setup steps, so only those of the button under test are
        // compared.
        drive.clearLog();
        c.press(w);
        EXPECT_EQ(sent(), c.commands);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Form1Test, StopPutsTheDiscBackToWaitingInTheMix) {
    Form1& w = readKnownDisc();
    w.play_Click();
    // Set by hand to look like a track playing in the mix, with slot 15 filled, so that the stop
    // has something to undo.
    state().CD_Mix = 2;
    state().Sl_Table.Sl_State[15] = 1;
    state().Sl_Table.Sl_Done[15] = 0;
    w.stopbtn_Click();
    EXPECT_FALSE(w.Cd_Playing);
    EXPECT_EQ(state().CD_Mix, 1);
    EXPECT_EQ(state().Sl_Table.Sl_State[15], 0);
    EXPECT_EQ(state().Sl_Table.Sl_Done[15], 1);
    EXPECT_EQ(viewer.nextSet, "CD Was Stopped");
    EXPECT_FALSE(drive.playing());
}

TEST_F(Form1Test, SeekTrkGoesToTheChosenTrackOnlyWhenTheDiscHasIt) {
    struct Case {
        bool playing;
        int track;
        const char* command;
        const char* row;  // the track whose row the data control is on afterwards
    };
    // The disc has four tracks, so 5, 9, 0 and -2 fall outside it. These go to track 1 with a seek
    // even when the disc is playing; a valid track keeps the disc playing or stopped as it was.
    const Case cases[] = {
        {false, 3, "seek cd to 3", " 3"},  {true, 3, "play cd from 3", " 3"}, {false, 4, "seek cd to 4", " 4"},
        {false, 5, "seek cd to 1", " 1"},  {true, 9, "seek cd to 1", " 1"},   {false, 0, "seek cd to 1", " 1"},
        {false, -2, "seek cd to 1", " 1"},
    };
    addDisc(kKey, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.track);
        resetAllForms();
        drive.insertDisc(kDisc);
        Form1& w = open();
        poll();
        if (c.playing) {
            w.ftrack_Click();  // away from track 1, so the data control has to follow
            w.play_Click();
        }
        drive.clearLog();
        state().CD_Track = c.track;
        w.Seek_Trk();
        EXPECT_EQ(sent(), QStringList({c.command}));
        EXPECT_EQ(w.Data1.Recordset().value(song::Drive).toText(), c.row);
    }
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Form1Test, ACdTrackGoesThroughTheMixStates) {
    Form1& w = readKnownDisc();
    EXPECT_EQ(state().CD_Mix, 1);
    EXPECT_FALSE(Form1::TrackWaiting());  // slot 15 holds nothing yet

    // The selection engine chooses track 2 for slot 15 (04:35:12, Mix Out 9).
    state().CD_Track = 2;
    // Seek_Trk takes the track from state().CD_Track, so that has to be set before the call.
    w.Seek_Trk();
    state().Sl_Table.Sl_State[15] = 1;
    state().Sl_Table.Sl_Done[15] = 0;
    viewer.nextSet = "CD T2";
    // Waiting needs both a disc with CD_Mix at 1 and a filled slot 15. The same question gave
    // false before the slot was filled and does so again once the track plays.
    EXPECT_TRUE(Form1::TrackWaiting());
    EXPECT_EQ(sent(), QStringList({"seek cd to 2"}));

    // The hand-over after player 6.
    w.Hide();
    w.PlayInMix();
    EXPECT_EQ(sent(), QStringList({"play cd"}));
    EXPECT_EQ(state().CD_Mix, 2);
    EXPECT_TRUE(w.Visible());
    EXPECT_FALSE(Form1::TrackWaiting());

    // Track 2 lasts 275 whole seconds and 265 have passed, so 10 are left. With a Mix Out of 9 the
    // next step is due one poll later.
    sched.runFor(265000);
    EXPECT_EQ(w.timeWindow.Text(), "[02] 04:25");  // 10 s left
    EXPECT_EQ(state().CD_Mix, 2);
    EXPECT_FALSE(w.cmdClose.Visible());
    EXPECT_EQ(viewer.mainCaption, "T2 - Band - Sonvare");
    EXPECT_EQ(state().Sl_Table.Sl_State[15], 1);

    poll();  // 04:26: 9 s left, the mix-out point
    // From here the schedule may go on: slot 15 is freed and the window hides, yet the drive keeps
    // playing the last seconds and gets no command.
    EXPECT_EQ(state().CD_Mix, 3);
    EXPECT_EQ(state().Sl_Table.Sl_State[15], 0);
    EXPECT_EQ(state().Sl_Table.Sl_Done[15], 1);
    EXPECT_EQ(viewer.nextSet, "CD T2 Complete");
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(viewer.button, kLightBlue);
    EXPECT_EQ(viewer.buttonCaption, "View CD");
    EXPECT_TRUE(drive.playing());
    EXPECT_TRUE(sent().isEmpty());

    // The drive runs on into track 3: stopped and set back to the start of track 2.
    sched.runFor(9000);
    EXPECT_EQ(state().CD_Mix, 3);
    poll();
    EXPECT_EQ(sent(), QStringList({"stop cd wait", "seek cd to 2"}));
    EXPECT_EQ(state().CD_Mix, 1);
    EXPECT_FALSE(w.Cd_Playing);
    EXPECT_FALSE(drive.playing());
    EXPECT_TRUE(w.cmdClose.Visible());
    poll();
    EXPECT_EQ(w.timeWindow.Text(), "[02] 00:00");
    EXPECT_EQ(state().CD_Mix, 1);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(Form1Test, TheSelectionEngineSeeksTheDiscToTheTrackItChoseForTheCdSlot) {
    Form1& w = readKnownDisc();
    ASSERT_EQ(state().CD_Mix, 1);
    selection::SelectionHost& host = selection::selectionHost();
    host.setDatabase(state().DB_Path);
    state().Sched_Time = vc.now();
    // Makes slot 15 the one being loaded, so that the engine picks a CD track and not a media
    // file.
    state().Ply_Ld = 15;
    host.engine().auto_run();
    // The host is reached by reference and outlives this test, so it must let go of the database
    // before the temporary directory is removed.
    host.setDatabase(QString());

    // Which track is chosen is left open. The test asks only that it lies on the disc and that the
    // drive, the data control and the slot agree on it.
    const int track = state().CD_Track;
    ASSERT_GE(track, 1);
    ASSERT_LE(track, 4);
    EXPECT_EQ(sent(), QStringList({QString("seek cd to %1").arg(track)}));
    EXPECT_EQ(w.Data1.Recordset().value(song::Drive).toText(), QString(" %1").arg(track));
    EXPECT_TRUE(Form1::TrackWaiting());
}

TEST_F(Form1Test, TheLastTrackInTheMixReturnsToWaitingOnePollAfterTheDriveStopped) {
    Form1& w = readKnownDisc();
    state().CD_Track = 4;  // 02:00:00, the last track
    w.Seek_Trk();
    state().Sl_Table.Sl_State[15] = 1;
    w.PlayInMix();
    // 120 - 110 leaves 10 seconds, one more than the Mix Out of 9, so the state is still 2.
    sched.runFor(110000);
    EXPECT_EQ(state().CD_Mix, 2);
    poll();  // 9 s left
    EXPECT_EQ(state().CD_Mix, 3);
    // There is no following track to run into, so the end shows as a stopped drive. This poll only
    // clears Cd_Playing; the next one sees that and returns the state from 3 to 1.
    sched.runFor(9000);  // the disc has ended; this poll first finds the drive stopped
    EXPECT_FALSE(w.Cd_Playing);
    EXPECT_EQ(state().CD_Mix, 3);
    poll();
    EXPECT_EQ(state().CD_Mix, 1);
}

TEST_F(Form1Test, HidingKeepsTheCdInTheMixAndClosingGivesBackTheSeventhPlayer) {
    Snv1State& st = state();
    st.Ply7_Was = 1;  // the seventh player was on when the panel opened
    st.Ply7_On = 0;
    Form1& w = readKnownDisc();
    EXPECT_EQ(viewer.button, kLightGreen);

    // Hiding changes just the window and the button. The disc stays in the mix, so the seventh
    // player must not come back yet.
    w.CmdHide_Click();
    EXPECT_FALSE(w.Visible());
    EXPECT_TRUE(Form1::isLoaded());
    EXPECT_EQ(st.CD_Mix, 1);
    EXPECT_EQ(viewer.button, kLightBlue);
    EXPECT_EQ(viewer.buttonCaption, "View CD");
    EXPECT_EQ(viewer.sevenths, 0);
    EXPECT_EQ(st.Ply7_On, 0);

    // Closing ends the CD session. Ply7_Was is 1 and Ply7_On is 0, so the toggle is clicked
    // exactly once to bring the player back.
    w.cmdClose_Click();
    EXPECT_FALSE(Form1::isLoaded());
    EXPECT_EQ(st.CD_Mix, 0);
    EXPECT_FALSE(st.CD_Shown);
    EXPECT_FALSE(drive.isOpen());
    EXPECT_EQ(viewer.sevenths, 1);
    EXPECT_EQ(st.Ply7_On, 1);
}

TEST_F(Form1Test, HidingNeverSwitchesTheSeventhPlayerOff) {
    Snv1State& st = state();
    st.Ply7_Was = 1;
    Form1& w = open();  // no disc: CD_Mix stays 0
    // With the player already on, a click on the toggle would switch it off, which is why the
    // count of clicks has to stay 0.
    st.Ply7_On = 1;     // switched on again meanwhile
    w.CmdHide_Click();
    EXPECT_EQ(viewer.sevenths, 0);
    EXPECT_EQ(st.Ply7_On, 1);

    // Closed with the seventh player off but never on before the panel: it stays off.
    st.Ply7_Was = 0;
    st.Ply7_On = 0;
    w.cmdClose_Click();
    EXPECT_EQ(viewer.sevenths, 0);
    EXPECT_EQ(st.Ply7_On, 0);
}

TEST_F(Form1Test, ADriveThatCannotBeOpenedLeavesThePanelClosedAndTheProgramRunning) {
    struct Case {
        const char* name;
        std::function<void()> cause;
        const char* box;  // the one box, beginning so
        bool asked;       // the drive was asked at all
    };
    // In the first three cases the drive gets the open command and the error decides the text. The
    // last is turned away before the drive is asked, so its log must not hold the open command.
    const Case cases[] = {
        {"no drive", [this] { drive.setDrivePresent(false); },
         "The CD drive cannot be opened: no CD drive was found on this computer.", true},
        {"drive not ready", [this] { drive.failNext(CdErr::DeviceNotReady); }, "The CD drive is not ready.", true},
        {"alias in use", [this] { drive.failNext(CdErr::DuplicateAlias); }, "The CD is in use, Please unload", true},
        {"another copy of the program", [] { setPrevInstance(true); }, "The CD is in use, Please unload", false},
    };
    // With this set, a failed load that ran the normal closing steps would click the seventh
    // player on; the count below shows that it does not.
    state().Ply7_Was = 1;
    for (bool unattended : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unattended ? ", nobody at the program" : ", the operator's start"));
            // Each case leaves its cause behind, a missing drive or another copy, so both are put
            // right before the next cause is set.
            drive.setDrivePresent(true);
            setPrevInstance(false);
            viewer.button = kLightGreen;  // as the CD button leaves it before loading the panel
            viewer.buttonCaption = "Hide CD";
            drive.clearLog();
            c.cause();
            // At most one box, saying why; none with nobody to read it.
            if (!unattended) boxes.answerMsgBox(vbOK, c.box);
            // While this object exists, boxes are held back. The optional keeps it to the
            // unattended pass, and the reset right after loading ends it before the checks.
            std::optional<CdPanelUnattended> quiet;
            if (unattended) quiet.emplace();
            EXPECT_FALSE(Form1::LoadAndShow());
            quiet.reset();
            boxes.verifyDone();
            if (!unattended) {
                // The scripted box accepts a fragment of the text, so the beginning is checked
                // apart. back() is used because shown() keeps the boxes of earlier cases.
                EXPECT_TRUE(boxes.shown().back().text.startsWith(c.box)) << boxes.shown().back().text.toStdString();
            }
            EXPECT_FALSE(Form1::isLoaded());
            EXPECT_FALSE(drive.isOpen());
            // A failed open must leave the program running, since the playout can go on without a
            // CD.
            EXPECT_EQ(ends.calls, 0);
            EXPECT_FALSE(state().CD_Shown);
            EXPECT_EQ(state().CD_Mix, 0);
            EXPECT_EQ(viewer.button, kLightBlue);
            EXPECT_EQ(viewer.buttonCaption, "View CD");
            EXPECT_EQ(viewer.sevenths, 0);
            EXPECT_EQ(drive.commandLog().contains("open cdaudio alias cd wait shareable"), c.asked);
            // Finishes the unloading of the refused window, so the next case starts without it.
            Forms::flushUnloaded();
        }
    }

    // The drive free again: the panel opens.
    drive.setDrivePresent(true);
    setPrevInstance(false);
    EXPECT_TRUE(Form1::LoadAndShow());
    EXPECT_TRUE(drive.isOpen());
}

TEST_F(Form1Test, WithoutADriveTheRealDeviceLeavesThePanelClosed) {
    // The expected message holds only on a computer without a drive, so the test is skipped where
    // one of these device files exists.
    for (const char* dev : {"/dev/sr0", "/dev/cdrom"})
        if (QFile::exists(dev)) GTEST_SKIP() << "this computer has a CD drive";
    // Replaces the fixture's setting for the length of this test, so that opening goes to the real
    // device and not to the simulated one.
    EnvGuard real{"SNV_SIMULATED_CD", QByteArray()};
    boxes.answerMsgBox(vbOK, "no CD drive was found");
    EXPECT_FALSE(Form1::LoadAndShow());
    boxes.verifyDone();
    EXPECT_FALSE(Form1::isLoaded());
    EXPECT_EQ(ends.calls, 0);
}

TEST_F(Form1Test, ATrackSwitchedOffInTheGridIsPassedOver) {
    Form1& w = readKnownDisc();
    // Grid rows count from 0, so row 1 is track 2; column 3 is the Active column, stored in
    // AliasDrive.
    ASSERT_EQ(w.DBGrid1.cellText(1, 0), " 2");
    w.DBGrid1.clickCell(1, 1);  // not the Active column: nothing changes
    EXPECT_EQ(rowCount("Drive = ' 2' AND AliasDrive = 'On'"), 1);
    w.DBGrid1.clickCell(1, 3);
    EXPECT_EQ(rowCount("Drive = ' 2' AND AliasDrive = 'Off'"), 1);
    EXPECT_EQ(w.DBGrid1.cellText(1, 3), "Off");
    ASSERT_TRUE(db.executeNative("UPDATE Recordings1 SET AliasDrive = NULL WHERE Drive = ' 3'"));
    w.DBGrid1.clickCell(2, 3);  // no value: switched on
    EXPECT_EQ(rowCount("Drive = ' 3' AND AliasDrive = 'On'"), 1);

    // The drive reaches track 2; the next poll goes on to track 3.
    w.play_Click();
    // Track 1 lasts 205 seconds and 40 frames, so the poll at 206 seconds is the first to see
    // track 2. It only notes the skip in Trk_Skip; the command follows one poll later.
    sched.runFor(206000);  // 03:26 from the start: into track 2
    EXPECT_EQ(w.Cur_Trk, 2);
    EXPECT_EQ(w.Trk_Skip, 1);
    drive.clearLog();
    poll();
    EXPECT_EQ(sent(), QStringList({"play cd from 3"}));
    EXPECT_EQ(w.Cur_Trk, 3);
    EXPECT_EQ(w.Trk_Skip, 0);
}

TEST_F(Form1Test, AWindowClosedWhileAPromptIsOpenStopsTheEntry) {
    drive.insertDisc(kDisc);
    open();
    boxes.answerInputBox("Disc", "Enter Title For This CD").answerInputBox("x", "Enter Title For Track# 1");
    boxes.duringInput = [this] {
        // Unloads the window while its own poll is still waiting for the answer to the title of
        // track 1. The poll must notice this when the box returns and must not go on using the
        // window.
        if (boxes.seen.size() == 2) Forms::unload<Form1>();
    };
    poll();
    boxes.verifyDone();
    EXPECT_FALSE(Form1::isLoaded());
    // Not even track 1 is stored, although its title was answered.
    EXPECT_EQ(rowCount("Format = 'CD636'"), 0);
    // Both marks must be undone on this early way out too: a tick left off would stop the playout,
    // and CD_Entry would still report an open prompt.
    EXPECT_EQ(state().CD_Entry, 0);
    EXPECT_TRUE(viewer.tick);
}

}  // namespace snv
