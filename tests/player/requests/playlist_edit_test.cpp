// A playlist edit that never ends (the program ended in the middle of it)
// leaves nothing the next start would take for requests; one that was saved
// leaves the requests made after it alone. The page and the music database
// are real; "the next start" is the start-up's own step on the database.
#include <gtest/gtest.h>

#include "platform/db_lock.h"
#include "platform/paths.h"
#include "player/requests/playlist_edit.h"
#include "player/requests/request.h"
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
    long long apple = 0, banana = 0, cherry = 0, zebra = 0;
};

TEST_F(PlaylistEditTest, AnEditThatNeverEndedLeavesNoRequestAtTheNextStart) {
    editWithNumbers();
    const long long header = state().Pl_Id;
    // The program is gone: nothing of the page runs any more.
    resetAllForms();
    resetState();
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

}  // namespace
}  // namespace snv
