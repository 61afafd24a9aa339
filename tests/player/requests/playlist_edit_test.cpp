// A playlist edit that never ends (the program ended in the middle of it)
// leaves nothing the next start would take for requests; one that was saved
// leaves the requests made after it alone; another copy's live edit on the
// same music database keeps its mark and numbers. The page and the music
// database are real; "the next start" is the start-up's own step on the
// database.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <stdio.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <functional>

#include "platform/child_process.h"
#include "platform/db_lock.h"
#include "platform/paths.h"
#include "platform/datetime.h"
#include "platform/process_identity.h"
#include "player/requests/chart_playlists.h"
#include "player/requests/playlist_edit.h"
#include "player/requests/request.h"
#include "player/startup/startup.h"
#include "tests/support/another_copy.h"
#include "tests/support/log_capture.h"
#include "tests/support/request_db_fixture.h"
#include "tests/support/scripted_dialogs.h"

namespace snv {
namespace {

class PlaylistEditTest : public testing::RequestDbTest {
protected:
    void SetUp() override {
        RequestDbTest::SetUp();
        apple = add("Apple Pie", "Zed", "Pop");
        banana = add("banana", "Yak", "AM");
        cherry = add("Cherry", "Xavier", "Country");
        // A listener's request, open before the edit.
        zebra = add("Zebra", "Abba", "Rock", [](auto& r) { r[song::Sel] = Value(2); });
    }
    int slotOf(const QString& title) {
        for (int i = 1; i <= requests::kSlots; ++i)
            if (page().RB(i).Visible() && page().RB(i).Caption() == title) return i;
        ADD_FAILURE() << "no slot shows " << title.toStdString();
        return 1;
    }
    // Playlist mode with a new playlist, Cherry numbered 1 and banana 2.
    void editWithNumbers() {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("YES = NEW Playlist"))
            .answerInputBox(QStringLiteral("Never Saved"), QStringLiteral("Enter New Playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"));
        press(page().BtnSrt(10));
        boxes.verifyDone();
        press(page().RB(slotOf("Cherry")));
        press(page().RB(slotOf("banana")));
        ASSERT_EQ(field(cherry, "Sel"), "1");
        ASSERT_EQ(field(banana, "Sel"), "2");
    }
    // What the selection engine's request stage would find.
    long long openRequests() {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM Recordings1 WHERE Sel > 0")).value_or(Value(-1)).toInt();
    }
    // The start-up's step, with this program's lock on the database.
    void nextStart(DatabaseLock& lock) {
        lock.setDatabase(state().DB_Path);
        ASSERT_TRUE(lock.lockShared());
        requests::UndoUnsavedPlaylistEditAtStart(state().DB_Path, lock);
    }
    // The program is gone: nothing of the page runs any more, and the lock
    // its edit held went with its process.
    void programGone() {
        resetAllForms();
        resetState();
        requests::ownPlaylistEdit().release();
    }
    long long marks() {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM PlaylistEdits")).value_or(Value(-1)).toInt();
    }
    long long apple = 0, banana = 0, cherry = 0, zebra = 0;
};

// Another copy's edit, as the music database sees it: a connection and a
// slot lock of its own (the copy may run on this computer or another).
struct OtherCopysEdit {
    explicit OtherCopysEdit(const QString& file) : db(Database::open(file, nullptr, Database::Sharing::Separate)) {}
    bool number(long long song, long long order) {
        Transaction tx(db);
        return tx.active() &&
               db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = ?1 WHERE RecID = ?2"),
                                {Value(order), Value(song)}) &&
               owner.note(db, song, order) && tx.commit();
    }
    Database db;
    requests::PlaylistEditOwner owner;
};

TEST_F(PlaylistEditTest, AnEditThatNeverEndedLeavesNoRequestAtTheNextStart) {
    editWithNumbers();
    const long long header = state().Pl_Id;
    programGone();
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    EXPECT_EQ(openRequests(), 2) << "the numbers are what a start without the mark takes for requests";

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(openRequests(), 0);
    EXPECT_EQ(field(zebra, "Sel"), "0") << "the request cleared on entry stays cleared";
    for (long long id : {cherry, banana}) EXPECT_EQ(field(id, "RTW"), "0") << "numbering counted no request";
    EXPECT_EQ(field(header, "Title"), "Never Saved") << "the header made stays, as after a save of nothing";
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));

    // A request made afterwards survives the start after that one.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 1 WHERE RecID = ?1"), {Value(apple)}));
    nextStart(lock);
    EXPECT_EQ(field(apple, "Sel"), "1");
}

TEST_F(PlaylistEditTest, ASavedEditLeavesTheRequestsMadeAfterItToTheNextStart) {
    editWithNumbers();
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(page().BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));
    press(page().RB(slotOf("Apple Pie")));
    ASSERT_EQ(field(apple, "Sel"), "1");
    resetAllForms();

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(apple, "Sel"), "1");
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Playlist WHERE \"Song RecID\" IN (?1, ?2)"), {cherry, banana})
            .value_or(Value(-1))
            .toInt(),
        2);
}

TEST_F(PlaylistEditTest, AMarkFoundWhileAnotherCopyHasTheDatabaseOpenIsLeftToThatCopy) {
    editWithNumbers();
    // The copy editing holds the database's lock shared, as every copy does.
    DatabaseLock editing;
    editing.setDatabase(state().DB_Path);
    ASSERT_TRUE(editing.lockShared());

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(cherry, "Sel"), "1");
    EXPECT_EQ(field(banana, "Sel"), "2");
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(true));
    EXPECT_FALSE(lock.exclusive()) << "the lock is shared again";

    // That copy saves: the mark goes with the save.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(page().BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));
}

TEST_F(PlaylistEditTest, AKilledEditIsUndoneWhileAnotherCopyHasTheDatabaseOpenAndLaterRequestsStay) {
    editWithNumbers();  // Cherry 1, banana 2
    // A copy from a second install folder holds the database open throughout.
    testing::AnotherCopy other(MapPath(state().DB_Path));
    ASSERT_TRUE(other.running());
    programGone();
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    // Listeners' requests through the other copy, after the kill.
    ASSERT_TRUE(other.db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = Sel + 1 WHERE RecID IN (?1, ?2)"),
                                       {Value(cherry), Value(apple)}));

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(banana, "Sel"), "0") << "the edit's number";
    EXPECT_EQ(field(cherry, "Sel"), "1") << "the request made on top of the edit's number";
    EXPECT_EQ(field(apple, "Sel"), "1");
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));

    // A later start alone takes nothing more.
    other.end();
    nextStart(lock);
    EXPECT_EQ(field(cherry, "Sel"), "1");
    EXPECT_EQ(field(apple, "Sel"), "1");
}

TEST_F(PlaylistEditTest, AnotherCopysLiveEditSurvivesThisCopysNightlyPassStartAndSave) {
    OtherCopysEdit other(home.filePath("dj1.mdb"));
    ASSERT_TRUE(other.owner.begin(other.db)) << other.db.lastError().toStdString();
    EXPECT_EQ(field(zebra, "Sel"), "0") << "entering playlist mode clears the open requests";

    // This copy's first tick of an afternoon runs the nightly pass.
    Snv1State& st = state();
    st.Run_Mode = 0;
    st.First_Run = 1;
    clock.set(DateSerial(2024, 6, 5) + TimeSerial(14, 0, 0));
    page().TimerMar_Timer();
    ASSERT_EQ(st.Daily_Job, charts::kDailyDone);
    EXPECT_EQ(marks(), 1) << "the other copy's mark stays";

    ASSERT_TRUE(other.number(banana, 1));
    ASSERT_TRUE(other.number(cherry, 2));
    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(banana, "Sel"), "1");
    EXPECT_EQ(field(cherry, "Sel"), "2");

    // This copy edits a playlist of its own and saves it.
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbYes, QStringLiteral("YES = NEW Playlist"))
            .answerInputBox(QStringLiteral("Mine"), QStringLiteral("Enter New Playlist name"))
            .answerMsgBox(vbOK, QStringLiteral("Now, Press The Request Button"))
            .answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(page().BtnSrt(10));
        EXPECT_EQ(field(banana, "Sel"), "1") << "entering leaves a live edit's numbers";
        press(page().RB(slotOf("Apple Pie")));
        ASSERT_EQ(field(apple, "Sel"), "1");
        press(page().BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT group_concat(\"Song RecID\") FROM Playlist WHERE \"Playlist RecID\" = ?1"),
                  {Value(st.Pl_Id)})
            .value_or(Value())
            .toText(),
        QString::number(apple))
        << "this copy's playlist holds only its own song";
    EXPECT_EQ(field(apple, "Sel"), "0");
    EXPECT_EQ(field(banana, "Sel"), "1");
    EXPECT_EQ(field(cherry, "Sel"), "2");
    EXPECT_EQ(marks(), 1);
    EXPECT_EQ(other.owner.songs(other.db), (std::optional<std::set<long long>>{{banana, cherry}}));
}

// Replaces a file by a copy of itself, as a sync or restore tool does: the
// same bytes under the same name, a new file.
bool replaceByACopy(const QString& path) {
    const QString copy = path + QStringLiteral(".copy");
    QFile::remove(copy);
    return QFile::copy(path, copy) &&
           ::rename(QFile::encodeName(copy).constData(), QFile::encodeName(path).constData()) == 0;
}

// Whether a mark's owner is gone: its slot lock answers for a copy on any
// computer. A mark of this computer names its process (number, program,
// start): while that very process runs the edit is its own, whatever the
// lock file says; a number that has been handed to another process since
// (another program, a later start of the same program, a start of an
// earlier boot, this very process) is an owner gone. A mark of an earlier
// version (number only) is asked by its number on this computer only.
TEST_F(PlaylistEditTest, AMarkIsUndoneOnlyWhenItsOwnerIsKnownToBeGone) {
    QProcess ended;
    ended.start(QStringLiteral("true"), {});
    ASSERT_TRUE(ended.waitForStarted(30000));
    const long long endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(30000));
    // Another process of this computer that runs throughout.
    QProcess running;
    endWithProgram(running);
    running.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(running.waitForStarted(30000));
    const long long runningPid = running.processId();
    const ProcessIdentity its = processIdentity(runningPid);
    ASSERT_FALSE(its.program.isEmpty());
    ASSERT_FALSE(its.started.isEmpty());
    const QString boot = its.started.section(QLatin1Char(' '), 0, 0);
    const ProcessIdentity none;
    const ProcessIdentity anotherProgram{QStringLiteral("/opt/elsewhere/bin/snv1"), QString()};
    const ProcessIdentity laterStart{its.program, boot + QStringLiteral(" 1")};
    const ProcessIdentity earlierBoot{its.program, QStringLiteral("an-earlier-boot ") + its.started.section(' ', 1)};
    const QString here = QSysInfo::machineHostName();
    const QString elsewhere = QStringLiteral("not-") + here;
    const long long self = QCoreApplication::applicationPid();
    const ProcessIdentity me = processIdentity(self);
    // A slot "free" was held on this lock file by a copy that has ended; one
    // "replaced" is held on a lock file someone has since replaced by a copy.
    enum Slot { NoSlot, SlotHeld, SlotFree, SlotReplaced };
    const struct {
        const char* name;
        Slot slot;
        QString host;
        long long pid;
        ProcessIdentity owner;
        bool undone;
    } cases[] = {
        {"slot held, another computer", SlotHeld, elsewhere, endedPid, none, false},
        {"slot free, another computer", SlotFree, elsewhere, self, none, true},
        {"no slot, this computer, process ended", NoSlot, here, endedPid, none, true},
        {"no slot, this computer, process runs", NoSlot, here, runningPid, none, false},
        {"no slot, another computer", NoSlot, elsewhere, endedPid, none, false},
        {"this computer, its process runs, slot lock file replaced by a copy", SlotReplaced, here, runningPid, its,
         false},
        {"this computer, its process runs, no slot", NoSlot, here, runningPid, its, false},
        {"this computer, its process ended, slot lock file replaced by a copy", SlotReplaced, here, endedPid, its,
         true},
        {"this computer, the number is another program's now", NoSlot, here, runningPid, anotherProgram, true},
        {"this computer, the number is a later process's now", NoSlot, here, runningPid, laterStart, true},
        {"this computer, a process of an earlier boot", NoSlot, here, runningPid, earlierBoot, true},
        {"this computer, the number is this process's now", NoSlot, here, self, me, true},
    };
    ASSERT_TRUE(requests::EnsurePlaylistEditTables(db));
    const QString slotFile = DatabaseSlotLock::slotFileOf(MapPath(state().DB_Path));
    long long id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 3 WHERE RecID = ?1"), {apple}));
        ASSERT_TRUE(
            db.executeNative(QStringLiteral("INSERT INTO PlaylistEdits (ID, Host, Pid, Locked, Program, Started) "
                                            "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                             {Value(id), Value(c.host), Value(c.pid), Value(c.slot == NoSlot ? 0 : 1),
                              c.owner.program.isEmpty() ? Value() : Value(c.owner.program),
                              c.owner.started.isEmpty() ? Value() : Value(c.owner.started)}))
            << db.lastError().toStdString();
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("INSERT INTO PlaylistEditSongs (EditID, SongRecID, PlayOrder) VALUES (?1, ?2, 3)"),
            {Value(id), Value(apple)}));
        DatabaseSlotLock slot;
        if (c.slot != NoSlot) {
            ASSERT_TRUE(slot.hold(MapPath(state().DB_Path), id)) << slot.lastError().toStdString();
            if (c.slot == SlotFree) slot.release();
            if (c.slot == SlotReplaced) {
                ASSERT_TRUE(replaceByACopy(slotFile));
            }
        }

        DatabaseLock lock;
        nextStart(lock);
        EXPECT_EQ(field(apple, "Sel"), c.undone ? "0" : "3");
        EXPECT_EQ(marks(), c.undone ? 0 : 1);
        ASSERT_TRUE(db.executeNative(QStringLiteral("DELETE FROM PlaylistEdits")));
        ASSERT_TRUE(db.executeNative(QStringLiteral("DELETE FROM PlaylistEditSongs")));
    }
}

// A sync or restore tool writes a copy of the slot lock file over it while
// this copy edits: its lock stays on the old file until its minute's
// check, and the copy's bytes say the slot was held and let go. Another
// copy's start meanwhile leaves the edit alone, and the save goes through.
TEST_F(PlaylistEditTest, AnEditWhoseSlotLockFileWasReplacedByACopyOfItselfIsKeptAndSaved) {
    editWithNumbers();  // Cherry 1, banana 2
    ASSERT_TRUE(replaceByACopy(DatabaseSlotLock::slotFileOf(home.filePath("dj1.mdb"))));

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(cherry, "Sel"), "1");
    EXPECT_EQ(field(banana, "Sel"), "2");
    EXPECT_EQ(marks(), 1);
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(page().BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(\"Song RecID\" || ':' || \"Play Order\") FROM (SELECT * "
                                       "FROM Playlist WHERE \"Playlist RecID\" = ?1 ORDER BY \"Play Order\")"),
                        {Value(state().Pl_Id)})
                  .value_or(Value())
                  .toText(),
              QStringLiteral("%1:1,%2:2").arg(cherry).arg(banana));
    EXPECT_EQ(openRequests(), 0);
}

// A slot lock file replaced by something this copy cannot lock (here a
// folder; a file it may not write does the same): the edit says once that
// it is not protected, its slot is tried again at each minute's check, and
// it says when the slot is held again.
TEST_F(PlaylistEditTest, ASlotThatCannotBeHeldAgainIsTriedEachMinuteAndSaidOnce) {
    editWithNumbers();
    const QString dbFile = home.filePath("dj1.mdb");
    const QString slotFile = DatabaseSlotLock::slotFileOf(dbFile);
    testing::LogCapture log;
    ASSERT_TRUE(QFile::remove(slotFile));
    ASSERT_TRUE(QDir().mkdir(slotFile));
    for (int minute = 0; minute < 3; ++minute) KeepDatabaseLocks();
    EXPECT_EQ(log.containing(QStringLiteral("the edit is not protected")).size(), 1)
        << log.lines().join('\n').toStdString();

    ASSERT_TRUE(QDir().rmdir(slotFile));
    KeepDatabaseLocks();
    EXPECT_EQ(DatabaseSlotLock::holderOf(dbFile, requests::ownPlaylistEdit().id()), DatabaseSlotLock::Holder::Someone);
    EXPECT_EQ(log.containing(QStringLiteral("the edit is protected again")).size(), 1)
        << log.lines().join('\n').toStdString();
    KeepDatabaseLocks();
    EXPECT_EQ(log.containing(QStringLiteral("protected")).size(), 2) << "nothing more to say";
}

// A share that keeps locks per computer (or a slot lock file removed while
// nobody could tell) lets another copy take this copy's live edit for one
// whose copy has ended and undo it. The save then finds its mark gone: it
// writes nothing, says so, and the playlist keeps the songs it had.
TEST_F(PlaylistEditTest, ASaveWhoseEditAnotherCopyUndidWritesNothingAndSaysSo) {
    editWithNumbers();  // Cherry 1, banana 2
    const long long header = state().Pl_Id;
    // The playlist as saved before this edit.
    for (const auto& [song, order] : {std::pair{apple, 1}, std::pair{zebra, 2}})
        ASSERT_TRUE(db.executeNative(QStringLiteral("INSERT INTO Playlist (\"Song RecID\", \"Playlist RecID\", "
                                                    "\"Play Order\") VALUES (?1, ?2, ?3)"),
                                     {Value(song), Value(header), Value(order)}));
    // Another copy's start, which saw no owner: the numbers and the mark go.
    {
        Database other = Database::open(home.filePath("dj1.mdb"), nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(other.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = 0")));
        ASSERT_TRUE(other.executeNative(QStringLiteral("DELETE FROM PlaylistEditSongs")));
        ASSERT_TRUE(other.executeNative(QStringLiteral("DELETE FROM PlaylistEdits")));
    }
    // The operator goes on numbering, then saves.
    press(page().RB(slotOf("Apple Pie")));
    ASSERT_EQ(field(apple, "Sel"), "3");
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Sorry! Your List Was NOT Saved. Another copy of the program"));
        press(page().BtnSrt(11));
        boxes.verifyDone();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown()[0].text.endsWith(QStringLiteral("Playlist: Never Saved")));
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT group_concat(\"Song RecID\" || ':' || \"Play Order\") FROM "
                                 "(SELECT * FROM Playlist WHERE \"Playlist RecID\" = ?1 ORDER BY \"Play Order\")"),
                  {Value(header)})
            .value_or(Value())
            .toText(),
        QStringLiteral("%1:1,%2:2").arg(apple).arg(zebra))
        << "the playlist keeps its rows";
    EXPECT_EQ(state().Pl_Mode, kPlOff) << "the editor closed: nothing of its edit is left to save";
    EXPECT_EQ(openRequests(), 0) << "the number set after the undo went too";
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));
}

// The slot lock file removed while a copy on another computer edits: a
// start meanwhile cannot tell that copy is gone and leaves its edit; the
// copy's minute check takes the slot again on the new file, and its save
// goes through.
TEST_F(PlaylistEditTest, AnEditWhoseSlotLockFileWasRemovedIsLeftToItsCopy) {
    editWithNumbers();  // Cherry 1, banana 2
    // Known by its lock only, as a copy on another computer is.
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE PlaylistEdits SET Host = 'another-computer'")));
    ASSERT_TRUE(QFile::remove(DatabaseSlotLock::slotFileOf(home.filePath("dj1.mdb"))));

    DatabaseLock lock;
    nextStart(lock);
    EXPECT_EQ(field(cherry, "Sel"), "1");
    EXPECT_EQ(field(banana, "Sel"), "2");
    EXPECT_EQ(marks(), 1);

    KeepDatabaseLocks();  // the minute's check
    EXPECT_EQ(DatabaseSlotLock::holderOf(home.filePath("dj1.mdb"), requests::ownPlaylistEdit().id()),
              DatabaseSlotLock::Holder::Someone);
    nextStart(lock);
    EXPECT_EQ(marks(), 1);
    {
        ScriptedDialogs boxes;
        boxes.answerMsgBox(vbOK, QStringLiteral("Thankyou! Your List Is Saved!"));
        press(page().BtnSrt(11));
        boxes.verifyDone();
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM Playlist WHERE \"Playlist RecID\" = ?1"), {Value(state().Pl_Id)})
            .value_or(Value(-1))
            .toInt(),
        2);
}

// Runs `action` once, at the first "BEGIN IMMEDIATE" any connection opened
// meanwhile starts, before that statement runs: another copy's step slipped
// in between what this copy read and what it writes.
class AtFirstWrite {
public:
    explicit AtFirstWrite(std::function<void()> action) {
        current() = this;
        action_ = std::move(action);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&opened));
    }
    ~AtFirstWrite() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&opened));
        current() = nullptr;
    }
    bool ran() const { return ran_; }

private:
    static AtFirstWrite*& current() {
        static AtFirstWrite* c = nullptr;
        return c;
    }
    static int opened(sqlite3* db, char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
        return SQLITE_OK;
    }
    static int traced(unsigned, void*, void*, void* text) {
        AtFirstWrite* c = current();
        if (!c || c->ran_ || !QByteArray(static_cast<const char*>(text)).startsWith("BEGIN IMMEDIATE")) return 0;
        c->ran_ = true;
        c->action_();
        return 0;
    }
    std::function<void()> action_;
    bool ran_ = false;
};

// Two copies starting together both find a killed edit: only the one that
// takes its mark undoes it and says so.
TEST_F(PlaylistEditTest, OfTwoCopiesStartingTogetherOnlyTheOneThatUndoesAKilledEditSaysSo) {
    editWithNumbers();  // Cherry 1, banana 2
    programGone();
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    ASSERT_TRUE(db.executeNative(QStringLiteral("UPDATE Recordings1 SET Sel = Sel + 1 WHERE RecID = ?1"), {cherry}));

    testing::LogCapture log;
    DatabaseLock mine, theirs;
    mine.setDatabase(state().DB_Path);
    theirs.setDatabase(state().DB_Path);
    ASSERT_TRUE(mine.lockShared());
    ASSERT_TRUE(theirs.lockShared());
    {
        AtFirstWrite otherCopy([&] { requests::UndoUnsavedPlaylistEditAtStart(state().DB_Path, theirs); });
        requests::UndoUnsavedPlaylistEditAtStart(state().DB_Path, mine);
        ASSERT_TRUE(otherCopy.ran());
    }
    EXPECT_EQ(log.containing(QStringLiteral("was left unsaved and is undone")).size(), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(field(cherry, "Sel"), "1") << "the later request stays";
    EXPECT_EQ(field(banana, "Sel"), "0");
    EXPECT_EQ(requests::PlaylistEditMarked(db), std::optional<bool>(false));
}

}  // namespace
}  // namespace snv
