/*
 * Serves the selection with rows of the song table and writes changed fields back. A run of the
 * song table, or of a plain query over it, is held as row keys, counted first and then read in
 * pages or whole, and rows are fetched by key; other sources go through an open recordset. Runs
 * and counts are kept under a stamp of the database's state, which writeFields carries forward
 * when its own write leaves them valid. Prepared statements and kept runs belong to one connection
 * and go when the database path changes. Weights and playlist entries come from data controls
 * instead.
 */
#include "player/selection/selection_data.h"

#include "platform/jetsql.h"
#include "platform/sqlitestmt.h"
#include "platform/text.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <unordered_map>

namespace snv::selection {

namespace {

// Rows of a source that cannot be held as keys. The recordset is shared with the store's kept run,
// so these rows stay usable after the store drops that run.
class RecordsetRows : public StageRows {
public:
    explicit RecordsetRows(std::shared_ptr<Recordset> rs) : rs_(std::move(rs)) {}
    int count() override { return static_cast<int>(rs_->RecordCount()); }
    // Finding the key moves the shared recordset to that position. A position out of range, a
    // failed move and a negative bookmark all give no key.
    std::optional<long long> keyAt(int pos) override {
        if (pos < 0 || pos >= count() || !rs_->setAbsolutePosition(pos)) return std::nullopt;
        const long long key = rs_->bookmark();
        if (key < 0) return std::nullopt;
        return key;
    }
    std::optional<SongRow> readAt(int pos) override {
        const std::vector<Value> values = rs_->rowAt(pos);
        if (values.empty()) return std::nullopt;
        SongRow row;
        // Copies as many values as both sides have: columns beyond song::Count are ignored, and
        // fields the recordset lacks keep the value a new SongRow gives them.
        const size_t n = std::min(values.size(), static_cast<size_t>(song::Count));
        for (size_t i = 0; i < n; ++i) row.f[i] = values[i];
        return row;
    }

    std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) override {
        const auto rowKey = keyAt(pos);
        if (!rowKey || ordinal < 0 || ordinal >= rs_->fieldCount()) return std::nullopt;
        // The database compares, with the column's own collation, as it
        // ordered the query.
        const QString field = detail::quoteIdentifier(rs_->fieldName(ordinal));
        Database db = rs_->database();
        // A null field counts as before any key, because SQLite puts nulls first in ascending
        // order; without the IS NULL test the comparison itself would yield null and the answer
        // would be unknown.
        const auto before = db.scalar(
            QStringLiteral("SELECT %1 IS NULL OR %1 < ?1 FROM [Recordings1] WHERE rowid = ?2").arg(field),
            {Value(key), Value(*rowKey)});
        if (!before || before->isNull()) return std::nullopt;
        return before->toInt() != 0;
    }

private:
    std::shared_ptr<Recordset> rs_;
};

const QString kSongTable = QStringLiteral("Recordings1");

// Rows of the song table changed on each connection, counted by an update
// hook that stays with the connection (one counter per connection, never
// freed, so a hook never points at a freed counter).
struct SongChanges {
    std::atomic<long long> n{0};
};

std::mutex& changesMutex() {
    static std::mutex m;
    return m;
}

// Access needs changesMutex held. The map is allocated once and not destroyed at exit, so a
// connection used while other static objects are being torn down still finds its counter.
std::unordered_map<sqlite3*, SongChanges*>& changesByConnection() {
    static auto* m = new std::unordered_map<sqlite3*, SongChanges*>();
    return *m;
}

// SQLite calls this for each inserted, updated or deleted row it reports. Changes in an attached
// or temporary database are left out by the test for main, even when a table there has the same
// name.
void countSongChange(void* arg, int, const char* dbName, const char* table, sqlite3_int64) {
    if (dbName && table && qstricmp(dbName, "main") == 0 && qstricmp(table, "Recordings1") == 0)
        static_cast<SongChanges*>(arg)->n.fetch_add(1, std::memory_order_relaxed);
}

// The count of song-table changes on the connection; from the first call
// on, every change is counted.
long long songChanges(sqlite3* h) {
    SongChanges* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(changesMutex());
        auto& m = changesByConnection();
        auto it = m.find(h);
        if (it == m.end()) it = m.emplace(h, new SongChanges()).first;
        c = it->second;
    }
    // The hook is set again on each call, which matters when a new connection gets the address of
    // a closed one: it finds the old counter in the map, but has no hook yet. The count then goes
    // on from its old value.
    sqlite3_update_hook(h, countSongChange, c);
    return c->n.load(std::memory_order_relaxed);
}

// The words a stored query's text may hold besides column names for its
// rows to depend on nothing but those columns (no functions, no other
// tables, nothing that changes with the clock).
bool plainWord(const QString& w) {
    // A word that is neither here nor a column's name, such as LIMIT, JOIN or a function, makes
    // columnsOfText give up, and the source is then read through a recordset. Adding a word
    // therefore widens which queries are held as keys and rewritten as text.
    static const char* const kWords[] = {"SELECT", "FROM",    "WHERE",  "ORDER",   "BY",     "ASC",    "DESC",
                                         "AND",    "OR",      "NOT",    "IS",      "NULL",   "LIKE",   "GLOB",
                                         "IN",     "BETWEEN", "ESCAPE", "COLLATE", "NOCASE", "BINARY", "RTRIM",
                                         "ROWID",  "AS",      "ALL",    "DISTINCT"};
    for (const char* k : kWords)
        if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
    return w.compare(kSongTable, Qt::CaseInsensitive) == 0;
}

// Where the last keyword `word` stands outside parentheses, quotes and
// brackets in a statement; -1 when nowhere.
int topLevelWord(const QString& sql, const char* word) {
    const QLatin1String w(word);
    int depth = 0, at = -1;
    const int len = static_cast<int>(sql.size());
    // The last match wins. In a query whose IN (SELECT ... ORDER BY ...) is followed by its own
    // ORDER BY, the inner word stands at depth 1 and is passed over, so the outer one is found.
    // The neighbour tests keep names such as ORDERS or MY_ORDER from matching.
    for (int i = 0; i < len; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            // A doubled quote needs no case of its own: 'it''s' is skipped as two texts side by
            // side, which ends at the same place.
            for (++i; i < len && sql[i] != close; ++i) {
            }
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && (i == 0 || !(sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_')) &&
                 sql.mid(i, w.size()).compare(w, Qt::CaseInsensitive) == 0 &&
                 (i + w.size() >= len || !(sql[i + w.size()].isLetterOrNumber() || sql[i + w.size()] == u'_')))
            at = i;
    }
    return at;
}

// For a key query ("SELECT rowid FROM ... ORDER BY ..., rowid"): the
// count of its rows, without its order; empty when its top-level ORDER BY
// cannot be found.
QString countOnly(const QString& keys) {
    // For example, SELECT rowid FROM [Recordings1] WHERE T40 > 0 ORDER BY T40, rowid becomes
    // SELECT count(*) FROM [Recordings1] WHERE T40 > 0.
    const QString head = QStringLiteral("SELECT rowid ");
    if (!keys.startsWith(head, Qt::CaseInsensitive)) return {};
    const int orderAt = topLevelWord(keys, "ORDER");
    if (orderAt < 0) return {};
    return QStringLiteral("SELECT count(*) ") + keys.mid(head.size(), orderAt - head.size()).trimmed();
}

}  // namespace

// What the store prepares for one record source. An entry whose keyed is false is remembered too,
// so an unfit source is not examined again while the same Statements live.
struct RecordsetSongStore::SourceStatements {
    bool keyed = false;  // the source is the song table or a query over it alone
    detail::Stmt keys;   // its keys in its order
    detail::Stmt among;  // of two keys, the ones that meet it, in its order
    // Also the key of counts_: two sources that differ just in their order have the same text here
    // and share one count.
    QString countSql;
    QString pageSql;
    detail::Stmt count;  // how many rows it has
    detail::Stmt page;   // ?1 of its keys from place ?2 on, in its order
};

// What is known so far of a run's keys. The count comes first, pages and spots are added as
// positions are asked for, and once all is set it answers alone. The window is shared by the kept
// run and the rows handed out, so keys read through one are there for the other.
struct RecordsetSongStore::KeyWindow {
    // Keys a page holds.
    static constexpr int kPage = 128;
    QString source;
    int count = 0;
    std::map<int, std::vector<long long>> pages;
    // Keys known at single places (a block read from where it begins).
    std::map<int, long long> spots;
    std::shared_ptr<const std::vector<long long>> all;
};

// Statements and column facts for one connection at one schema version. The position in types,
// names and isKey is the column's ordinal, the same number that FieldEdit carries.
struct RecordsetSongStore::Statements {
    sqlite3* handle = nullptr;
    long long schema = -1;
    detail::Stmt byKey;
    std::vector<ColumnType> types;
    std::vector<QString> names;
    std::vector<bool> isKey;
    // Keyed by the ordinals a write sets, in ascending order.
    std::map<std::vector<int>, detail::Stmt> updates;
    std::map<QString, SourceStatements> sources;
};

// The rows of a run kept as keys in order, read by key through the store.
class KeyRows : public StageRows {
public:
    // The link holds a plain pointer to the store, which the store's destructor clears. Rows that
    // outlive the store then return no row instead of following a dead pointer, though keys
    // already in memory can still be asked for.
    KeyRows(std::shared_ptr<RecordsetSongStore::KeyWindow> keys, std::shared_ptr<RecordsetSongStore::Link> link)
        : keys_(std::move(keys)), link_(std::move(link)) {}
    int count() override { return keys_->count; }
    std::optional<long long> keyAt(int pos) override {
        if (pos < 0 || pos >= count()) return std::nullopt;
        if (keys_->all) {
            if (static_cast<size_t>(pos) >= keys_->all->size()) return std::nullopt;
            return (*keys_->all)[static_cast<size_t>(pos)];
        }
        if (const auto spot = keys_->spots.find(pos); spot != keys_->spots.end()) return spot->second;
        // Position 300 lies on page 2 at place 44, as 2 * 128 is 256. A page is read when one of
        // its positions is first asked for.
        const int page = pos / RecordsetSongStore::KeyWindow::kPage;
        auto it = keys_->pages.find(page);
        if (it == keys_->pages.end()) {
            RecordsetSongStore* store = link_->store;
            if (!store || !store->readPage(*keys_, page)) return std::nullopt;
            it = keys_->pages.find(page);
            if (it == keys_->pages.end()) return std::nullopt;
        }
        const size_t at = static_cast<size_t>(pos % RecordsetSongStore::KeyWindow::kPage);
        // A page can hold fewer keys than the count promised, when rows went away after the
        // counting.
        if (at >= it->second.size()) return std::nullopt;
        return it->second[at];
    }
    std::optional<SongRow> readAt(int pos) override {
        const auto key = keyAt(pos);
        if (!key || !link_->store) return std::nullopt;
        return link_->store->readRow(*key);
    }
    std::optional<bool> sortsBefore(int pos, int ordinal, const QString& key) override {
        RecordsetSongStore* store = link_->store;
        // database() comes first because it may reopen the file and drop the statements;
        // prepareStatements then makes sure that names, used below, exists for the connection now
        // open.
        if (!store || !store->database().isOpen() || !store->prepareStatements()) return std::nullopt;
        // Searched by halving: every key at once costs less than a page at each step.
        if (!keys_->all && !store->readAll(*keys_)) return std::nullopt;
        const auto rowKey = keyAt(pos);
        if (!rowKey) return std::nullopt;
        const std::vector<QString>& names = store->stmts_->names;
        if (ordinal < 0 || ordinal >= static_cast<int>(names.size())) return std::nullopt;
        // The database compares, with the column's own collation, as it
        // ordered the query.
        const QString field = detail::quoteIdentifier(names[static_cast<size_t>(ordinal)]);
        const auto before = store->db_.scalar(
            QStringLiteral("SELECT %1 IS NULL OR %1 < ?1 FROM [Recordings1] WHERE rowid = ?2").arg(field),
            {Value(key), Value(*rowKey)});
        if (!before || before->isNull()) return std::nullopt;
        return before->toInt() != 0;
    }

    std::optional<RowRange> rangeWithLeft(int ordinal, const QString& left, int chars) override {
        // Keys read whole are halved in memory; else the rows before the
        // range are counted, and the range read from there while its rows
        // begin with `left` (a row that cannot be read counts as one that
        // does), as halving finds it in rows in the query's order.
        RecordsetSongStore* store = link_->store;
        if (keys_->all || !store) return std::nullopt;
        // The count of rows that sort before left is the position of the first row that does not,
        // provided the source is ordered ascending by this column.
        const auto first = store->countBefore(*keys_, ordinal, left);
        if (!first) return std::nullopt;
        // This just fetches the first keys ahead of the walk. When it finds nothing, keyAt falls
        // back to reading pages and the result is the same.
        store->readFrom(*keys_, ordinal, left, *first);
        int end = *first;
        for (; end < count(); ++end) {
            if (!keyAt(end)) break;
            const std::optional<SongRow> row = readAt(end);
            const Value v = row ? (*row)[ordinal] : Value();
            if (row && (v.isNull() || Left(v.toText(), chars).compare(left, Qt::CaseInsensitive) != 0)) break;
        }
        // The end is one past the last match: with matches at 40, 41 and 42 the range is 40 to 43,
        // and with none it is empty, 40 to 40.
        return RowRange{*first, end};
    }

private:
    std::shared_ptr<RecordsetSongStore::KeyWindow> keys_;
    std::shared_ptr<RecordsetSongStore::Link> link_;
};

// Rows already handed out share the link and see from the null pointer that the store is gone.
RecordsetSongStore::~RecordsetSongStore() { link_->store = nullptr; }

// Gives the connection for the path the data control names now, opening it when it is closed or
// the path has changed. Statements, runs and counts are dropped before db_ is replaced, since they
// hold statements, keys and stamps of the old database. Pointers into stmts_ taken before this
// call may be stale after it.
Database RecordsetSongStore::database() {
    const QString path = data3_().DatabaseName();
    if (!db_.isOpen() || path != dbPath_) {
        // The name may be in the program's Windows form (c:\ktrvsnv\dj1.mdb);
        // the engine maps it and tells a file on another computer by it.
        dropStatements();
        kept_.clear();
        counts_.clear();
        db_ = Database::open(path);
        dbPath_ = path;
    }
    return db_;
}

void RecordsetSongStore::dropStatements() { stmts_.reset(); }

// Two equal stamps mean that the song table and the schema have not changed in between. The parts
// are, in order, rows changed on this connection, commits by other connections, the schema version
// and the highest rowid; writeFields compares them by index, so the order matters. If one part
// cannot be read there is no stamp, and nothing is kept.
std::optional<RecordsetSongStore::Stamp> RecordsetSongStore::changeStamp() {
    sqlite3* h = db_.handle();
    if (!h) return std::nullopt;
    const long long changes = songChanges(h);
    const auto others = db_.scalar(QStringLiteral("PRAGMA data_version"));
    const auto schema = db_.scalar(QStringLiteral("PRAGMA schema_version"));
    // The highest rowid shows a delete of the whole table, which SQLite can carry out without
    // calling the update hook. An empty table counts as -1.
    const auto top = db_.scalar(QStringLiteral("SELECT max(rowid) FROM \"Recordings1\""));
    if (!others || !schema || !top) return std::nullopt;
    return Stamp{changes, others->toInt(), schema->toInt(), top->isNull() ? -1 : top->toInt()};
}

// Works on db_ as it is, so callers open it through database() first. The schema version is read
// each time; when it or the handle differs, a new Statements replaces the old one along with its
// sources and updates, and pointers from sourceStatements are no longer valid.
bool RecordsetSongStore::prepareStatements() {
    sqlite3* h = db_.handle();
    if (!h) return false;
    const auto schema = db_.scalar(QStringLiteral("PRAGMA schema_version"));
    if (!schema) return false;
    if (stmts_ && stmts_->handle == h && stmts_->schema == schema->toInt()) return true;
    auto s = std::make_shared<Statements>();
    s->handle = h;
    s->schema = schema->toInt();
    if (!s->byKey.prepare(h, QStringLiteral("SELECT * FROM \"Recordings1\" WHERE \"RecID\" = ?1"))) {
        stmts_.reset();
        return false;
    }
    sqlite3_stmt* st = s->byKey.get();
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        s->types.push_back(columnTypeFromDeclared(sqlite3_column_decltype(st, i)));
        const char* origin = sqlite3_column_origin_name(st, i);
        // A column without an origin gets an empty name rather than being left out, which keeps
        // the three lists in step with the ordinals.
        s->names.push_back(origin ? QString::fromUtf8(origin) : QString());
        const auto info = origin ? db_.columnInfo(kSongTable, QString::fromUtf8(origin)) : std::nullopt;
        s->isKey.push_back(info && info->integerKey);
    }
    stmts_ = std::move(s);
    return true;
}

// Tells, by ordinal, which columns decide a source's rows and their order, so that a write to
// other columns can leave a kept run alone. No value means this is unknown; such a source is not
// held as keys, and its runs do not survive a write.
std::optional<std::vector<bool>> RecordsetSongStore::columnsOf(const QString& recordSource) {
    if (!prepareStatements()) return std::nullopt;
    const QString name = db_.tableOrQueryName(recordSource.trimmed());
    if (name.isEmpty()) return std::nullopt;
    if (db_.isTable(name)) {
        // The table in key order depends on no column.
        if (name.compare(kSongTable, Qt::CaseInsensitive) == 0) return std::vector<bool>(stmts_->names.size(), false);
        return std::nullopt;
    }
    return columnsOfText(db_.queryDef(name).sql());
}

// A small scanner over the SQL text. Texts and numbers are skipped, names are matched against the
// columns, and one unknown word or a parameter ends the scan without an answer, so a query is
// accepted only when each of its words is understood.
std::optional<std::vector<bool>> RecordsetSongStore::columnsOfText(const QString& sql) {
    if (!prepareStatements()) return std::nullopt;
    const std::vector<QString>& names = stmts_->names;
    std::vector<bool> used(names.size(), false);
    auto word = [&](const QString& w, bool quoted) {
        // Columns are tried before keywords. A word that could be either is marked as a column,
        // which at worst makes a run move or drop a row's place needlessly. A quoted name must be
        // a column or the song table, as a keyword in quotes is just a name.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].compare(w, Qt::CaseInsensitive) == 0) {
                used[i] = true;
                return true;
            }
        }
        return quoted ? w.compare(kSongTable, Qt::CaseInsensitive) == 0 : plainWord(w);
    };
    const int len = static_cast<int>(sql.size());
    for (int i = 0; i < len;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'')) {
            // A text: up to its closing quote ('' inside is one quote).
            for (++i; i < len; ++i) {
                if (sql[i] != QLatin1Char('\'')) continue;
                if (i + 1 < len && sql[i + 1] == QLatin1Char('\'')) {
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            QString ident;
            for (++i; i < len; ++i) {
                if (sql[i] != close) {
                    ident += sql[i];
                    continue;
                }
                // Inside double quotes or backticks a doubled mark stands for one character of the
                // name. Brackets have no such escape, so the first closing bracket ends the name.
                if (close != QLatin1Char(']') && i + 1 < len && sql[i + 1] == close) {
                    ident += close;
                    ++i;
                    continue;
                }
                break;
            }
            ++i;
            if (!word(ident, true)) return std::nullopt;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const int from = i;
            while (i < len && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')))
                ++i;
            if (!word(sql.mid(from, i - from), false)) return std::nullopt;
        } else if (c.isDigit()) {
            while (i < len && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('.'))) ++i;
        } else if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char('@') || c == QLatin1Char('$')) {
            return std::nullopt;  // a parameter: not a plain stored query
        } else {
            ++i;
        }
    }
    return used;
}

// Finds or prepares the statements that let a source be held as keys, and returns null when it
// cannot be. The pointer stays good as more sources are added, because map entries do not move,
// but ends with the Statements that own it.
RecordsetSongStore::SourceStatements* RecordsetSongStore::sourceStatements(const QString& recordSource) {
    if (!prepareStatements()) return nullptr;
    auto found = stmts_->sources.find(recordSource);
    if (found == stmts_->sources.end()) {
        const QString name = db_.tableOrQueryName(recordSource.trimmed());
        QString keys, among;
        if (name.compare(kSongTable, Qt::CaseInsensitive) == 0 && db_.isTable(name)) {
            keys = QStringLiteral("SELECT rowid FROM \"Recordings1\" ORDER BY rowid");
            among = QStringLiteral("SELECT rowid FROM \"Recordings1\" WHERE rowid IN (?1, ?2) ORDER BY rowid");
        } else if (!name.isEmpty() && !db_.isTable(name) && columnsOf(recordSource)) {
            // Only the song table's columns and plain words: a query over it alone.
            const QString sql = db_.queryDef(name).sql();
            auto isTable = [this](const QString& n) { return db_.isTable(n); };
            keys = keyOnlySelect(sql, isTable);
            among = keysAmongSelect(sql, isTable);
        }
        sqlite3* h = stmts_->handle;
        // The entry is made before anything is prepared, so a failure leaves it with keyed false
        // and later calls return null straight away.
        SourceStatements& made = stmts_->sources[recordSource];
        // The key query without its closing semicolon, to count and page it.
        QString plain = keys.trimmed();
        while (plain.endsWith(u';')) plain = plain.chopped(1).trimmed();
        made.countSql = countOnly(plain);
        made.pageSql = plain + QStringLiteral(" LIMIT ?1 OFFSET ?2");
        // The tests run from left to right, so nothing is prepared from an empty text. All four
        // statements must succeed, because the callers use them without checking each one again.
        made.keyed = !keys.isEmpty() && !among.isEmpty() && !made.countSql.isEmpty() && made.keys.prepare(h, keys) &&
                     made.among.prepare(h, among) && made.count.prepare(h, made.countSql) &&
                     made.page.prepare(h, made.pageSql);
        found = stmts_->sources.find(recordSource);
    }
    return found->second.keyed ? &found->second : nullptr;
}

// Reads all keys of a source in its order. An error part way gives null rather than a short list,
// which would pass for the whole run.
std::shared_ptr<const std::vector<long long>> RecordsetSongStore::runKeys(SourceStatements& source) {
    sqlite3_stmt* st = source.keys.get();
    sqlite3_reset(st);
    auto keys = std::make_shared<std::vector<long long>>();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) keys->push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return nullptr;
    return keys;
}

// Brings a kept key list up to date after writes to columns its query uses. The moved rows are
// taken out, and each one that still meets the condition is put back at the place found by
// halving, with the database itself comparing two rows at a time.
bool RecordsetSongStore::placeMoved(KeptRun& run, SourceStatements& source) {
    // Beyond a few rows a new run costs less.
    constexpr size_t kMostMoved = 256;
    // The set drops duplicates: a row written three times is placed once.
    const std::set<long long> moved(run.moved.begin(), run.moved.end());
    if (moved.size() > kMostMoved) return false;
    auto keys = std::make_shared<std::vector<long long>>();
    keys->reserve(run.keys->size() + moved.size());
    // A new list is built because rows handed out earlier share the old one and must not see it
    // change.
    for (long long k : *run.keys)
        if (!moved.count(k)) keys->push_back(k);
    sqlite3_stmt* st = source.among.get();
    // The first of two rows in the query's order; nullopt when neither meets
    // its condition or the query fails.
    auto first = [st](long long a, long long b) -> std::optional<long long> {
        sqlite3_reset(st);
        sqlite3_bind_int64(st, 1, a);
        sqlite3_bind_int64(st, 2, b);
        const int rc = sqlite3_step(st);
        std::optional<long long> out;
        if (rc == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return std::nullopt;
        // Neither row meeting the condition comes back as -1, kept apart from no value, which here
        // means that the query failed.
        return out ? out : std::optional<long long>(-1);
    };
    for (long long key : moved) {
        // Asking with the same key twice tests the condition alone: the row comes back if it still
        // belongs to the query.
        const auto meets = first(key, key);
        if (!meets) return false;
        if (*meets != key) continue;  // no longer one of the query's rows
        // The other rows are in the query's order: halve them.
        size_t lo = 0, hi = keys->size();
        // Keys before lo sort earlier than the moved row, and those from hi on do not. With 7, 3,
        // 9, 5 in query order and 8 belonging before 5, mid is 2 and 9 is earlier, so lo becomes
        // 3; then 5 is not earlier, hi becomes 3, and 8 goes in at place 3.
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            const auto earlier = first((*keys)[mid], key);
            if (!earlier) return false;
            if (*earlier == (*keys)[mid]) lo = mid + 1;
            else hi = mid;
        }
        keys->insert(keys->begin() + static_cast<std::ptrdiff_t>(lo), key);
    }
    // The run is changed here at the end, so a failure above leaves its keys and its moved list as
    // they were.
    run.keys = std::move(keys);
    run.moved.clear();
    return true;
}

// Wraps a complete key list as rows. The window needs no source, since with all set no key is
// fetched from the database.
std::unique_ptr<StageRows> RecordsetSongStore::keyRows(std::shared_ptr<const std::vector<long long>> keys) {
    auto window = std::make_shared<KeyWindow>();
    window->count = static_cast<int>(keys->size());
    window->all = std::move(keys);
    return std::make_unique<KeyRows>(std::move(window), link_);
}

// Starts a run with its size alone, leaving the keys to be read when asked for. A count kept under
// an equal stamp is used again; without a stamp the rows are counted anew and the result is not
// kept.
std::shared_ptr<RecordsetSongStore::KeyWindow> RecordsetSongStore::countKeys(const QString& recordSource,
                                                                             SourceStatements& source,
                                                                             const std::optional<Stamp>& stamp) {
    auto window = std::make_shared<KeyWindow>();
    window->source = recordSource;
    auto known = counts_.find(source.countSql);
    if (stamp && known != counts_.end() && known->second.stamp == *stamp) {
        window->count = known->second.count;
        return window;
    }
    sqlite3_stmt* st = source.count.get();
    sqlite3_reset(st);
    const int rc = sqlite3_step(st);
    const long long n = rc == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_reset(st);
    if (n < 0) return nullptr;
    window->count = static_cast<int>(std::min<long long>(n, std::numeric_limits<int>::max()));
    // The count depends on the query's condition alone: the columns named
    // after "SELECT count(*)".
    if (stamp)
        counts_[source.countSql] = KeptCount{
            *stamp, window->count, columnsOfText(source.countSql.mid(QStringLiteral("SELECT count(*)").size()))};
    return window;
}

// Reads one page of keys; page 2 asks for 128 keys from offset 256. The page is stored only after
// the query ran to its end, so a failed read is tried again at the next request.
bool RecordsetSongStore::readPage(KeyWindow& window, int page) {
    // This goes before sourceStatements, because opening another database drops the statements
    // that the pointer would lead to.
    if (!database().isOpen()) return false;
    SourceStatements* source = sourceStatements(window.source);
    if (!source) return false;
    sqlite3_stmt* st = source->page.get();
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, KeyWindow::kPage);
    sqlite3_bind_int64(st, 2, static_cast<long long>(page) * KeyWindow::kPage);
    std::vector<long long> keys;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) keys.push_back(sqlite3_column_int64(st, 0));
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return false;
    window.pages[page] = std::move(keys);
    return true;
}

// Gives the position at which key would stand in a run ordered ascending by this column, as the
// number of the query's rows that are null there or smaller.
std::optional<int> RecordsetSongStore::countBefore(KeyWindow& window, int ordinal, const QString& key) {
    if (!database().isOpen() || !prepareStatements()) return std::nullopt;
    SourceStatements* source = sourceStatements(window.source);
    if (!source || ordinal < 0 || ordinal >= static_cast<int>(stmts_->names.size())) return std::nullopt;
    // The rows of the query for which sortsBefore holds: its condition and
    // the comparison, with the column's own collation.
    const QString field = detail::quoteIdentifier(stmts_->names[static_cast<size_t>(ordinal)]);
    const QString& sql = source->countSql;
    const int where = topLevelWord(sql, "WHERE");
    // The 5 skips the word WHERE. The old condition goes into parentheses because AND binds
    // tighter than OR: A OR B with the test added must become (A OR B) AND test, not A OR (B AND
    // test).
    auto counted = [&](const QString& test) {
        return where < 0
                   ? sql + QStringLiteral(" WHERE ") + test
                   : sql.left(where) + QStringLiteral("WHERE (") + sql.mid(where + 5) + QStringLiteral(") AND ") + test;
    };
    // Two counts rather than one with OR, so that each reads a range of the
    // query's index.
    const QString before = QStringLiteral("SELECT (%1) + (%2)")
                               .arg(counted(QStringLiteral("%1 < ?1").arg(field)),
                                    counted(QStringLiteral("%1 IS NULL").arg(field)));
    const auto n = db_.scalar(before, {Value(key)});
    if (!n || n->isNull()) return std::nullopt;
    // The table may have grown since the run was counted, so the result is held to the run's size
    // and the position stays within it.
    return static_cast<int>(std::min<long long>(n->toInt(), window.count));
}

// Fills spots for positions from first on. It returns nothing, as a failure here just leaves the
// keys to be read by page.
void RecordsetSongStore::readFrom(KeyWindow& window, int ordinal, const QString& key, int first) {
    // The keys from the first row that does not sort before `key` on, found
    // in the query's index rather than counted up to: a few dozen of them.
    constexpr int kBlock = 64;
    SourceStatements* source = sourceStatements(window.source);
    if (!source || !prepareStatements() || ordinal < 0 || ordinal >= static_cast<int>(stmts_->names.size())) return;
    QString keys = source->pageSql;
    const int order = topLevelWord(keys, "ORDER");
    const int where = topLevelWord(keys, "WHERE");
    if (order < 0 || (where > order)) return;
    const QString field = detail::quoteIdentifier(stmts_->names[static_cast<size_t>(ordinal)]);
    // The test takes ?3 because the page text already uses ?1 for the limit and ?2 for the offset.
    // Null fields fail it, in step with countBefore, which counted them as before the key.
    const QString test = QStringLiteral("%1 >= ?3").arg(field);
    const QString head = keys.left(order);
    const QString filtered = where < 0 ? head + QStringLiteral(" WHERE ") + test + u' '
                                       : head.left(where) + QStringLiteral("WHERE (") + head.mid(where + 5) +
                                             QStringLiteral(") AND ") + test + u' ';
    QueryRows rows;
    if (!rows.open(db_, filtered + keys.mid(order), {Value(kBlock), Value(0), Value(key)})) return;
    // With first at 40, the 64 keys go to positions 40 to 103, or fewer when the run or the query
    // ends sooner.
    for (int pos = first; pos < window.count && rows.next(); ++pos) window.spots[pos] = rows.value(0).toInt();
}

// Turns a window read in pages into one that holds all its keys. The count is set again from the
// list, as it may differ from the earlier count, and the pages are no longer needed.
bool RecordsetSongStore::readAll(KeyWindow& window) {
    if (!database().isOpen()) return false;
    SourceStatements* source = sourceStatements(window.source);
    if (!source) return false;
    auto keys = runKeys(*source);
    if (!keys) return false;
    window.count = static_cast<int>(keys->size());
    window.all = std::move(keys);
    window.pages.clear();
    return true;
}

// Opens a source and returns its rows, or null on failure. A run kept under the present stamp is
// used again, as whole keys, as a window or as a recordset; otherwise it is dropped and a new one
// is started, by keys where the source allows and through a recordset where not.
std::unique_ptr<StageRows> RecordsetSongStore::run(const QString& recordSource) {
    Database db = database();
    if (!db.isOpen()) return nullptr;
    data3_().setRecordSource(recordSource);
    // The stamp is taken before the rows are read. A change that lands during the reading then
    // makes the kept run look old at the next call, instead of being hidden under a newer stamp.
    const auto stamp = changeStamp();
    SourceStatements* keyed = sourceStatements(recordSource);
    auto it = kept_.find(recordSource);
    if (it != kept_.end()) {
        KeptRun& run = it->second;
        if (stamp && run.stamp == *stamp) {
            // A window whose keys were read whole since the last run becomes a key list, the form
            // in which placeMoved can correct it after writes.
            if (run.window && run.window->all) {
                run.keys = run.window->all;
                run.window.reset();
            }
            if (run.keys && keyed && (run.moved.empty() || placeMoved(run, *keyed))) return keyRows(run.keys);
            if (run.window && keyed) return std::make_unique<KeyRows>(run.window, link_);
            if (run.rows && run.rows->isOpen()) return std::make_unique<RecordsetRows>(run.rows);
        }
        // Reached when the stamp is old or the kept form could not be used, for instance when
        // placeMoved failed or had too many rows to place.
        kept_.erase(it);
    }
    if (keyed) {
        auto window = countKeys(recordSource, *keyed, stamp);
        if (!window) return nullptr;
        if (stamp) kept_[recordSource] = KeptRun{nullptr, nullptr, window, {}, *stamp, columnsOf(recordSource)};
        return std::make_unique<KeyRows>(std::move(window), link_);
    }
    auto rs = std::make_shared<Recordset>();
    if (!rs->open(db, recordSource)) return nullptr;
    if (stamp) kept_[recordSource] = KeptRun{rs, nullptr, nullptr, {}, *stamp, columnsOf(recordSource)};
    return std::make_unique<RecordsetRows>(std::move(rs));
}

// Reads the row as it stands now, so field changes made after the run was started are seen. A row
// that has since been deleted gives no value.
std::optional<SongRow> RecordsetSongStore::readRow(long long recId) {
    if (!database().isOpen() || !prepareStatements()) return std::nullopt;
    sqlite3_stmt* st = stmts_->byKey.get();
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, recId);
    if (sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_reset(st);
        return std::nullopt;
    }
    SongRow row;
    const int n = std::min(static_cast<int>(stmts_->types.size()), static_cast<int>(song::Count));
    for (int i = 0; i < n; ++i) row[i] = readColumn(st, i, stmts_->types[static_cast<size_t>(i)]);
    // The reset waits until the columns are read, because SQLite keeps their values only until the
    // statement is stepped or reset.
    sqlite3_reset(st);
    return row;
}

// Writes the edits of one row in a single UPDATE and then decides which kept runs and counts are
// still valid. An edit with an unknown ordinal, on the integer key, or with a value its column
// cannot take refuses the whole call before anything is written. False also means that no row has
// this key.
bool RecordsetSongStore::writeFields(long long recId, const std::vector<FieldEdit>& edits) {
    if (!database().isOpen() || !prepareStatements()) return false;
    Statements& s = *stmts_;
    // The values as the row's columns take them; the last edit of a field wins.
    std::map<int, Value> values;
    for (const auto& e : edits) {
        if (e.ordinal < 0 || e.ordinal >= static_cast<int>(s.types.size())) return false;
        const auto o = static_cast<size_t>(e.ordinal);
        if (s.isKey[o]) return false;
        const auto converted = convertForColumn(s.types[o], e.value);
        if (!converted) return false;
        values[e.ordinal] = *converted;
    }
    // With no edits there is nothing to write, and the answer is just whether the row exists.
    if (values.empty()) return readRow(recId).has_value();

    std::vector<int> ordinals;
    for (const auto& [o, v] : values) ordinals.push_back(o);
    // The ordinals come sorted out of the map, so edits of fields 5 and 12 use the same statement
    // in whichever order they were given.
    detail::Stmt& update = s.updates[ordinals];
    sqlite3* h = s.handle;
    if (!update) {
        QStringList sets;
        for (size_t i = 0; i < ordinals.size(); ++i)
            sets << QStringLiteral("%1 = ?%2")
                        .arg(detail::quoteIdentifier(s.names[static_cast<size_t>(ordinals[i])]))
                        .arg(i + 1);
        if (!update.prepare(h, QStringLiteral("UPDATE \"Recordings1\" SET %1 WHERE rowid = ?%2")
                                   .arg(sets.join(u','))
                                   .arg(ordinals.size() + 1))) {
            // Indexing the map above created an empty entry; it is removed so that the map holds
            // prepared statements only.
            s.updates.erase(ordinals);
            return false;
        }
    }
    // Taken right before the write, this also makes sure the update hook is in place, so that the
    // write itself is counted.
    const auto before = changeStamp();
    sqlite3_stmt* st = update.get();
    sqlite3_reset(st);
    int p = 1;
    // The map is walked in the same ascending order that numbered the parameters, which puts each
    // value at its own column; the key takes the number after the last.
    for (const auto& [o, v] : values) bindValue(st, p++, v);
    sqlite3_bind_int64(st, p, recId);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE) return false;
    db_.noteWrite();
    const int changed = sqlite3_changes(h);
    if (changed == 0) return false;

    // Runs whose columns this write left alone keep their rows; runs kept
    // as keys find the row's place again at their next run. That holds only
    // when nothing but this write changed the table between the two stamps:
    // a commit of another connection that landed meanwhile (or any other
    // change) drops every kept run.
    const auto after = changeStamp();
    // For one changed row the first part must go from, say, 41 to exactly 42 while the other three
    // stay equal. A larger step means that some other change came in between.
    const bool onlyThisWrite = before && after && (*after)[0] == (*before)[0] + changed &&
                               (*after)[1] == (*before)[1] && (*after)[2] == (*before)[2] &&
                               (*after)[3] == (*before)[3];
    if (!onlyThisWrite) {
        kept_.clear();
        counts_.clear();
    } else {
        // A count moves to the new stamp if it was current before the write and its condition uses
        // none of the written columns. Older counts, and those whose columns are unknown, are
        // dropped.
        for (auto it = counts_.begin(); it != counts_.end();) {
            KeptCount& c = it->second;
            bool touched = !c.columns;
            for (int o : ordinals)
                touched = touched ||
                          (static_cast<size_t>(o) < c.columns->size() && (*c.columns)[static_cast<size_t>(o)]);
            if (c.stamp == *before && !touched) {
                c.stamp = *after;
                ++it;
            } else {
                it = counts_.erase(it);
            }
        }
        for (auto& [source, run] : kept_) {
            // A run passed over here keeps its old stamp, so the next call of run for that source
            // drops it.
            if (run.stamp != *before || !run.columns) continue;
            if (run.window && run.window->all) {
                run.keys = run.window->all;
                run.window.reset();
            }
            bool touched = false;
            for (int o : ordinals)
                touched = touched ||
                          (static_cast<size_t>(o) < run.columns->size() && (*run.columns)[static_cast<size_t>(o)]);
            if (touched && run.keys) run.moved.push_back(recId);
            // An untouched run stays valid as it is, and a touched one held as whole keys stays
            // valid with the row noted in moved. A touched window or recordset keeps the old stamp
            // and is replaced at its next run.
            if (!touched || run.keys) run.stamp = *after;
        }
    }
    return true;
}

bool DataControlWeights::refresh() { return dsearch_().Refresh(); }

int DataControlWeights::rowCount() {
    Recordset& rs = dsearch_().Recordset();
    return rs.isOpen() ? static_cast<int>(rs.RecordCount()) : 0;
}

// Moves the data control's recordset to the row. The getters below and setCount each call it
// first, so rows can be asked for in any order, and a closed recordset or a failed move gives an
// empty value.
bool DataControlWeights::at(int row) {
    Recordset& rs = dsearch_().Recordset();
    return rs.isOpen() && rs.setAbsolutePosition(row);
}

Value DataControlWeights::type(int row) { return at(row) ? dsearch_().Recordset().value(1) : Value(); }

Value DataControlWeights::weight(int row) { return at(row) ? dsearch_().Recordset().value(2) : Value(); }

Value DataControlWeights::count(int row) { return at(row) ? dsearch_().Recordset().value(3) : Value(); }

// Writes through the recordset's edit cycle. Leaving early on a refused value calls CancelUpdate,
// so the record is not left in edit state for the next reader.
bool DataControlWeights::setCount(int row, const QString& text) {
    if (!at(row)) return false;
    Recordset& rs = dsearch_().Recordset();
    if (!rs.Edit()) return false;
    if (!rs.setValue(3, Value(text))) {
        rs.CancelUpdate();
        return false;
    }
    return rs.Update();
}

// Refreshes the control before reading, so the entries come from the present record source. A
// failed refresh and a playlist without records both give an empty list.
std::vector<PlaylistEntry> DataControlPlaylist::entries() {
    std::vector<PlaylistEntry> out;
    if (!dataPL_().Refresh()) return out;
    Recordset& rs = dataPL_().Recordset();
    if (rs.RecordCount() == 0) return out;
    // The entries keep the recordset's order and take its fields 1, 2 and 6.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) out.push_back({rs.value(1), rs.value(2), rs.value(6)});
    return out;
}

}  // namespace snv::selection
