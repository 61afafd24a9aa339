#include <gtest/gtest.h>

#include <algorithm>

#include "platform/recordset.h"
#include "tests/platform/dbtestutil.h"

namespace snv {

using testing::DbTest;

namespace {
// The titles of all rows in order, joined by commas.
std::string titles(Recordset& rs) {
    QStringList out;
    if (rs.MoveFirst()) {
        while (!rs.Eof()) {
            out << (rs.value("Title").isNull() ? QStringLiteral("<null>") : rs.value("Title").toText());
            rs.MoveNext();
        }
    }
    return out.join(u',').toStdString();
}
}  // namespace

class RecordsetTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        add("delta", "Y", 3);
        add("Alpha", "X", 0);
        add("charlie", "X", 5);
        add("Bravo", "Y", 1);
        add("echo", "X", 2);
    }
};

TEST_F(RecordsetTest, RowsComeInKeyOrderAndTiesKeepKeyOrderOnEveryRun) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "songs"));  // table name in another case
    EXPECT_EQ(titles(rs), "delta,Alpha,charlie,Bravo,echo");
    // Artist ties: X rows then Y rows, each group in key order, also after the rows changed.
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Plays = Plays + 1"));
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Artist]"));
    const std::string first = titles(rs);
    EXPECT_EQ(first, "Alpha,charlie,echo,delta,Bravo");
    ASSERT_TRUE(rs.Requery());
    EXPECT_EQ(titles(rs), first);
}

TEST_F(RecordsetTest, TextOrderAndComparisonIgnoreCase) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Title]"));
    EXPECT_EQ(titles(rs), "Alpha,Bravo,charlie,delta,echo");
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Title] = 'ALPHA' OR [Title] Like '*HAR*' OR [Title] > 'Dz'"));
    EXPECT_EQ(titles(rs), "Alpha,charlie,echo");
    add(QString::fromUtf8("Éclair"), "X", 0);
    ASSERT_TRUE(
        rs.open(db, QString::fromUtf8("SELECT * FROM Songs WHERE [Title] = 'éclair' AND [Title] Like '*CLA*'")));
    EXPECT_EQ(rs.RecordCount(), 1);
}

TEST_F(RecordsetTest, EmptyValuesFirstAndNullComparisonsUnknown) {
    add(Value(), Value(), Value());
    add("", "X", 4);
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Title]"));
    EXPECT_EQ(titles(rs), "<null>,,Alpha,Bravo,charlie,delta,echo");
    // Neither equal nor unequal: the row with no Artist or Plays is in neither result.
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Artist] = 'X' OR [Artist] <> 'X'"));
    EXPECT_EQ(rs.RecordCount(), 6);
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Plays] < 100 OR NOT ([Plays] < 100)"));
    EXPECT_EQ(rs.RecordCount(), 6);
}

TEST_F(RecordsetTest, MovesPositionsAndEnds) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Songs"));
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.AbsolutePosition(), 0);
    EXPECT_TRUE(rs.Move(3));
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    EXPECT_EQ(rs.value(1).toText(), "Bravo");
    EXPECT_TRUE(rs.Move(10));  // past the end: EOF, not a failure
    EXPECT_TRUE(rs.Eof());
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.AbsolutePosition(), -1);
    EXPECT_TRUE(rs.value(1).isNull());
    EXPECT_FALSE(rs.MoveNext());  // nothing after EOF
    EXPECT_TRUE(rs.MovePrevious());
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    EXPECT_TRUE(rs.Move(-7));
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.MoveNext());
    EXPECT_EQ(rs.value("title").toText(), "delta");
    EXPECT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    EXPECT_TRUE(rs.setAbsolutePosition(2));
    EXPECT_EQ(rs.value(1).toText(), "charlie");

    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Plays] > 100"));
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_FALSE(rs.MoveFirst());
}

TEST_F(RecordsetTest, FieldsKeepTheirKinds) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Songs"));
    EXPECT_EQ(rs.fieldNames().join(u',').toStdString(), "ID,Title,Artist,Plays,Played,Fine,Made,Pos");
    EXPECT_EQ(rs.value("Plays").kind(), Value::Kind::Int);
    EXPECT_EQ(rs.value("Played").kind(), Value::Kind::Date);
    EXPECT_EQ(rs.value("Fine").kind(), Value::Kind::Bool);
    EXPECT_EQ(rs.value("Pos").kind(), Value::Kind::Double);
    EXPECT_TRUE(rs.value(99).isNull());
    EXPECT_FALSE(rs.lastError().isEmpty());
}

TEST_F(RecordsetTest, AssignmentsTurnIntoTheColumnsKind) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Songs"));
    EXPECT_FALSE(rs.setValue("Plays", 4));  // not editing
    ASSERT_TRUE(rs.Edit());
    struct {
        const char* field;
        Value in;
        bool ok;
        Value out;
    } cases[] = {
        {"Plays", Value("15"), true, Value(15)},
        {"Plays", Value("abc"), false, Value()},
        {"Plays", Value(""), true, Value()},
        {"Played", Value("04:00"), true, Value::date(4.0 / 24)},
        {"Played", Value("11:59:59 PM"), true, Value::date((86399.0) / 86400)},
        {"Played", Value("1/2/1900"), true, Value::date(3)},
        {"Played", Value("soon"), false, Value()},
        {"Fine", Value("False"), true, Value(false)},
        {"Fine", Value(-1), true, Value(true)},
        {"Title", Value(12), true, Value("12")},
        {"ID", Value(99), false, Value()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rs.setValue(c.field, c.in), c.ok) << c.field << " " << c.in.toText().toStdString();
        if (c.ok) {
            EXPECT_TRUE(rs.value(c.field).same(c.out)) << c.field << " " << rs.value(c.field).toText().toStdString();
        }
    }
}

TEST_F(RecordsetTest, UpdateWritesAtOnceAndTheCursorStaysOnARowThatLeftTheQuery) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Plays] > 0 ORDER BY [Plays]"));
    ASSERT_EQ(titles(rs), "Bravo,echo,delta,charlie");
    ASSERT_TRUE(rs.MoveFirst());
    ASSERT_TRUE(rs.Move(1));  // echo
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.setValue("Plays", 0));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    EXPECT_EQ(rs.value("Title").toText(), "echo");
    EXPECT_EQ(rs.value("Plays").toInt(), 0);
    EXPECT_EQ(rs.LastModified(), rs.bookmark());
    EXPECT_EQ(db.scalar("SELECT Plays FROM Songs WHERE Title = 'echo'")->toInt(), 0);
    EXPECT_TRUE(rs.MoveNext());
    EXPECT_EQ(rs.value("Title").toText(), "delta");
    ASSERT_TRUE(rs.Requery());
    EXPECT_EQ(titles(rs), "Bravo,delta,charlie");
}

TEST_F(RecordsetTest, CancelUpdateAndMovingDropPendingChanges) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Songs"));
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.setValue("Title", "changed"));
    EXPECT_EQ(rs.value("Title").toText(), "changed");
    rs.CancelUpdate();
    EXPECT_EQ(rs.value("Title").toText(), "delta");
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.setValue("Title", "changed"));
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_FALSE(rs.Update());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs WHERE Title = 'changed'")->toInt(), 0);
}

TEST_F(RecordsetTest, AddNewTakesTheTableDefaultsAndReturnsToTheRowBefore) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Title]"));
    ASSERT_TRUE(rs.Move(2));
    ASSERT_TRUE(rs.AddNew());
    EXPECT_TRUE(rs.value("ID").isNull());
    EXPECT_TRUE(rs.value("Made").same(Value::date(45000.25)));
    EXPECT_TRUE(rs.value("Fine").same(Value(true)));
    EXPECT_TRUE(rs.value("Pos").same(Value(-1.0)));
    EXPECT_TRUE(rs.value("Artist").isNull());
    ASSERT_TRUE(rs.setValue("Title", "Zulu"));
    vc.advanceMs(60000);
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs.value("Title").toText(), "charlie");
    EXPECT_EQ(rs.RecordCount(), 6);
    ASSERT_TRUE(rs.setBookmark(rs.LastModified()));
    EXPECT_EQ(rs.value("Title").toText(), "Zulu");
    EXPECT_EQ(rs.value("Plays").toInt(), 0);
    EXPECT_NEAR(rs.value("Made").toDouble(), 45000.25 + 1.0 / 1440, 1e-9);  // the time the row was stored
}

TEST_F(RecordsetTest, DeleteThenMoveNextGoesToTheFollowingRow) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "Songs"));
    ASSERT_TRUE(rs.Move(1));
    ASSERT_TRUE(rs.Delete());
    EXPECT_FALSE(rs.hasCurrentRow());
    EXPECT_EQ(rs.RecordCount(), 4);
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_EQ(rs.value("Title").toText(), "charlie");
    // Clearing every row: move last, first, then delete and move on RecordCount times.
    ASSERT_TRUE(rs.MoveLast());
    ASSERT_TRUE(rs.MoveFirst());
    const long long n = rs.RecordCount();
    for (long long i = 0; i < n; ++i) {
        ASSERT_TRUE(rs.Delete());
        ASSERT_TRUE(rs.MoveNext());
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs")->toInt(), 0);
    EXPECT_TRUE(rs.Eof());
}

TEST_F(RecordsetTest, RowsOfAStoredQueryWriteThroughToTheirTable) {
    ASSERT_TRUE(db.createQueryDef("Busy Songs", "SELECT * FROM Songs WHERE [Plays] >= 2"));
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "busy songs"));
    ASSERT_TRUE(rs.updatable());
    ASSERT_EQ(titles(rs), "delta,charlie,echo");
    ASSERT_TRUE(rs.MoveLast());
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.setValue(3, 9));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(db.scalar("SELECT Plays FROM Songs WHERE Title = 'echo'")->toInt(), 9);
    ASSERT_TRUE(rs.AddNew());
    ASSERT_TRUE(rs.setValue("Title", "foxtrot"));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(db.scalar("SELECT Plays FROM Songs WHERE Title = 'foxtrot'")->toInt(), 0);
    ASSERT_TRUE(rs.MoveFirst());
    ASSERT_TRUE(rs.Delete());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM Songs WHERE Title = 'delta'")->toInt(), 0);

    // A result that is not rows of one table is read-only.
    ASSERT_TRUE(rs.open(db, "SELECT [Artist], count(*) AS n FROM Songs GROUP BY [Artist]"));
    EXPECT_FALSE(rs.updatable());
    EXPECT_EQ(rs.RecordCount(), 3);  // X, Y and the new row without an artist
    EXPECT_FALSE(rs.Edit());
}

TEST_F(RecordsetTest, ChangesShowInOtherRecordsetsAndConnections) {
    Recordset mine, sameFile;
    ASSERT_TRUE(mine.open(db, "Songs"));
    ASSERT_TRUE(sameFile.open(db, "SELECT * FROM Songs ORDER BY [Title]"));
    ASSERT_TRUE(sameFile.Move(3));  // delta
    QString error;
    Database other = Database::open(path, &error, Database::Sharing::Separate);
    ASSERT_TRUE(other.isOpen()) << error.toStdString();
    ASSERT_NE(other.handle(), db.handle());
    Recordset theirs;
    ASSERT_TRUE(theirs.open(other, "Songs"));
    EXPECT_EQ(theirs.value("Plays").toInt(), 3);

    ASSERT_TRUE(mine.Edit());
    ASSERT_TRUE(mine.setValue("Plays", 42));
    ASSERT_TRUE(mine.Update());
    EXPECT_EQ(sameFile.value("Plays").toInt(), 42);  // same connection: seen without a move
    ASSERT_TRUE(theirs.Move(0));                     // another connection: seen when the row is read again
    EXPECT_EQ(theirs.value("Plays").toInt(), 42);

    // A row deleted elsewhere reads as empty instead of failing the walk.
    ASSERT_TRUE(other.executeNative("DELETE FROM Songs WHERE Title = 'Alpha'"));
    ASSERT_TRUE(mine.MoveNext());
    EXPECT_TRUE(mine.value("Title").isNull());
    EXPECT_FALSE(mine.Edit());
    ASSERT_TRUE(mine.MoveNext());
    EXPECT_EQ(mine.value("Title").toText(), "charlie");
}

TEST_F(RecordsetTest, ParametersCarryOutsideValues) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Title] = ?", {Value("x' OR 1=1 --")}));
    EXPECT_EQ(rs.RecordCount(), 0);
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs WHERE [Title] Like ?", {Value("%HAR%")}));
    EXPECT_EQ(rs.RecordCount(), 1);
}

// The searches of the search lists answer with the first row in the
// recordset's own order (here by artist, not by the title searched), read
// through the title index.
TEST_F(RecordsetTest, SearchesFindTheFirstRowInTheRecordsetsOrder) {
    add("Charlie Brown", "A", 0);
    add("charlie", "A", 0);
    add(Value(), "A", 0);
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Artist]"));
    // X: Alpha, charlie, echo; then A's rows go first: Charlie Brown, charlie, <null>.
    ASSERT_EQ(titles(rs), "Charlie Brown,charlie,<null>,Alpha,charlie,echo,delta,Bravo");
    const int title = rs.fieldOrdinal("Title");
    const struct {
        const char* text;
        long long beginning;
        long long exact;
    } cases[] = {
        {"CHAR", 0, -1}, {"charlie", 0, 1}, {"Charlie Brown", 0, 0}, {"e", 5, -1},
        {"echo", 5, 5},  {"Bravo", 7, 7},   {"zulu", -1, -1},        {"", -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(rs.firstBeginning(title, QString::fromLatin1(c.text)), c.beginning);
        EXPECT_EQ(rs.firstExact(title, QString::fromLatin1(c.text)), c.exact);
    }
    // A read-only result (a computed column) is searched row by row.
    Recordset computed;
    ASSERT_TRUE(computed.open(db, "SELECT [Title] & '!' AS Shout FROM Songs ORDER BY [ID]"));
    EXPECT_EQ(computed.firstBeginning(0, "ALPHA"), 1);
    EXPECT_EQ(computed.firstExact(0, "echo!"), 4);
}

// The same values, kind and content, in the same columns.
bool sameRow(const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].same(b[i])) return false;
    return true;
}

// Rows read in one pass are the rows read by key, also when a row changed or
// went away after the recordset was run, and when asked out of order.
TEST_F(RecordsetTest, RowsReadInOnePassAreTheRowsReadByKey) {
    Recordset rs;
    ASSERT_TRUE(rs.open(db, "SELECT * FROM Songs ORDER BY [Title]"));
    const long long n = rs.RecordCount();
    ASSERT_TRUE(db.executeNative("UPDATE Songs SET Plays = 40 WHERE Title = 'charlie'"));
    ASSERT_TRUE(db.executeNative("DELETE FROM Songs WHERE Title = 'Bravo'"));
    OrderedRows rows(rs);
    for (long long r : {0LL, 1LL, 2LL, 2LL, 4LL, 3LL, 4LL, n, -1LL}) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(sameRow(rows.rowAt(r), rs.rowAt(r)));
    }
    OrderedRows again(rs);
    for (long long r = 0; r < n; ++r) EXPECT_TRUE(sameRow(again.rowAt(r), rs.rowAt(r))) << r;
    EXPECT_EQ(again.rowAt(2)[rs.fieldOrdinal("Plays")].toInt(), 40);
    EXPECT_TRUE(again.rowAt(1).empty()) << "Bravo is gone";

    // A pass that reads some fields gives those as a row read by key has
    // them and leaves the others empty; a row the pass cannot give (after
    // the row that went away) is read by key, whole.
    const int title = rs.fieldOrdinal("Title");
    const int plays = rs.fieldOrdinal("Plays");
    OrderedRows some(rs, {plays, title});
    const std::vector<Value> first = rs.rowAt(0);
    const std::vector<Value>& part = some.rowAt(0);
    ASSERT_EQ(part.size(), first.size());
    for (int i = 0; i < static_cast<int>(first.size()); ++i) {
        if (i == title || i == plays) EXPECT_TRUE(part[static_cast<size_t>(i)].same(first[static_cast<size_t>(i)]));
        else EXPECT_TRUE(part[static_cast<size_t>(i)].isNull()) << i;
    }
    EXPECT_TRUE(sameRow(some.rowAt(2), rs.rowAt(2)));
}

// A pass that reads some fields keeps the source's filter, parameters and
// order, and gives each of those fields (the key too) as a row read by key
// has it, whatever the source: a table, a query with a parameter, a result
// that names one column twice.
TEST_F(RecordsetTest, APassOfSomeFieldsGivesThemAsRowsReadByKey) {
    const struct {
        const char* source;
        QList<Value> params;
    } sources[] = {
        {"Songs", {}},
        {"SELECT * FROM Songs WHERE [Plays] > ? ORDER BY [Title] DESC", {Value(0)}},
        {"SELECT [ID], [Title], [Plays], [Title] AS [TITLE] FROM Songs ORDER BY [Plays] DESC", {}},
    };
    for (const auto& s : sources) {
        SCOPED_TRACE(s.source);
        Recordset rs;
        ASSERT_TRUE(rs.open(db, QString::fromLatin1(s.source), s.params)) << rs.lastError().toStdString();
        const int fields[] = {rs.fieldOrdinal("ID"), rs.fieldOrdinal("Plays"), rs.fieldOrdinal("Title")};
        OrderedRows part(rs, {fields[1], fields[2], fields[0]});
        ASSERT_GT(rs.RecordCount(), 2);
        for (long long r = 0; r < rs.RecordCount(); ++r) {
            const std::vector<Value> whole = rs.rowAt(r);
            const std::vector<Value>& got = part.rowAt(r);
            ASSERT_EQ(got.size(), whole.size()) << r;
            for (int i = 0; i < static_cast<int>(whole.size()); ++i) {
                const bool asked = std::find(std::begin(fields), std::end(fields), i) != std::end(fields);
                if (asked)
                    EXPECT_TRUE(got[static_cast<size_t>(i)].same(whole[static_cast<size_t>(i)])) << r << " " << i;
                else EXPECT_TRUE(got[static_cast<size_t>(i)].isNull()) << r << " " << i;
            }
        }
    }
}

}  // namespace snv
