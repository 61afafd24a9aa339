#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

#include "platform/datacontrol.h"
#include "platform/recordsetmodel.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

class DataControlTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        add("One", "X", 1);
        add("Two", "Y", 0);
        add("Three", "X", 3);
        data.setDatabaseName(path);
        QObject::connect(&data, &DataControl::Reposition, [this] { ++repositions; });
    }
    int plays(const char* title) {
        return db.scalar("SELECT Plays FROM Songs WHERE Title = ?1", {Value(title)})->toInt();
    }

    DataControl data;
    int repositions = 0;
};

TEST_F(DataControlTest, RefreshOpensEveryKindOfSourceOnItsFirstRow) {
    ASSERT_TRUE(db.createQueryDef("Title Sort", "SELECT * FROM Songs ORDER BY [Title]"));
    const struct {
        const char* source;
        const char* firstTitle;
    } cases[] = {{"SONGS", "One"}, {"title sort", "One"}, {"select * from [Songs] where [Plays] = 0", "Two"}};
    for (const auto& c : cases) {
        data.setRecordSource(c.source);
        repositions = 0;
        ASSERT_TRUE(data.Refresh()) << c.source << ": " << data.lastError().toStdString();
        EXPECT_EQ(data.Recordset().AbsolutePosition(), 0) << c.source;
        EXPECT_EQ(data.Recordset().value("Title").toText().toStdString(), c.firstTitle);
        EXPECT_EQ(repositions, 1) << c.source;
    }
    data.setDatabaseName(dir.filePath("missing.mdb"));
    EXPECT_FALSE(data.Refresh());
    EXPECT_FALSE(data.lastError().isEmpty());
    EXPECT_FALSE(data.Recordset().isOpen());
}

TEST_F(DataControlTest, BoundControlsShowTheRowAndAreSavedWhenTheCursorMoves) {
    QWidget window;
    auto* title = new QLineEdit(&window);
    auto* fine = new QCheckBox(&window);
    auto* plays = new QComboBox(&window);
    plays->setEditable(true);
    LineEditBinding bTitle(title, "title");
    CheckBoxBinding bFine(fine, "Fine");
    ComboBoxBinding bPlays(plays, "Plays");
    data.bind(&bTitle);
    data.bind(&bFine);
    data.bind(&bPlays);
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(title->text(), "One");
    EXPECT_TRUE(fine->isChecked());
    EXPECT_EQ(plays->currentText(), "1");
    EXPECT_FALSE(bPlays.DataChanged());

    title->setText("Uno");
    emit title->textEdited("Uno");
    plays->setEditText("8");
    ASSERT_TRUE(data.Recordset().MoveNext());
    EXPECT_EQ(title->text(), "Two");
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 1")->toText(), "Uno");
    EXPECT_EQ(this->plays("Uno"), 8);

    // Unchanged controls write nothing; a value that does not fit is not stored.
    plays->setEditText("many");
    ASSERT_TRUE(data.Recordset().MoveNext());
    EXPECT_EQ(this->plays("Two"), 0);
    EXPECT_FALSE(data.lastError().isEmpty());
}

TEST_F(DataControlTest, ValidateMayKeepTheRowOrCancelTheMove) {
    QLineEdit title;
    LineEditBinding bTitle(&title, "Title");
    data.bind(&bTitle);
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());
    int lastAction = -1;
    bool cancel = true;
    QObject::connect(&data, &DataControl::Validate, [&](int* action, bool* save) {
        lastAction = *action;
        if (cancel) *action = 0;
        else *save = false;
    });
    title.setText("Changed");
    emit title.textEdited("Changed");
    EXPECT_FALSE(data.Recordset().MoveNext());
    EXPECT_EQ(lastAction, 3);  // MoveNext
    EXPECT_EQ(data.Recordset().AbsolutePosition(), 0);
    EXPECT_EQ(title.text(), "Changed");
    cancel = false;
    EXPECT_TRUE(data.Recordset().MoveLast());
    EXPECT_EQ(lastAction, 4);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs WHERE Title = 'Changed'")->toInt(), 0);
    EXPECT_EQ(title.text(), "Three");
}

TEST_F(DataControlTest, ClosingTheWindowSavesAndAddNewIsStoredOnTheNextMove) {
    QWidget window;
    auto* title = new QLineEdit(&window);
    LineEditBinding bTitle(title, "Title");
    data.bind(&bTitle);
    data.watchWindow(&window);
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());
    ASSERT_TRUE(data.Recordset().AddNew());
    EXPECT_EQ(title->text(), "");  // the default of the new row
    title->setText("Four");
    emit title->textEdited("Four");
    ASSERT_TRUE(data.Recordset().MoveFirst());
    EXPECT_EQ(plays("Four"), 0);
    EXPECT_EQ(data.Recordset().RecordCount(), 4);

    title->setText("First");
    emit title->textEdited("First");
    window.show();
    window.close();
    EXPECT_EQ(db.scalar("SELECT Title FROM Songs WHERE ID = 1")->toText(), "First");
}

TEST_F(DataControlTest, UpdateRecordWritesWithoutMovingAndUpdateControlsDropsChanges) {
    QLineEdit title;
    LineEditBinding bTitle(&title, "Title");
    data.bind(&bTitle);
    data.setRecordSource("Songs");
    ASSERT_TRUE(data.Refresh());
    ASSERT_TRUE(data.Recordset().Move(2));
    title.setText("Drei");
    emit title.textEdited("Drei");
    ASSERT_TRUE(data.UpdateRecord());
    EXPECT_EQ(data.Recordset().LastModified(), data.Recordset().bookmark());
    EXPECT_EQ(plays("Drei"), 3);
    title.setText("Dropped");
    emit title.textEdited("Dropped");
    data.UpdateControls();
    EXPECT_EQ(title.text(), "Drei");
    EXPECT_FALSE(bTitle.DataChanged());
}

TEST_F(DataControlTest, GridModelShowsTheRowsAndFollowsRefresh) {
    data.setRecordSource("SELECT [Title], [Plays], [Artist] FROM Songs ORDER BY [Plays] DESC");
    ASSERT_TRUE(data.Refresh());
    RecordsetModel model;
    model.follow(&data);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Plays");
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Three");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "0");
    EXPECT_EQ(data.Recordset().AbsolutePosition(), 0);  // reading the grid does not move the cursor

    ASSERT_TRUE(db.executeNative("INSERT INTO Songs (Title, Plays) VALUES ('Four', 9)"));
    ASSERT_TRUE(data.Refresh());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "Four");
    EXPECT_FALSE(model.data(model.index(0, 2)).isValid());  // no artist
}

}  // namespace snv
