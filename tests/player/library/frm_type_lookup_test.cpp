// The category window on a fresh install's music database, offscreen.
#include "player/library/frm_type_lookup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <functional>

#include "platform/database.h"
#include "platform/datanavigator.h"
#include "platform/dialogs.h"
#include "platform/event.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/state.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/startup_fixture.h"
#include "tests/support/typing.h"

namespace snv {
namespace {

const char* const kAddMessage = "Enter a new Category in the Type box";

class FrmTypeLookupTest : public testing::StartupTest {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        QString error;
        ASSERT_TRUE(CreateMusicDatabase(home.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(home.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    }

    void addCategory(const char* name, long long key = 0) {
        if (key)
            ASSERT_TRUE(db.executeNative(QStringLiteral("INSERT INTO \"Type Lookup\" (TypeID, Type) VALUES (?1, ?2)"),
                                         {Value(key), Value(name)}));
        else
            ASSERT_TRUE(
                db.executeNative(QStringLiteral("INSERT INTO \"Type Lookup\" (Type) VALUES (?1)"), {Value(name)}));
    }
    void addWeightsRow(const char* name, const char* count = "99") {
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("INSERT INTO \"Category Weights\" (Type, ValidFiles, ExcludeFiles) VALUES (?1, '15', ?2)"),
            {Value(name), Value(count)}));
    }
    // The weights rows of a category, compared exactly: "weight/count" each.
    QStringList weightsOf(const QString& name) {
        Recordset rs;
        QStringList out;
        if (!rs.open(db, QStringLiteral("DSearch"))) return {"<fails>"};
        for (; !rs.Eof(); rs.MoveNext())
            if (rs.value(1).toText() == name) out << rs.value(2).toText() + u'/' + rs.value(3).toText();
        return out;
    }
    QStringList categories() {
        Recordset rs;
        QStringList out;
        if (!rs.open(db, QStringLiteral("select * from [Type Lookup] Order by [Type]"))) return {"<fails>"};
        for (; !rs.Eof(); rs.MoveNext()) out << rs.value(1).toText();
        return out;
    }
    long long weightsRowCount() {
        return db.scalar(QStringLiteral("SELECT count(*) FROM \"Category Weights\""))->toInt();
    }

    // Browses to a category as the operator does with the arrows.
    static bool browseTo(frmTypeLookup& w, const QString& name) {
        Recordset& rs = w.datPrimaryRS.Recordset();
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
            if (w.txtFields(0).Text() == name) return true;
        return false;
    }
    // Starts a new category and types its name.
    static void typeNew(frmTypeLookup& w, const QString& name, ScriptedDialogs& boxes) {
        boxes.answerMsgBox(vbOK, kAddMessage);
        w.cmdAdd_Click();
        w.txtFields(0).setText(name);
    }

    // The window on the screen with its weights, on the category `name`,
    // the operator in its weight box.
    static frmTypeLookup& shownAt(const QString& name) {
        frmTypeLookup& w = frmTypeLookup::instance();
        w.Show();
        w.Frame1.setVisible(true);
        EXPECT_TRUE(browseTo(w, name));
        QApplication::setActiveWindow(w.widget());
        w.Combo9.SetFocus();
        return w;
    }
    // Types over what the weight box holds, key by key.
    static void typeWeight(frmTypeLookup& w, const QString& text) {
        static_cast<QComboBox*>(w.Combo9.widget())->lineEdit()->clear();
        testing::typeKeys(w.Combo9, text);
    }
    static void pressEscape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    void setWeights(const char* name, const char* weight, const char* count) {
        ASSERT_TRUE(db.executeNative(
            QStringLiteral("UPDATE \"Category Weights\" SET ValidFiles = ?2, ExcludeFiles = ?3 WHERE Type = ?1"),
            {Value(name), Value(weight), Value(count)}));
    }

    // A song of the category played: the count as the selection engine writes it.
    void setCount(const char* name, const char* count) {
        ASSERT_TRUE(
            db.executeNative(QStringLiteral("UPDATE \"Category Weights\" SET ExcludeFiles = ?2 WHERE Type = ?1"),
                             {Value(name), Value(count)}));
    }

    Database db;
};

const char* const kNotAWeight = "ValidFiles: '%1' is not a programming weight (a whole number from 1 to 20)";

TEST_F(FrmTypeLookupTest, ShowsItsControlsAndTheWeightsOfTheCurrentCategory) {
    ASSERT_TRUE(
        db.executeNative("UPDATE \"Category Weights\" SET ValidFiles = '9', ExcludeFiles = '0' WHERE Type = 'Always'"));
    ASSERT_TRUE(
        db.executeNative("UPDATE \"Category Weights\" SET ValidFiles = '7', ExcludeFiles = ' 3' WHERE Type = 'Rock'"));
    ScriptedDialogs boxes;
    frmTypeLookup& w = frmTypeLookup::instance();
    EXPECT_EQ(w.Caption(), "Type / Genre Lookup");
    EXPECT_EQ(w.datPrimaryRS.RecordSource(), "select * from [Type Lookup] Order by [Type]");
    EXPECT_EQ(w.Data1.RecordSource(), "DSearch");
    EXPECT_EQ(w.Data2.RecordSource(), "DSearch");
    for (DataControl* d : {&w.datPrimaryRS, &w.Data1, &w.Data2}) EXPECT_EQ(d->DatabaseName(), state().DB_Path);
    EXPECT_EQ(w.cmdAdd.Caption(), "&Add");
    EXPECT_EQ(w.cmdDelete.Caption(), "&Delete");
    EXPECT_EQ(w.cmdClose.Caption(), "&Close");
    EXPECT_EQ(w.lblFields(0).Caption(), "Type:");
    EXPECT_EQ(w.Label2.Caption(), "Currently Active");
    EXPECT_EQ(w.Label4.Caption(), "Currently Disabled");
    EXPECT_TRUE(w.Label1.Caption().endsWith("Duplicates will not be accepted."));
    EXPECT_TRUE(w.Label6.Caption().startsWith("This is a MASTER record and cannot be deleted."));
    EXPECT_EQ(w.Frame1.Caption(), "Programming Weight Monitor");
    EXPECT_EQ(w.Frame1.ToolTipText(), "Advanced Scheduling Use Only");
    EXPECT_EQ(w.lblWeight.Caption(), "Programming Weight");
    EXPECT_EQ(w.lblCount.Caption(), "Current Count, Set to 99 to disable");
    EXPECT_EQ(w.Combo9.ToolTipText(), "Enter a number from 1 to 20 for this category. 20 = Highest plays");
    ASSERT_EQ(w.Combo9.ListCount(), 20);
    EXPECT_EQ(w.Combo9.List(0), "1");
    EXPECT_EQ(w.Combo9.List(19), "20");
    ASSERT_EQ(w.Combo1.ListCount(), 21);
    EXPECT_EQ(w.Combo1.List(0), "0");
    EXPECT_EQ(w.Combo1.List(19), "19");
    EXPECT_EQ(w.Combo1.List(20), "99");

    // The first category in name order, with its weights row, not the placeholder's.
    EXPECT_EQ(w.txtFields(0).Text(), "Always");
    EXPECT_EQ(w.Combo9.Text(), "9");
    EXPECT_EQ(w.Combo1.Text(), "0");
    ASSERT_TRUE(browseTo(w, "Rock"));
    EXPECT_EQ(w.Combo9.Text(), "7");
    EXPECT_EQ(w.Combo1.Text(), " 3");
    // A weight picked here is stored when the operator moves on.
    w.Combo9.setText("20");
    w.datPrimaryRS.Recordset().MoveFirst();
    EXPECT_EQ(weightsOf("Rock"), QStringList{"20/ 3"});
    EXPECT_TRUE(boxes.shown().empty());
}

// A weight is a number of plays in a cycle, from 1 to 20: what is not (no
// number, a fraction, none, a number the cycle cannot use) is refused in a
// box when the operator leaves the box, and the stored weight shows again.
TEST_F(FrmTypeLookupTest, AWeightThatIsNotAWholeNumberFromOneToTwentyIsRefusedWhenTheBoxIsLeft) {
    setWeights("Rock", "9", " 3");
    const struct {
        const char* typed;
        const char* stored;  // null: refused
    } cases[] = {{"abc", nullptr}, {"1.5", nullptr},           {"-3", nullptr}, {"", nullptr}, {"0", nullptr},
                 {"21", nullptr},  {"1000000000000", nullptr}, {" 7 ", "7"},    {"20", "20"},  {"1", "1"}};
    ScriptedDialogs boxes;
    frmTypeLookup& w = shownAt("Rock");
    QString weight = "9";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        w.Combo9.SetFocus();
        typeWeight(w, c.typed);
        if (!c.stored) boxes.answerMsgBox(vbOK, "Not Saved");
        w.Combo1.SetFocus();
        boxes.verifyDone();
        if (c.stored) {
            weight = c.stored;
        } else {
            ASSERT_FALSE(boxes.shown().empty());
            EXPECT_EQ(boxes.shown().back().text,
                      QString(kNotAWeight).arg(c.typed) + "\r\n\r\nNothing of this record was saved.");
            EXPECT_EQ(w.Combo9.Text(), weight);
        }
        EXPECT_EQ(weightsOf("Rock"), QStringList{weight + "/ 3"});
        EXPECT_EQ(w.txtFields(0).Text(), "Rock");
    }
    EXPECT_EQ(boxes.shown().size(), 7u);
}

// A weight refused on the way to another category or out of the window is
// said once; the window then goes on as without the edit.
TEST_F(FrmTypeLookupTest, AWeightRefusedAsTheCategoryChangesOrTheWindowClosesIsSaidOnce) {
    setWeights("Rock", "9", " 3");
    const struct {
        const char* way;
        std::function<void(frmTypeLookup&)> run;
    } ways[] = {
        {"the next category", [](frmTypeLookup& w) { w.datPrimaryRS.navigator()->next(); }},
        {"Close", [](frmTypeLookup& w) { w.cmdClose_Click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ScriptedDialogs boxes;
        frmTypeLookup& w = shownAt("Rock");
        typeWeight(w, "abc");
        boxes.answerMsgBox(vbOK, QString(kNotAWeight).arg("abc"));
        runEvent([&] { way.run(w); });
        boxes.verifyDone();
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(weightsOf("Rock"), QStringList{"9/ 3"});
        if (frmTypeLookup::isLoaded()) {
            EXPECT_EQ(w.txtFields(0).Text(), "Xmas");
            EXPECT_EQ(w.Combo9.Text(), "15");
        }
    }
    EXPECT_FALSE(frmTypeLookup::isLoaded());
}

// The counts shown are read again at a set load; while the operator has a
// weight typed and not stored, that waits, and runs as soon as the edit ends,
// however it ends.
TEST_F(FrmTypeLookupTest, CountsHeldForAWeightBeingTypedFollowOnceTheEditEnds) {
    ScriptedDialogs boxes;
    frmTypeLookup& w = shownAt("Rock");
    // Rock at weight 12 and count 0, the operator in the weight box.
    const auto fresh = [&] {
        w.Data1.UpdateControls();
        setWeights("Rock", "12", "0");
        w.refreshWeights();
        QCoreApplication::processEvents();
        ASSERT_EQ(w.Combo9.Text(), "12");
        w.Combo9.SetFocus();
    };
    const struct {
        const char* way;
        std::function<void()> end;
        const char* weight;
    } ways[] = {
        {"stored as the box is left",
         [&] {
             testing::typeKeys(w.Combo9, "3");
             w.Combo1.SetFocus();
         },
         "13"},
        {"refused as the box is left",
         [&] {
             typeWeight(w, "1x");
             boxes.answerMsgBox(vbOK, "Not Saved");
             w.Combo1.SetFocus();
         },
         "12"},
        {"undone with Escape", [&] { pressEscape(); }, "12"},
        {"typed back", [&] { typeWeight(w, "12"); }, "12"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        fresh();
        typeWeight(w, "1");
        // A song of the category played; the next set load reads the counts.
        setCount("Rock", " 1");
        w.refreshWeights();
        QCoreApplication::processEvents();
        EXPECT_TRUE(w.Data1.refreshHeld());
        EXPECT_EQ(w.Combo1.Text(), "0");
        EXPECT_EQ(w.Combo9.Text(), "1");

        way.end();
        QCoreApplication::processEvents();
        boxes.verifyDone();
        EXPECT_FALSE(w.Data1.refreshHeld());
        EXPECT_EQ(w.Combo1.Text(), " 1");
        EXPECT_EQ(w.Combo9.Text(), way.weight);
        EXPECT_EQ(w.txtFields(0).Text(), "Rock");
        EXPECT_EQ(weightsOf("Rock"), QStringList{QString(way.weight) + "/ 1"});
    }

    // A weight typed and left before the set load is stored then: the counts
    // follow at the set load itself.
    fresh();
    typeWeight(w, "8");
    w.Combo1.SetFocus();
    setCount("Rock", " 1");
    w.refreshWeights();
    EXPECT_FALSE(w.Data1.refreshHeld());
    EXPECT_EQ(w.Combo1.Text(), " 1");
    EXPECT_EQ(weightsOf("Rock"), QStringList{"8/ 1"});
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(FrmTypeLookupTest, KeysBelowTwentyAreBuiltInAndANewRowIsNot) {
    addCategory("Oldies", 19);
    addCategory("Jazz", 20);
    ScriptedDialogs boxes;
    frmTypeLookup& w = frmTypeLookup::instance();
    auto builtIn = [&] {
        const bool hidden = !w.cmdDelete.Visible(), note = w.Label6.Visible(), locked = !w.txtFields(0).Enabled();
        EXPECT_EQ(hidden, note);
        EXPECT_EQ(hidden, locked);
        return hidden && note && locked;
    };
    ASSERT_TRUE(browseTo(w, "Jazz"));
    EXPECT_FALSE(builtIn());
    ASSERT_TRUE(browseTo(w, "Oldies"));
    EXPECT_TRUE(builtIn());

    typeNew(w, QString(), boxes);
    EXPECT_FALSE(builtIn());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, kAddMessage);
    EXPECT_EQ(boxes.shown()[0].title, programTitle());
    EXPECT_EQ(boxes.shown()[0].style, vbOKOnly);
    // Nothing typed: nothing stored, and the new row got no weights row.
    w.datPrimaryRS.Recordset().MoveFirst();
    EXPECT_TRUE(builtIn());
    EXPECT_EQ(categories().size(), builtInCategories().size() + 2);
    EXPECT_EQ(weightsRowCount(), builtInCategories().size() + 3);
    boxes.verifyDone();
}

TEST_F(FrmTypeLookupTest, DeletingTheLastCategoryLeavesTheFirstAndItsWeightsRowServesItAgain) {
    addCategory("Zydeco");
    addCategory("Metal");
    ScriptedDialogs boxes;
    frmTypeLookup& w = frmTypeLookup::instance();
    ASSERT_TRUE(browseTo(w, "Zydeco"));
    ASSERT_EQ(weightsOf("Zydeco"), QStringList{"15/99"});
    w.Combo1.setText("5");

    w.cmdDelete_Click();
    EXPECT_EQ(w.txtFields(0).Text(), "Always");
    EXPECT_FALSE(categories().contains("Zydeco"));
    EXPECT_EQ(weightsOf("Zydeco"), QStringList{"15/5"});  // the count picked before the delete was stored

    // Added again under the same name: the old weights row is found by name.
    typeNew(w, "Zydeco", boxes);
    w.datPrimaryRS.Recordset().MoveFirst();
    ASSERT_TRUE(browseTo(w, "Zydeco"));
    EXPECT_EQ(w.Combo1.Text(), "5");
    EXPECT_EQ(weightsOf("Zydeco"), QStringList{"15/5"});
    EXPECT_GE(db.scalar("SELECT TypeID FROM \"Type Lookup\" WHERE Type = 'Zydeco'")->toInt(), 20);

    // A category in the middle: the next one becomes current.
    ASSERT_TRUE(browseTo(w, "Metal"));
    w.cmdDelete_Click();
    EXPECT_EQ(w.txtFields(0).Text(), "Pop");
    boxes.verifyDone();
}

TEST_F(FrmTypeLookupTest, NamesAreComparedExactlyAndRefusedOrBlankNamesStoreNothing) {
    addCategory("Jazz");
    ScriptedDialogs boxes;  // no box but the Add message
    frmTypeLookup& w = frmTypeLookup::instance();
    Recordset& rs = w.datPrimaryRS.Recordset();

    typeNew(w, "rock", boxes);
    rs.MoveFirst();
    typeNew(w, "Rock", boxes);  // there already
    rs.MoveFirst();
    typeNew(w, "   ", boxes);
    rs.MoveFirst();
    typeNew(w, "Temp", boxes);
    w.cmdDelete_Click();  // not stored yet: dropped, nothing deleted
    EXPECT_EQ(w.txtFields(0).Text(), "Always");

    // A category renamed to a name already there keeps its name.
    ASSERT_TRUE(browseTo(w, "Jazz"));
    w.txtFields(0).setText("Pop");
    rs.MoveFirst();
    EXPECT_EQ(categories().count("Rock"), 1);
    EXPECT_EQ(categories().count("rock"), 1);
    EXPECT_EQ(categories().count("Pop"), 1);
    EXPECT_TRUE(categories().contains("Jazz"));
    EXPECT_FALSE(categories().contains("Temp"));
    EXPECT_EQ(categories().size(), builtInCategories().size() + 2);

    // The window goes on working; "rock" gets a weights row of its own.
    ASSERT_TRUE(browseTo(w, "rock"));
    EXPECT_EQ(weightsOf("rock"), QStringList{"15/99"});
    EXPECT_EQ(weightsOf("Rock"), QStringList{"15/99"});
    EXPECT_TRUE(w.Unload());
    EXPECT_EQ(boxes.shown().size(), 4u);
    boxes.verifyDone();
}

TEST_F(FrmTypeLookupTest, ClosingGivesEveryCategoryWithoutAWeightsRowOne) {
    // As many weights rows (the placeholder with them) as categories: the
    // placeholder is not counted, so the pass runs.
    addCategory("Jazz");
    ScriptedDialogs boxes;
    frmTypeLookup& w = frmTypeLookup::instance();
    EXPECT_EQ(weightsOf("Jazz"), QStringList{"15/99"});

    typeNew(w, "Blues", boxes);
    w.cmdClose_Click();
    EXPECT_FALSE(frmTypeLookup::isLoaded());
    for (const QString& c : categories()) EXPECT_EQ(weightsOf(c), QStringList{"15/99"}) << c.toStdString();
    EXPECT_TRUE(categories().contains("Blues"));
    boxes.verifyDone();
}

TEST_F(FrmTypeLookupTest, WithAsManyWeightsRowsAsCategoriesACategoryGetsItsRowWhenItBecomesCurrent) {
    addCategory("Jazz");
    addWeightsRow("Polka");  // left behind by a deleted category
    ScriptedDialogs boxes;
    frmTypeLookup::instance();
    Forms::unload<frmTypeLookup>();
    Forms::flushUnloaded();
    EXPECT_TRUE(weightsOf("Jazz").isEmpty());

    frmTypeLookup& w = frmTypeLookup::instance();
    const long long jazz = db.scalar("SELECT TypeID FROM \"Type Lookup\" WHERE Type = 'Jazz'")->toInt();
    ASSERT_TRUE(w.datPrimaryRS.Recordset().setBookmark(jazz));
    EXPECT_EQ(weightsOf("Jazz"), QStringList{"15/99"});
    EXPECT_EQ(w.Combo9.Text(), "15");
    EXPECT_EQ(w.Combo1.Text(), "99");
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(FrmTypeLookupTest, ADatabaseThatCannotBeOpenedLeavesTheWindowEmpty) {
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\missing.mdb");
    ScriptedDialogs boxes;
    frmTypeLookup& w = frmTypeLookup::instance();
    EXPECT_TRUE(w.txtFields(0).Text().isEmpty());
    EXPECT_TRUE(w.cmdDelete.Visible());
    EXPECT_FALSE(w.Label6.Visible());
    EXPECT_TRUE(w.Unload());
    EXPECT_TRUE(boxes.shown().empty());
}

}  // namespace
}  // namespace snv
