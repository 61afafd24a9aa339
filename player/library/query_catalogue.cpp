/*
 * Builds a list that pairs query names with SQL texts, all of them reading Recordings1. Texts that
 * share a filter or a sort order are put together from common pieces, and the rest are written out
 * whole. The list is built anew at each call because one entry depends on the day of the month.
 */
#include "player/library/query_catalogue.h"

namespace snv {

namespace {
// Texts made of several pieces are joined with nothing between them.
QString joined(std::initializer_list<const char*> pieces) {
    // Since no separator is added, each piece has to bring its own blank or bracket where the next
    // one begins.
    QString out;
    for (const char* p : pieces) out += QLatin1String(p);
    return out;
}

// Gives a SELECT whose filter accepts a row when the word occurs anywhere in Category, Speed or
// Type; "AM", for instance, also matches a category "AMBIENT". The text has no closing semicolon,
// so that a caller can append more "or" tests or an ORDER BY. The word lands inside a quoted
// pattern and must not contain a single quote.
QString categoryLike(const char* where, const char* word) {
    // %2 stands three times and one argument fills all three places. The text ends in a bracket,
    // which keeps an appended "or" or "ORDER BY" apart from it without a blank.
    return QStringLiteral(
               "SELECT * from Recordings1 %1 (Recordings1.[Category] Like '*%2*')or (Recordings1.[Speed]Like'*%2*') "
               "or (Recordings1.[Type] Like'*%2*')")
        .arg(QLatin1String(where), QLatin1String(word));
}
}  // namespace

// The day matters to CalcReq alone. On day 4 it sorts by Request AllTime and then by Request This
// Month; from day 5 those two keys change places. In both cases the lowest Total Request comes
// first among rows that are still equal.
QList<StoredQuery> queryCatalogue(int dayOfMonth) {
    const QString orderByTitle = QStringLiteral("ORDER BY Recordings1.[Title];");
    // Accepts a row with a value above zero in at least one of the four columns. It is left
    // without a semicolon because Top40 adds a sort order to it, while HotList closes it as it is.
    const QString charted = QStringLiteral(
        "SELECT * from Recordings1 where (Recordings1.[T40] >0)or (Recordings1.[C40]>0) or (Recordings1.[D40] >0) or "
        "(Recordings1.[AM40] >0)");
    // PopRock extends the POP filter with the same three tests for ROCK and for Dance, nine in
    // all. They are joined by "or" alone and so need no outer brackets; an "and" added to such a
    // chain would bind only to the test beside it. Sort keys without DESC run upwards, so
    // LeastPlayed begins with the lowest Total Request.
    return {
        {"MOST PLAYED", "SELECT * from Recordings1 ORDER BY Recordings1.[Total Request]DESC, Recordings1.[Title];"},
        {"BPSort",
         "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Artist], "
         "Recordings1.[Last Played];"},
        {"RequestThisMonth",
         "SELECT * from Recordings1 Where (Recordings1.[Request This Month] >0)ORDER BY Recordings1.[Request This "
         "Month]DESC;"},
        {"Title Sort", "SELECT * from Recordings1 ORDER BY Recordings1.[Title];"},
        {"Artist Sort", "SELECT * from Recordings1 ORDER BY Recordings1.[Artist];"},
        {"PopRock", categoryLike("Where", "POP") +
                        joined({"or (Recordings1.[Category] Like '*ROCK*')or (Recordings1.[Speed]Like'*ROCK*') or "
                                "(Recordings1.[Type] Like'*ROCK*')",
                                "or (Recordings1.[Category] Like '*Dance*')or (Recordings1.[Speed]Like'*Dance*') or "
                                "(Recordings1.[Type] Like'*Dance*')"}) +
                        orderByTitle},
        {"TopDance", categoryLike("where", "Dance") + orderByTitle},
        {"AdultCon", categoryLike("where", "AM") + orderByTitle},
        {"Top40", charted + QStringLiteral(
                                "ORDER BY Recordings1.[T40],Recordings1.[C40],Recordings1.[D40],Recordings1.[AM40];")},
        {"TopCountry", categoryLike("where", "Country") + orderByTitle},
        {"Timed Promo", "SELECT * from Recordings1 Where (Recordings1.[Source] = 'Timed Promo');"},
        {"SRequest",
         "SELECT * from Recordings1 Where (Recordings1.[Sel] >0) ORDER BY Recordings1.[Sel]DESC, Recordings1.[Last "
         "Played];"},
        {"HotList", charted + QStringLiteral(";")},
        {"LeastPlayed",
         "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Total Request];"},
        {"LastPlay",
         "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0) ORDER BY Recordings1.[Last Played];"},
        {"NormSel", "SELECT * from Recordings1 Where (Recordings1.[Schedule Select] >0);"},
        {"Promo2",
         "SELECT * from Recordings1 Where (Recordings1.[Source] = 'Timed Promo') ORDER BY Recordings1.[Total "
         "Request]DESC;"},
        {"CalcReq",
         dayOfMonth < 5
             ? QStringLiteral(
                   "SELECT * from Recordings1 ORDER BY Recordings1.[Request AllTime]DESC,Recordings1.[Request This "
                   "Month]DESC,Recordings1.[Total Request];")
             : QStringLiteral("SELECT * from Recordings1 ORDER BY Recordings1.[Request This Month]DESC, "
                              "Recordings1.[Request AllTime]DESC,Recordings1.[Total Request];")},
        {"Special Sort",
         "SELECT * from Recordings1 Where (Recordings1.[Source] <>'')ORDER BY "
         "Recordings1.[Source],Recordings1.[Title];"},
        {"Active1",
         "SELECT * from Recordings1 ORDER BY Recordings1.[Category], Recordings1.[Speed], Recordings1.[Type], "
         "Recordings1.[Title];"},
        {"PLNames",
         "SELECT * from Recordings1 Where (Recordings1.[Long title] Like 'DJP*') ORDER BY Recordings1.[Title]DESC;"},
        {"CRequest", "SELECT * from Recordings1 ORDER BY Recordings1.[Sel]DESC,Recordings1.[Title];"},
        {"NewMusic", "SELECT * from Recordings1 ORDER BY Recordings1.[CreationDate]DESC;"},
        {"FName", "SELECT * from Recordings1 ORDER BY Recordings1.[Long title];"},
        {"MaxPlys",
         "SELECT * from Recordings1 ORDER BY Recordings1.[Max Play Day]DESC, Recordings1.[Max Play Week]DESC, "
         "Recordings1.[Max Month]DESC, Recordings1.[Title];"},
        {"CDNow",
         "SELECT * from Recordings1 Where (Recordings1.[Format] Like 'CD*') ORDER BY Recordings1.[Format], "
         "Recordings1.[RecID];"},
    };
}

}  // namespace snv
