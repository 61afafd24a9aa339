#include <gtest/gtest.h>

#include <sqlite3.h>

#include "platform/clock.h"
#include "platform/errors.h"
#include "player/library/schema.h"
#include "player/startup/make_qrys.h"
#include "player/library/query_catalogue.h"
#include "player/state.h"
#include "tests/player/startup/install_fixture.h"

namespace snv {

using testing::InstallTest;

class MakeQrysTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        state().DB_Path = QStringLiteral("c:\\ktrvsnv\\dj1.mdb");
    }
    QString queryText(const QString& name) {
        Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
        return d.queryDef(name).sql();
    }
};

namespace {

// Runs a statement as any SQLite client does: a plain connection without the
// program's functions. The client's error, "" on success.
QString standardClient(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QString error;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) error = QString::fromUtf8(msg ? msg : "error");
        sqlite3_free(msg);
    } else {
        error = QStringLiteral("cannot open");
    }
    sqlite3_close(db);
    return error;
}

const char* const kTitleOnly = "INSERT INTO Recordings1 (Title) VALUES ('From outside')";

}  // namespace

TEST_F(MakeQrysTest, ASongRowFromAStandardClientOnANewAndOnAnUpgradedDatabase) {
    // A new database takes the row at once.
    EXPECT_EQ(standardClient(file("dj1.mdb"), kTitleOnly), "");

    // A database of an earlier version: its reset dates called the program's own function.
    {
        Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
        const QString sql = d.scalar("SELECT sql FROM sqlite_master WHERE name = 'Recordings1'")->toText();
        const QString old = QString(sql).replace("julianday('now', 'localtime') - 2415018.5", "snv_now()");
        ASSERT_NE(old, sql);
        const long long version = d.scalar("PRAGMA schema_version")->toInt();
        ASSERT_TRUE(d.executeNative("PRAGMA writable_schema = ON"));
        ASSERT_TRUE(d.executeNative("UPDATE sqlite_master SET sql = ?1 WHERE name = 'Recordings1'", {Value(old)}));
        ASSERT_TRUE(d.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(version + 1)));
        ASSERT_TRUE(d.executeNative("PRAGMA writable_schema = OFF"));
    }
    CloseConnections(file("dj1.mdb"));
    EXPECT_TRUE(standardClient(file("dj1.mdb"), kTitleOnly).contains("snv_now")) << "the earlier table is not set up";

    Make_Qrys();  // the catalogue step of start-up
    EXPECT_EQ(standardClient(file("dj1.mdb"), kTitleOnly), "");
    EXPECT_EQ(standardClient(file("dj1.mdb"), "PRAGMA integrity_check"), "");

    // The program reads those rows as its own: reset dates are day numbers of about now.
    Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
    Recordset rs;
    ASSERT_TRUE(rs.open(d, "Title Sort"));
    ASSERT_EQ(rs.RecordCount(), 2);
    for (; !rs.Eof(); rs.MoveNext()) {
        EXPECT_EQ(rs.value(song::Title).toText(), "From outside");
        for (int o : {song::DailyReset, song::WeeklyReset, song::MonthlyReset})
            EXPECT_NEAR(rs.value(o).toDouble(), SystemClock().now(), 2.0 / 1440) << o;
    }
}

TEST_F(MakeQrysTest, ANewDatabaseGetsTheWholeCatalogueAndATamperedQueryIsRestored) {
    Make_Qrys();
    Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
    QStringList names;
    for (const StoredQuery& q : queryCatalogue(15)) names << q.name;
    for (const QString& n : names) EXPECT_TRUE(d.queryDef(n).isValid()) << n.toStdString();
    EXPECT_EQ(names.size(), 26);
    const QString normSel = queryText("NormSel");

    ASSERT_TRUE(d.queryDef("NormSel").setSQL("SELECT * FROM Recordings1"));
    ASSERT_TRUE(d.createQueryDef("Mine", "SELECT Title FROM Recordings1"));
    d.close();
    Make_Qrys();
    EXPECT_EQ(queryText("NormSel"), normSel);
    EXPECT_TRUE(queryText("Mine").contains("Title"));  // other queries are left alone
    EXPECT_EQ(state().DB_Copy, state().DB_Path);
    EXPECT_EQ(state().CD_Id, 0);
    EXPECT_EQ(state().CD_Key, "CD 0");
}

TEST_F(MakeQrysTest, CalcReqFollowsTheDayOfTheMonthAtTheStart) {
    auto calcReq = [](int day) {
        for (const StoredQuery& q : queryCatalogue(day))
            if (q.name == "CalcReq") return q.text;
        return QString();
    };
    ASSERT_NE(calcReq(4), calcReq(5));
    const struct {
        double now;
        int day;
    } cases[] = {{45447.9, 4}, {45448.1, 5}};  // 4 June 2024 late evening, 5 June 2024 early morning
    for (const auto& c : cases) {
        clock.set(c.now);
        Make_Qrys();
        Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
        EXPECT_EQ(queryText("CalcReq"), d.translate(calcReq(c.day))) << c.day;
    }
}

TEST_F(MakeQrysTest, FailuresAreReportedAndSkipped) {
    // An old song table without the chart columns: the queries that need them fail, the others are written.
    {
        Database d = Database::open(file("dj1.mdb"), nullptr, Database::Sharing::Separate);
        // (an indexed column cannot be dropped: the chart and marks indexes go first)
        ASSERT_TRUE(d.executeNative("DROP INDEX \"Recordings1 Charts\""));
        ASSERT_TRUE(d.executeNative("DROP INDEX \"Recordings1 Marks\""));
        ASSERT_TRUE(d.executeNative("DROP INDEX \"Recordings1 Charted\""));
        // (nor one a stored query reads: a new library comes with its queries)
        for (const QString& name : d.queryDefNames())
            ASSERT_TRUE(d.executeNative(QStringLiteral("DROP VIEW \"%1\"").arg(name))) << name.toStdString();
        ASSERT_TRUE(d.executeNative("ALTER TABLE Recordings1 DROP COLUMN T40"));
    }
    SkipLog log;
    Make_Qrys();
    // Top40, HotList, and the chart and marks indexes that need the missing column
    EXPECT_EQ(log.entries().filter("Make_Qrys").size(), 3) << log.entries().join('\n').toStdString();
    EXPECT_EQ(log.entries().filter("Make_Qrys: indexes").size(), 1);
    EXPECT_TRUE(log.entries().filter("Top40").size() == 1);
    EXPECT_FALSE(queryText("NormSel").isEmpty());

    log.clear();
    state().DB_Path = QStringLiteral("c:\\ktrvsnv\\missing.mdb");
    Make_Qrys();
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries()[0].startsWith("Make_Qrys: open"));
    EXPECT_EQ(state().CD_Key, "CD 0");
}

}  // namespace snv
