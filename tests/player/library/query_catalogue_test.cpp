/*
 * Runs the stored queries of the song library against a small real database and checks which
 * titles they return. The fixture creates the database, fills it with songs that each carry a
 * telling value in one or two columns, and then stores the catalogue's texts as query definitions.
 * The tests open those definitions by name through a Recordset, so a text has to be accepted when
 * stored and again when run. The day-of-month rule is checked on the text alone, without a
 * database.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "player/library/schema.h"
#include "player/library/query_catalogue.h"

namespace snv {

class QueryCatalogueTest : public ::testing::Test {
protected:
    // The clock is installed before the database is made, so code that asks it during the setup
    // already gets 45000.
    void SetUp() override {
        setClock(&vc);
        const QString path = dir.filePath("dj1.mdb");
        ASSERT_TRUE(CreateMusicDatabase(path));
        db = Database::open(path, nullptr, Database::Sharing::Separate);
        ASSERT_TRUE(db.isOpen());
        // Title, Category, Type, Speed, Long title, Source, Format
        const char* rows[][7] = {
            {"Wave", "pop", "", "", "c:\\a.mp3", "", ""},
            {"Stone", "Oldies", "Hard Rock", "", "c:\\b.mp3", "", ""},
            {"Floor", "", "", "dance", "c:\\c.mp3", "Snipit", ""},
            {"Quiet", "Jazz", "", "", "c:\\d.mp3", "timed promo", ""},
            {"Mix A", "", "", "", "DJPLRandom", "", ""},
            {"Mix B", "", "", "", "djpl", "", ""},
            {"Track 2", "", "", "", "CD Media - Disc", "", "CD12"},
            {"Track 1", "", "", "", "CD Media - Disc", "", "CD12"},
        };
        // Row order matters: Track 2 goes in before Track 1, and CDNow is expected to keep that
        // key order for their equal Format.
        for (const auto& r : rows) {
            QList<Value> values;
            for (const char* v : r) values << Value(v);
            ASSERT_TRUE(db.executeNative(
                "INSERT INTO Recordings1 (Title, Category, Type, Speed, \"Long title\", Source, Format) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                values));
        }
        // NULL is written out because a song's Source defaults to the empty string; this row
        // covers a missing role, Wave an empty one.
        ASSERT_TRUE(db.executeNative("INSERT INTO Recordings1 (Title, Source) VALUES ('No Role', NULL)"));
        for (const StoredQuery& q : queryCatalogue(12)) {
            db.createQueryDef(q.name);
            ASSERT_TRUE(db.queryDef(q.name).setSQL(q.text))
                << q.name.toStdString() << ": " << db.lastError().toStdString();
        }
    }
    // The installed clock is a member of the fixture, so it must be withdrawn before the fixture
    // is destroyed.
    void TearDown() override { setClock(nullptr); }

    // A failed open returns its error as the result, so the comparison in the test prints the
    // cause.
    std::string titles(const char* query) {
        Recordset rs;
        if (!rs.open(db, query)) return "failed: " + rs.lastError().toStdString();
        QStringList out;
        while (!rs.Eof()) {
            out << rs.value(song::Title).toText();
            rs.MoveNext();
        }
        return out.join(u',').toStdString();
    }

    // Declared before db and therefore destroyed after it: the directory is removed once the
    // Database object is gone.
    QTemporaryDir dir;
    VirtualClock vc{45000};
    Database db;
};

// 63 is the full width of the song table, so code that reads fields by ordinal works on a query as
// on the table.
TEST_F(QueryCatalogueTest, AllTwentySixQueriesAreWrittenAndReturnEveryColumn) {
    const auto catalogue = queryCatalogue(12);
    ASSERT_EQ(catalogue.size(), 26);
    for (const StoredQuery& q : catalogue) {
        Recordset rs;
        ASSERT_TRUE(rs.open(db, q.name)) << q.name.toStdString();
        EXPECT_EQ(rs.fieldCount(), 63) << q.name.toStdString();
        EXPECT_TRUE(rs.updatable()) << q.name.toStdString();
    }
}

// For PopRock, Wave has pop in Category, Stone has Hard Rock in Type and Floor has dance in Speed.
// PLNames must find both DJPLRandom and djpl.
TEST_F(QueryCatalogueTest, TextsKeepTheirMeaningWithCaseFreeLikeAndComparison) {
    EXPECT_EQ(titles("PopRock"), "Floor,Stone,Wave");
    EXPECT_EQ(titles("Timed Promo"), "Quiet");
    EXPECT_EQ(titles("Special Sort"), "Floor,Quiet");  // no empty or missing role
    EXPECT_EQ(titles("PLNames"), "Mix B,Mix A");
    EXPECT_EQ(titles("CDNow"), "Track 2,Track 1");  // same disc key: key order
}

// Day 4 is the last that sorts by the all-time requests, and day 5 the first that sorts by this
// month's.
TEST(QueryCatalogue, CalcReqDependsOnTheDayOfTheMonth) {
    auto calcReq = [](int day) {
        for (const StoredQuery& q : queryCatalogue(day))
            if (q.name == QLatin1String("CalcReq")) return q.text;
        // A missing CalcReq gives a null string, which contains neither clause, so the
        // expectations fail.
        return QString();
    };
    EXPECT_TRUE(calcReq(4).contains("ORDER BY Recordings1.[Request AllTime]DESC"));
    EXPECT_TRUE(calcReq(5).contains("ORDER BY Recordings1.[Request This Month]DESC"));
}

}  // namespace snv
