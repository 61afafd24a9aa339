#include "player/library/schema.h"

#include "platform/database.h"

namespace snv {

namespace {
// Defaults that make a new song row playable in rotation at once: never
// played, no gap, both time windows always open, every weekday, no play
// limits, counters at 0, reset dates due now, played to the end of the file.
// "Now" is SQLite's own local date-time as a day number (30 December 1899
// is day 0, Julian day 2415018.5), so any SQLite client can add rows.
#define SNV_NOW_EXPR "julianday('now', 'localtime') - 2415018.5"
constexpr const char* kNow = "(" SNV_NOW_EXPR ")";
// What the song tables of earlier databases used for it: a function only
// this program registers.
constexpr const char* kOldNow = "snv_now()";
}  // namespace

const TableDef& songTableDef() {
    static const TableDef t{"Recordings1",
                            {
                                {"RecID", "KEY", nullptr},
                                {"Title", "TEXT", "''"},
                                {"Artist", "TEXT", "''"},
                                {"Field1", "TEXT", "''"},
                                {"Category", "TEXT", "''"},
                                {"Type", "TEXT", "''"},
                                {"Speed", "TEXT", "''"},
                                {"Long title", "TEXT", "''"},
                                {"Sel", "INTEGER", "0"},
                                {"Total Request", "INTEGER", "0"},
                                {"Reserved 10", "", nullptr},
                                {"Min Time Between Plays", "DATETIME", "0"},
                                {"Last Played", "DATETIME", "0"},
                                {"Max Play Day", "INTEGER", "0"},
                                {"How Many Today", "INTEGER", "0"},
                                {"Max Play Week", "INTEGER", "0"},
                                {"How Many This Week", "INTEGER", "0"},
                                {"Max Month", "INTEGER", "0"},
                                {"How Many This Month", "INTEGER", "0"},
                                {"Valid Start time", "DATETIME", "0"},
                                {"Valid End Time", "DATETIME", "0"},
                                {"Valid Start Time2", "DATETIME", "0"},
                                {"Valid End Time2", "DATETIME", "0"},
                                {"Valid Monday", "BOOLEAN", "1"},
                                {"Valid Tuesday", "BOOLEAN", "1"},
                                {"Valid Wednesday", "BOOLEAN", "1"},
                                {"Valid Thursday", "BOOLEAN", "1"},
                                {"Valid Friday", "BOOLEAN", "1"},
                                {"Valid Saturday", "BOOLEAN", "1"},
                                {"Valid Sunday", "BOOLEAN", "1"},
                                {"Drive", "TEXT", "''"},
                                {"AliasDrive", "TEXT", "''"},
                                {"Reserved 32", "", nullptr},
                                {"AccessDate", "DATETIME", nullptr},
                                {"CreationDate", "DATETIME", nullptr},
                                {"Reserved 35", "", nullptr},
                                {"Reserved 36", "", nullptr},
                                {"Size", "REAL", "0"},
                                {"Format", "TEXT", "''"},
                                {"Source", "TEXT", "''"},
                                {"Mix Out", "REAL", "0"},
                                {"T40", "INTEGER", "0"},
                                {"C40", "INTEGER", "0"},
                                {"D40", "INTEGER", "0"},
                                {"AM40", "INTEGER", "0"},
                                {"RTW", "INTEGER", "0"},
                                {"Request This Month", "INTEGER", "0"},
                                {"Request AllTime", "INTEGER", "0"},
                                {"StartVol", "REAL", "0"},
                                {"Start Pos", "REAL", "0"},
                                {"End Pos", "REAL", "-1"},
                                {"FadeIn", "BOOLEAN", "0"},
                                {"FadeOut", "BOOLEAN", "0"},
                                {"Reserved 53", "", nullptr},
                                {"Schedule Select", "INTEGER", "0"},
                                {"Daily Reset", "DATETIME", kNow},
                                {"Weekly Reset", "DATETIME", kNow},
                                {"Monthly Reset", "DATETIME", kNow},
                                {"Length", "DATETIME", "0"},
                                {"Request Week1", "INTEGER", "0"},
                                {"Request Week2", "INTEGER", "0"},
                                {"Request Week3", "INTEGER", "0"},
                                {"Request Week4", "INTEGER", "0"},
                            }};
    return t;
}

const TableDef& typeLookupTableDef() {
    static const TableDef t{"Type Lookup", {{"TypeID", "KEY", nullptr}, {"Type", "TEXT", nullptr}}};
    return t;
}

const TableDef& categoryWeightsTableDef() {
    static const TableDef t{"Category Weights",
                            {{"WeightID", "KEY", nullptr},
                             {"Type", "TEXT", "''"},
                             {"ValidFiles", "TEXT", "'15'"},
                             {"ExcludeFiles", "TEXT", "'99'"}}};
    return t;
}

const TableDef& scheduleTableDef() {
    static const TableDef t{"Schedule",
                            {
                                {"ID", "KEY", nullptr},      {"Name", "TEXT", "''"},     {"Power", "BOOLEAN", "0"},
                                {"Use PL", "BOOLEAN", "0"},  {"DOMALL", "BOOLEAN", "1"}, {"DOM1", "INTEGER", "1"},
                                {"OvrSel", "INTEGER", "0"},  {"DOWALL", "BOOLEAN", "0"}, {"Mo", "BOOLEAN", "1"},
                                {"Tu", "BOOLEAN", "1"},      {"We", "BOOLEAN", "1"},     {"Th", "BOOLEAN", "1"},
                                {"Fr", "BOOLEAN", "1"},      {"Sa", "BOOLEAN", "1"},     {"Su", "BOOLEAN", "1"},
                                {"Type1", "TEXT", "''"},     {"STime", "DATETIME", "0"}, {"ETime", "DATETIME", "0"},
                                {"Run Now", "BOOLEAN", "0"},
                            }};
    return t;
}

const TableDef& playlistTableDef() {
    static const TableDef t{"Playlist",
                            {{"ID", "KEY", nullptr},
                             {"Song RecID", "INTEGER", "0"},
                             {"Playlist RecID", "INTEGER", "0"},
                             {"Entry Title", "TEXT", "''"},
                             {"Playlist Name", "TEXT", "''"},
                             {"Reserved 5", "", nullptr},
                             {"Play Order", "INTEGER", "0"}}};
    return t;
}

QStringList builtInCategories() {
    return {QStringLiteral("Always"),  QStringLiteral("AM"),  QStringLiteral("Country"), QStringLiteral("Dance"),
            QStringLiteral("Holiday"), QStringLiteral("Pop"), QStringLiteral("Rock"),    QStringLiteral("Xmas")};
}

QString weightsPlaceholderType() { return QStringLiteral("(none)"); }

QString dsearchQueryText() { return QStringLiteral("SELECT * FROM [Category Weights]"); }

bool EnsureSongIndexes(Database& db) {
    static const char* const kIndexes[] = {
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Source\" ON \"Recordings1\" (\"Source\")",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Sel\" ON \"Recordings1\" (\"Sel\")",
        // The rotation and block party turns: the selectable rows' keys in
        // the stored queries' orders. Only the rows whose Schedule Select is
        // above 0 have an entry, so the schedule evaluation's pass adds or
        // removes one entry of each for a row whose flag changes.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Selectable\" ON \"Recordings1\" (\"RecID\") "
        "WHERE \"Schedule Select\" > 0",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Block Party\" ON \"Recordings1\" (\"Artist\", \"Last Played\", "
        "\"RecID\") WHERE \"Schedule Select\" > 0",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Charts\" ON \"Recordings1\" (\"RecID\", \"T40\", \"C40\", \"D40\", "
        "\"AM40\")",
        // The library editor's sorts and its duplicate test, in the order without regard to case.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Long title\" ON \"Recordings1\" (\"Long title\" COLLATE NOCASE)",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Title\" ON \"Recordings1\" (\"Title\" COLLATE NOCASE)",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Artist\" ON \"Recordings1\" (\"Artist\" COLLATE NOCASE)",
        // Everything the schedule evaluation's marks read, so that it tells
        // from this index and the selectable rows' one whether any Schedule
        // Select flag changes without reading the table. It leaves the flag
        // out, so a changed flag does not touch it.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Marks\" ON \"Recordings1\" (\"Category\" COLLATE BINARY, "
        "\"Type\" COLLATE BINARY, \"Speed\" COLLATE BINARY, \"T40\", \"C40\", \"D40\", \"AM40\")",
        // The rows whose Schedule Select is neither 0 nor 1 (normally none).
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Other Flags\" ON \"Recordings1\" (\"RecID\") "
        "WHERE \"Schedule Select\" IS NOT 0 AND \"Schedule Select\" IS NOT 1",
        // The Categories, Max Plays and Most Plays sorts, in their orders.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Categories\" ON \"Recordings1\" (\"Category\", \"Speed\", \"Type\", "
        "\"Title\")",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Max Plays\" ON \"Recordings1\" (\"Max Play Day\" DESC, "
        "\"Max Play Week\" DESC, \"Max Month\" DESC, \"Title\")",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Most Played\" ON \"Recordings1\" (\"Total Request\" DESC, \"Title\")",
        // The least-played and last-played turns of rotation: the selectable
        // rows in the stored queries' orders, so neither sorts the library.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Least Played\" ON \"Recordings1\" (\"Total Request\") "
        "WHERE \"Schedule Select\" > 0",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Last Played\" ON \"Recordings1\" (\"Last Played\") "
        "WHERE \"Schedule Select\" > 0",
        // The hot list (the charted songs, a few dozen) and the songs with a
        // role in "Special Sort" order (the chart intros' query): each set
        // reads them whole, so they read only their own few entries. The
        // conditions are those of the stored queries, written alike, so the
        // queries find them.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Charted\" ON \"Recordings1\" (\"RecID\", \"T40\", \"C40\", "
        "\"D40\", \"AM40\") WHERE \"T40\" > 0 OR \"C40\" > 0 OR \"D40\" > 0 OR \"AM40\" > 0",
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Roles\" ON \"Recordings1\" (\"Source\", \"Title\", \"RecID\") "
        "WHERE \"Source\" <> ''",
    };
    // ---- The jukebox page's lists -------------------------------------------
    static const char* const kPageIndexes[] = {
        // "Current Requests": open requests first, then by title.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Current Requests\" ON \"Recordings1\" (\"Sel\" DESC, \"Title\")",
        // The category lists (a LIKE on three columns in title order): every
        // column they read, in their order, so they read no row of the table.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Title Categories\" ON \"Recordings1\" (\"Title\" COLLATE NOCASE, "
        "\"RecID\", \"Category\", \"Speed\", \"Type\")",
        // "PlayList Titles Only" (a LIKE on the file name, titles descending,
        // ties in key order): the rows in that order with the column it
        // tests, so it reads no row of the table and sorts nothing.
        "CREATE INDEX IF NOT EXISTS \"Recordings1 Playlist Titles\" ON \"Recordings1\" (\"Title\" COLLATE NOCASE DESC, "
        "\"RecID\", \"Long title\")",
    };
    // ---- end of the jukebox page's lists ----------------------------------
    // Indexes of earlier versions that carried Schedule Select in every
    // entry: each pass that changes most flags rewrote every one of their
    // entries. The partial indexes above take their place.
    static const char* const kRetired[] = {"Recordings1 Rotation", "Recordings1 Block", "Recordings1 Schedule"};
    if (!db.isOpen() || !db.isTable(QStringLiteral("Recordings1"))) return false;
    bool ok = true;
    for (const char* name : kRetired)
        ok = db.executeNative(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(name))) && ok;
    for (const char* sql : kIndexes) ok = db.executeNative(QString::fromLatin1(sql)) && ok;
    for (const char* sql : kPageIndexes) ok = db.executeNative(QString::fromLatin1(sql)) && ok;
    return ok;
}

bool EnsureStandardDefaults(Database& db) {
    if (!db.isOpen()) return false;
    const auto sql = db.scalar(
        QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Recordings1'"));
    if (!sql || sql->isNull()) return false;
    QString text = sql->toText();
    if (!text.contains(QLatin1String(kOldNow), Qt::CaseInsensitive)) return true;
    text.replace(QLatin1String(kOldNow), QLatin1String(SNV_NOW_EXPR), Qt::CaseInsensitive);
    // A changed default leaves every stored row as it is: only the table's
    // text in the schema changes (SQLite's documented way for defaults).
    const auto version = db.scalar(QStringLiteral("PRAGMA schema_version"));
    if (!version) return false;
    Transaction tx(db);
    bool ok = tx.active() && db.executeNative(QStringLiteral("PRAGMA writable_schema = ON")) &&
              db.executeNative(
                  QStringLiteral("UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = 'Recordings1'"),
                  {Value(text)}) &&
              db.executeNative(QStringLiteral("PRAGMA schema_version = %1").arg(version->toInt() + 1));
    db.executeNative(QStringLiteral("PRAGMA writable_schema = OFF"));
    ok = ok && tx.commit();
    if (!ok) return false;
    const auto check = db.scalar(QStringLiteral("PRAGMA quick_check"));
    return check && check->toText() == QLatin1String("ok");
}

bool CreateMusicDatabase(const QString& path, QString* error) {
    return CreateDatabaseFile(
        path,
        [](Database& db) {
            bool ok = true;
            for (const TableDef* t : {&songTableDef(), &typeLookupTableDef(), &categoryWeightsTableDef(),
                                      &scheduleTableDef(), &playlistTableDef()})
                ok = ok && createTable(db, *t);
            ok = ok && db.executeNative(QStringLiteral(
                           // The same name twice is refused; names differing in case are two categories.
                           "CREATE UNIQUE INDEX \"Type Lookup Type\" ON \"Type Lookup\" (\"Type\" COLLATE BINARY);"
                           "CREATE INDEX \"Playlist Playlist RecID\" ON \"Playlist\" (\"Playlist RecID\");"));
            ok = ok && EnsureSongIndexes(db);
            ok = ok &&
                 db.executeNative(
                     QStringLiteral("INSERT INTO \"Category Weights\" (\"Type\", \"ValidFiles\", \"ExcludeFiles\") "
                                    "VALUES (?1, '15', '99')"),
                     {Value(weightsPlaceholderType())});
            for (const QString& c : builtInCategories()) {
                ok = ok &&
                     db.executeNative(QStringLiteral("INSERT INTO \"Type Lookup\" (\"Type\") VALUES (?1)"), {Value(c)});
                ok = ok &&
                     db.executeNative(
                         QStringLiteral("INSERT INTO \"Category Weights\" (\"Type\", \"ValidFiles\", \"ExcludeFiles\") "
                                        "VALUES (?1, '15', '99')"),
                         {Value(c)});
            }
            // Keys below 20 mark the built-in categories; the ones the operator adds start at 20.
            ok = ok &&
                 db.executeNative(QStringLiteral("UPDATE sqlite_sequence SET seq = 19 WHERE name = 'Type Lookup'"));
            ok = ok && db.executeNative(QStringLiteral(
                           "INSERT INTO \"Schedule\" (\"Name\", \"Power\", \"Use PL\", \"DOMALL\", \"DOM1\", "
                           "\"OvrSel\", \"DOWALL\", "
                           "\"Mo\", \"Tu\", \"We\", \"Th\", \"Fr\", \"Sa\", \"Su\", \"Type1\", \"STime\", \"ETime\", "
                           "\"Run Now\") "
                           "VALUES ('Always', 1, 0, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, 1, 'Always', 0, 0, 0)"));
            ok = ok && db.createQueryDef(QStringLiteral("DSearch"), dsearchQueryText());
            return ok;
        },
        error);
}

}  // namespace snv
