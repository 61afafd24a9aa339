#include <gtest/gtest.h>

#include "platform/jetsql.h"

namespace snv {

namespace {
bool onlyRecordings(const QString& name) { return name.compare("Recordings1", Qt::CaseInsensitive) == 0; }
}  // namespace

struct TranslationCase {
    const char* jet;
    const char* sqlite;
};

TEST(JetSql, TranslatesTheProgramsDialect) {
    const TranslationCase cases[] = {
        // Bracketed names, a DESC stuck to the bracket, a trailing semicolon; key as the last order term.
        {"SELECT * from Recordings1 ORDER BY Recordings1.[Total Request]DESC, Recordings1.[Title];",
         "SELECT * from Recordings1 ORDER BY Recordings1.\"Total Request\" DESC, Recordings1.\"Title\", rowid"},
        // No order of its own: key order.
        {"SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0);",
         "SELECT * from Recordings1 Where (Recordings1.\"Schedule Select\" >0) ORDER BY rowid"},
        // Like with * and no blank before the pattern; ')or' stays as written.
        {"SELECT * from Recordings1 where (Recordings1.[Category] Like '*Dance*')or (Recordings1.[Speed]Like'*Dance*')",
         "SELECT * from Recordings1 where (Recordings1.\"Category\" Like '%Dance%')or (Recordings1.\"Speed\" Like "
         "'%Dance%') "
         "ORDER BY rowid"},
        // Jet strings in double quotes, True/False, & for concatenation.
        {"select [Title] & \"-\" from [Type Lookup] where [Valid Monday] = True and [FadeIn] = false",
         "select \"Title\" || '-' from \"Type Lookup\" where \"Valid Monday\" = 1 and \"FadeIn\" = 0"},
        // A quote inside a string survives both ways.
        {"select * from x where a = \"it's\" or b = 'O''Neil'", "select * from x where a = 'it''s' or b = 'O''Neil'"},
        // A date literal becomes its day number.
        {"select * from x where d > #1/2/1900#", "select * from x where d > 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet), onlyRecordings), QString::fromUtf8(c.sqlite)) << c.jet;
}

TEST(JetSql, KeyOrderOnlyForAPlainSelectOverOneTable) {
    const TranslationCase cases[] = {
        {"SELECT * FROM Recordings1", "SELECT * FROM Recordings1 ORDER BY rowid"},
        {"SELECT * FROM [Recordings1] AS r WHERE r.[Sel] > 0",
         "SELECT * FROM \"Recordings1\" AS r WHERE r.\"Sel\" > 0 ORDER BY rowid"},
        {"SELECT * FROM Recordings1 WHERE Sel IN (1, 2) ORDER BY Title",
         "SELECT * FROM Recordings1 WHERE Sel IN (1, 2) ORDER BY Title, rowid"},
        // Not a table of rows with keys (a stored query), a join, grouping, DISTINCT: left alone.
        {"SELECT * FROM [Title Sort]", "SELECT * FROM \"Title Sort\""},
        {"SELECT * FROM Recordings1, Playlist", "SELECT * FROM Recordings1, Playlist"},
        {"SELECT * FROM Recordings1 INNER JOIN Playlist ON a = b",
         "SELECT * FROM Recordings1 INNER JOIN Playlist ON a = b"},
        {"SELECT Artist, count(*) FROM Recordings1 GROUP BY Artist",
         "SELECT Artist, count(*) FROM Recordings1 GROUP BY Artist"},
        {"SELECT DISTINCT Artist FROM Recordings1", "SELECT DISTINCT Artist FROM Recordings1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(translateJetSql(QString::fromUtf8(c.jet), onlyRecordings), QString::fromUtf8(c.sqlite)) << c.jet;
    EXPECT_EQ(translateJetSql("SELECT * FROM Recordings1"), "SELECT * FROM Recordings1");  // no tables known
}

TEST(JetSql, LikePatterns) {
    struct {
        const char* jet;
        const char* sqlite;
        bool escaped;
    } cases[] = {
        {"*POP*", "%POP%", false},  {"DJP*", "DJP%", false},          {"a?c", "a_c", false},
        {"100%*", "100\\%%", true}, {"my_file*", "my\\_file%", true}, {"[*]star", "*star", false},
    };
    for (const auto& c : cases) {
        bool escaped = false;
        EXPECT_EQ(translateLikePattern(QString::fromUtf8(c.jet), &escaped), QString::fromUtf8(c.sqlite)) << c.jet;
        EXPECT_EQ(escaped, c.escaped) << c.jet;
    }
    EXPECT_EQ(translateJetSql("select * from t where a like '5_*'"),
              "select * from t where a like '5\\_%' ESCAPE '\\'");
}

}  // namespace snv

namespace snv {

TEST(JetSql, KeyOnlySelectKeepsWhereAndOrder) {
    const TranslationCase cases[] = {
        {"SELECT * from Recordings1 Where (Recordings1.\"Schedule Select\" >0) ORDER BY rowid",
         "SELECT rowid from Recordings1 Where (Recordings1.\"Schedule Select\" >0) ORDER BY rowid"},
        {"SELECT * FROM \"Recordings1\" WHERE \"Title\" = ? ORDER BY \"Title\" DESC, rowid",
         "SELECT rowid FROM \"Recordings1\" WHERE \"Title\" = ? ORDER BY \"Title\" DESC, rowid"},
        // Orders that do not end in the key, other select lists, other tables: no key-only form.
        {"SELECT * FROM Recordings1 ORDER BY Title", ""},
        {"SELECT Title FROM Recordings1 ORDER BY rowid", ""},
        {"SELECT * FROM \"Title Sort\" ORDER BY rowid", ""},
        {"SELECT * FROM Recordings1, Playlist ORDER BY rowid", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyOnlySelect(QString::fromUtf8(c.jet), onlyRecordings).toStdString(), c.sqlite) << c.jet;
}

}  // namespace snv

namespace snv {

TEST(JetSql, KeysAmongSelectNarrowsTheConditionToTwoKeys) {
    const TranslationCase cases[] = {
        {"SELECT * from Recordings1 Where (\"Schedule Select\" >0) ORDER BY \"Artist\", \"Last Played\", rowid",
         "SELECT rowid from Recordings1 Where rowid IN (?1, ?2) AND ( (\"Schedule Select\" >0) ) ORDER BY "
         "\"Artist\", \"Last Played\", rowid"},
        // An OR stays inside its own brackets.
        {"SELECT * FROM Recordings1 WHERE a > 0 OR b > 0 ORDER BY rowid",
         "SELECT rowid FROM Recordings1 WHERE rowid IN (?1, ?2) AND ( a > 0 OR b > 0 ) ORDER BY rowid"},
        {"SELECT * FROM Recordings1 ORDER BY \"Sel\" DESC, rowid",
         "SELECT rowid FROM Recordings1 WHERE rowid IN (?1, ?2) ORDER BY \"Sel\" DESC, rowid"},
        {"SELECT * FROM Recordings1 ORDER BY Title", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keysAmongSelect(QString::fromUtf8(c.jet), onlyRecordings).toStdString(), c.sqlite) << c.jet;
}

}  // namespace snv
