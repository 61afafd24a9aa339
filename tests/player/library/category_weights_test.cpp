// The category rules over plain recordsets, without the window.
#include "player/library/category_weights.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/schema.h"

namespace snv {
namespace {

// The rows are changed through SQL on the database and then read through two recordsets, so a test
// calls open() again after such a change.
class CategoryWeightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        setClock(&vc);
        QString error;
        ASSERT_TRUE(CreateMusicDatabase(dir.filePath("dj1.mdb"), &error)) << error.toStdString();
        db = Database::open(dir.filePath("dj1.mdb"), &error, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen()) << error.toStdString();
    }
    // The clock is a member of the fixture and must not stay set once the fixture is gone.
    void TearDown() override { setClock(nullptr); }
    bool open() {
        return categories.open(db, QStringLiteral("select * from [Type Lookup] Order by [Type]")) &&
               weights.open(db, QStringLiteral("DSearch"));
    }
    // Counts the table itself, placeholder included, whatever the open recordset holds.
    long long weightsRows() { return db.scalar(QStringLiteral("SELECT count(*) FROM \"Category Weights\""))->toInt(); }

    QTemporaryDir dir;
    VirtualClock vc{45458.5};
    Database db;
    Recordset categories;
    Recordset weights;
};

// A new database has one weights row more than categories, the placeholder. With Jazz added to the
// categories the counts are equal, yet without the placeholder the weights are one short, so Jazz
// is filled in.
TEST_F(CategoryWeightsTest, TheCountTestLeavesThePlaceholderOut) {
    // Weights rows (placeholder included) as many as categories, then one more.
    ASSERT_TRUE(db.executeNative("INSERT INTO \"Type Lookup\" (Type) VALUES ('Jazz')"));
    ASSERT_TRUE(open());
    ASSERT_EQ(weights.RecordCount(), categories.RecordCount());
    EXPECT_TRUE(syncWeights(categories, weights));
    EXPECT_EQ(db.scalar("SELECT ExcludeFiles FROM \"Category Weights\" WHERE Type = 'Jazz'")->toText(), "99");

    ASSERT_TRUE(db.executeNative("INSERT INTO \"Type Lookup\" (Type) VALUES ('Blues')"));
    ASSERT_TRUE(db.executeNative("INSERT INTO \"Category Weights\" (Type) VALUES ('Polka')"));
    ASSERT_TRUE(open());
    // Blues and Polka bring the weights, less the placeholder, level with the categories. The test
    // compares counts and not names, so Blues gets no row.
    EXPECT_FALSE(syncWeights(categories, weights));
    EXPECT_TRUE(db.scalar("SELECT 1 FROM \"Category Weights\" WHERE Type = 'Blues'")->isNull());
}

TEST_F(CategoryWeightsTest, AnEmptyWeightsQueryIsNotSearchedButTheSynchronisationFillsIt) {
    // This removes the placeholder too, so the later counts equal the built-in categories exactly.
    ASSERT_TRUE(db.executeNative("DELETE FROM \"Category Weights\""));
    ASSERT_TRUE(open());
    EXPECT_EQ(followCategory(categories, weights), FollowResult::NotSearched);
    EXPECT_EQ(weightsRows(), 0);

    EXPECT_TRUE(syncWeights(categories, weights));
    // Reads the query again, so that the rows just added are counted.
    ASSERT_TRUE(weights.Requery());
    ASSERT_EQ(weights.RecordCount(), builtInCategories().size());
    for (long long i = 0; i < weights.RecordCount(); ++i) {
        EXPECT_EQ(weights.valueAt(i, dsearch::ValidFiles).toText(), "15");
        EXPECT_EQ(weights.valueAt(i, dsearch::ExcludeFiles).toText(), "99");
    }
    // Browsing now finds every row.
    for (categories.MoveFirst(); !categories.Eof(); categories.MoveNext())
        EXPECT_EQ(followCategory(categories, weights), FollowResult::Found);
    // The count is unchanged: following a category that has its row adds nothing.
    EXPECT_EQ(weightsRows(), builtInCategories().size());
}

TEST_F(CategoryWeightsTest, NoCurrentCategoryOrANewOneWithoutANameIsNotFollowed) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(categories.MoveLast());
    // The step past the last row succeeds and leaves no current row; only then is the kind NoRow.
    ASSERT_TRUE(categories.MoveNext());  // past the end
    EXPECT_EQ(categoryKind(categories), CategoryKind::NoRow);
    EXPECT_EQ(followCategory(categories, weights), FollowResult::NotSearched);
    ASSERT_TRUE(categories.AddNew());
    EXPECT_EQ(categoryKind(categories), CategoryKind::Own);
    EXPECT_EQ(followCategory(categories, weights), FollowResult::NotSearched);
    // The name alone is enough: the new category is followed before its own row is saved.
    ASSERT_TRUE(categories.setValue(typelk::Type, "Jazz"));
    EXPECT_EQ(followCategory(categories, weights), FollowResult::Added);
    EXPECT_EQ(weights.value(dsearch::Type).toText(), "Jazz");  // the new row is current
    // The built-in categories, the placeholder and Jazz.
    EXPECT_EQ(weightsRows(), builtInCategories().size() + 2);
}

}  // namespace
}  // namespace snv
