/*
 * Opens SQLite files, runs statements on them and creates, copies, compacts or swaps whole
 * database files. Copies of a Database share one Connection, and a shared open finds a live
 * Connection by the file's canonical path before it makes a new one. The connections are also
 * listed weakly, so that the file functions can close whoever in this process uses a file before
 * they replace it. Query text in the Jet dialect passes through translate(), which asks the open
 * database which names are tables, and stored queries are kept as SQLite views. The functions that
 * write a new copy build it under a temporary name beside the target, sync it and then rename it,
 * so the target name does not show a half-written file.
 */
#include "platform/database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/dbfield.h"
#include "platform/dbfunctions.h"
#include "platform/file_replace.h"
#include "platform/jetsql.h"
#include "platform/paths.h"
#include "platform/process_identity.h"
#include "platform/recordset.h"
#include "platform/sqlitestmt.h"

namespace snv {

namespace detail {

// The state behind all copies of one Database. It can outlive its handle: after closeNow() the
// copies still point here but db is null, which is why isOpen() tests both.
struct Connection {
    sqlite3* db = nullptr;
    QString path;
    QString canonical;  // the file, to find every connection to it
    // Key of this connection's entry in the shared map. It stays empty for a separate or newly
    // created connection, and closeNow() then leaves the map alone.
    QString shareKey;
    // Raised by noteWrite(). A reader that remembers the number can tell that something may have
    // been written since.
    quint64 serial = 0;
    QString lastError;
    // Recordsets working on this connection, not owned. Each must be detached before it is
    // destroyed, because closeConnectionsWhere() calls close() through these pointers.
    std::vector<Recordset*> recordsets;
    ~Connection();
    void closeNow();
};

namespace {
// Open shared connections by canonical file path, and every connection.
// Used on the user-interface thread only.
std::map<QString, std::weak_ptr<Connection>>& sharedConnections() {
    // The references are weak: the map finds a live connection but does not keep it open. An entry
    // may therefore be expired, and users must lock it and test the result.
    static std::map<QString, std::weak_ptr<Connection>> m;
    return m;
}
std::vector<std::weak_ptr<Connection>>& allConnections() {
    static std::vector<std::weak_ptr<Connection>> v;
    return v;
}
}  // namespace

// Can run twice, first by an explicit close and later from the destructor, since it clears
// shareKey and db as it goes. The map entry goes first, so that a later shared open of the file
// makes a fresh connection instead of finding this closed one.
void Connection::closeNow() {
    if (!shareKey.isEmpty()) {
        auto& m = sharedConnections();
        auto it = m.find(shareKey);
        // In the destructor the weak reference to this object has already expired, so expired() is
        // the test that matches there. During an explicit close the pointer comparison matches. An
        // entry that by now belongs to another live connection under the same key is left in
        // place.
        if (it != m.end() && (it->second.expired() || it->second.lock().get() == this)) m.erase(it);
        shareKey.clear();
    }
    // The v2 close accepts statements that are not yet finalized: SQLite then frees the handle
    // when the last of them goes.
    if (db) sqlite3_close_v2(db);
    db = nullptr;
}

Connection::~Connection() { closeNow(); }

void attachRecordset(const Database& db, Recordset* rs) {
    if (auto c = db.connection()) c->recordsets.push_back(rs);
}

void detachRecordset(const Database& db, Recordset* rs) {
    if (auto c = db.connection())
        c->recordsets.erase(std::remove(c->recordsets.begin(), c->recordsets.end(), rs), c->recordsets.end());
}

}  // namespace detail

using detail::Connection;
using detail::errorText;
using detail::quoteIdentifier;
using detail::Stmt;

namespace {

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;
// A valid SELECT with one column and no rows. It stands in for a blank query text, because CREATE
// VIEW cannot do without a SELECT.
const char* const kEmptyQuery = "SELECT NULL AS \"Expr1000\" WHERE 0";

bool runPragma(sqlite3* db, const char* sql, QString* error, QByteArray* firstValue = nullptr) {
    Stmt st(db, QString::fromUtf8(sql));
    if (!st) {
        if (error) *error = errorText(db);
        return false;
    }
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        if (error) *error = errorText(db);
        return false;
    }
    if (firstValue && rc == SQLITE_ROW) *firstValue = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    return true;
}

// Whether a file named so lies on another computer (remote use): another
// drive letter or a network path. Native and relative paths are local.
bool onOtherComputer(const QString& programPath) {
    const bool drive = programPath.size() >= 2 && programPath[1] == QLatin1Char(':') && programPath[0].isLetter();
    const bool network = programPath.startsWith(QLatin1String("\\\\")) || programPath.startsWith(QLatin1String("//"));
    // A drive letter alone does not decide: a path that IsOnDriveC() accepts stays local. A path
    // such as /data/songs.db has neither form and is local too.
    return (drive || network) && !IsOnDriveC(programPath);
}

// Resolves symbolic links, so that two names of one file compare equal. Qt gives an empty
// canonical path for a file that does not exist; the absolute path then serves as the key.
QString canonicalOf(const QString& nativePath) {
    const QFileInfo fi(nativePath);
    const QString c = fi.canonicalFilePath();
    return c.isEmpty() ? fi.absoluteFilePath() : c;
}

// Opens the SQLite file and sets up a connection the way the program needs it.
std::shared_ptr<Connection> openConnection(const QString& path, bool create, bool remote, QString* error) {
    auto conn = std::make_shared<Connection>();
    conn->path = path;
    // Without the create flag a missing file is an error instead of a new, empty database.
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    const QByteArray native = QFile::encodeName(path);
    // SQLite usually hands out a handle even when opening fails, and the message is read from it.
    // The Connection owns that handle, so each early return below closes it through the
    // destructor.
    if (sqlite3_open_v2(native.constData(), &conn->db, flags, nullptr) != SQLITE_OK) {
        if (error) *error = conn->db ? errorText(conn->db) : QStringLiteral("out of memory");
        return nullptr;
    }
    sqlite3_extended_result_codes(conn->db, 1);
    // "Name" is always a column or table, never a string that happens to
    // match no column: a misspelt name fails instead of comparing with text.
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(conn->db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Set before the first read, so that the checks below already wait for a lock instead of
    // failing at once.
    sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
    // SQLite registers functions per connection, so each new handle needs them before it runs a
    // statement that uses them.
    if (!installJetFunctions(conn->db, error)) return nullptr;
    QByteArray mode;
    QString why;
    // The first read of the file tells whether it is a database at all.
    if (!runPragma(conn->db, "SELECT count(*) FROM sqlite_master", &why) ||
        !runPragma(conn->db, remote ? "PRAGMA journal_mode=DELETE" : "PRAGMA journal_mode=WAL", &why, &mode)) {
        if (error) *error = QStringLiteral("%1: %2").arg(path, why);
        return nullptr;
    }
    // WAL keeps its index in memory shared by the processes of one computer, so a remote file gets
    // the rollback journal, with FULL syncing. In WAL mode NORMAL can lose the latest commits at a
    // power failure but does not damage the database.
    runPragma(conn->db, remote ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr);
    // Lists walk a large song table in title order, not in storage order: a
    // page cache of up to 32 MB keeps such a walk from reading every page
    // from the file again.
    runPragma(conn->db, "PRAGMA cache_size=-32768", nullptr);
    // Worked out only now because a file being created exists on disk only after the first
    // statements above; before that its canonical path would be empty.
    conn->canonical = canonicalOf(path);
    auto& all = detail::allConnections();
    // Expired entries are dropped whenever a connection is added, so the list does not grow with
    // every open and close.
    all.erase(std::remove_if(all.begin(), all.end(), [](const std::weak_ptr<Connection>& w) { return w.expired(); }),
              all.end());
    all.push_back(conn);
    return conn;
}

QString fromStmtText(sqlite3_stmt* st, int col) {
    // A NULL column gives an empty string, as SQLite then returns a null pointer with length 0.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                             sqlite3_column_bytes(st, col));
}

// What SQLite may keep beside a database: the rollback journal, the write-ahead log and its index.
// They belong to one particular file; left beside another file put under the same name, they could
// be applied to it.
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

void removeJournals(const QString& path) {
    for (const char* suffix : kJournalSuffixes) QFile::remove(path + QLatin1String(suffix));
}

// Success means that the database file is gone afterwards, so a file that was never there also
// gives true. A journal that could not be removed does not change the result.
bool removeWithJournals(const QString& path) {
    QFile::remove(path);
    removeJournals(path);
    return !QFileInfo::exists(path);
}

// Renames without ever replacing an existing target.
bool renameNoReplace(const QString& from, const QString& to, QString* error) {
    const QByteArray f = QFile::encodeName(from);
    const QByteArray t = QFile::encodeName(to);
    // The kernel tests for the target and renames in one step, so a file that appears just before
    // the call is not overwritten.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    // Only these two errors mean that the operation is not supported. An existing target gives a
    // different error and goes straight to the message below. If the link fails as well, errno is
    // the one link() set.
    if (errno == EINVAL || errno == ENOSYS) {
        // File systems without the no-replace rename: a hard link fails on an existing target.
        if (::link(f.constData(), t.constData()) == 0) {
            ::unlink(f.constData());
            return true;
        }
    }
    if (error)
        *error = QStringLiteral("cannot rename %1 to %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(errno)));
    return false;
}

}  // namespace

Database::Database() = default;
Database::~Database() = default;
Database::Database(const Database&) = default;
Database& Database::operator=(const Database&) = default;
Database::Database(std::shared_ptr<Connection> c) : conn_(std::move(c)) {}

// Failure is reported as a Database that is not open, with the reason in error. The file must
// already exist; create() is the way to make one.
Database Database::open(const QString& programPath, QString* error, Sharing sharing) {
    if (programPath.isEmpty()) {
        if (error) *error = QStringLiteral("no database file named");
        return {};
    }
    const QString path = MapPath(programPath);
    const QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) {
        if (error) *error = QStringLiteral("database file not found: %1").arg(programPath);
        return {};
    }
    // The canonical path makes different spellings and links of one file share a single
    // connection.
    const QString key = fi.canonicalFilePath();
    auto& shared = detail::sharedConnections();
    if (sharing == Sharing::Shared) {
        auto it = shared.find(key);
        if (it != shared.end())
            if (auto live = it->second.lock()) return Database(live);
    }
    // The test for a remote file gets the path as the program wrote it, since it looks for a drive
    // letter or a network prefix.
    auto conn = openConnection(path, false, onOtherComputer(programPath), error);
    if (!conn) return {};
    if (sharing == Sharing::Shared) {
        // Registered only after the open succeeded, so a failed attempt leaves nothing in the map.
        conn->shareKey = key;
        shared[key] = conn;
    }
    return Database(conn);
}

// The new connection is not entered in the shared map, so a shared open of the same file while
// this one lives gets a connection of its own.
Database Database::create(const QString& programPath, QString* error) {
    const QString path = programPath.isEmpty() ? QString() : MapPath(programPath);
    if (path.isEmpty() || QFileInfo::exists(path)) {
        if (error)
            *error = path.isEmpty() ? QStringLiteral("no database file named")
                                    : QStringLiteral("file exists: %1").arg(programPath);
        return {};
    }
    auto conn = openConnection(path, true, onOtherComputer(programPath), error);
    if (!conn) {
        // Opening can create the file before a later setup step fails, and a leftover would make
        // the next attempt report that the file exists.
        QFile::remove(path);
        return {};
    }
    return Database(conn);
}

bool Database::isOpen() const { return conn_ && conn_->db; }
// Gives up this object's reference only. Other copies keep the connection open, and the file is
// closed when the last owner lets go.
void Database::close() { conn_.reset(); }
QString Database::path() const { return conn_ ? conn_->path : QString(); }
QString Database::lastError() const { return conn_ ? conn_->lastError : QStringLiteral("database not open"); }
sqlite3* Database::handle() const { return conn_ ? conn_->db : nullptr; }
quint64 Database::writeSerial() const { return conn_ ? conn_->serial : 0; }
void Database::noteWrite() {
    if (conn_) ++conn_->serial;
}

// Returns false in every case, so that a failing method can record its reason and return in one
// statement.
bool Database::setError(const QString& e) const {
    if (conn_) conn_->lastError = e;
    return false;
}

bool Database::execute(const QString& jetSql, const QList<Value>& params) {
    return executeNative(translate(jetSql), params);
}

// Without parameters the text goes to sqlite3_exec, which runs several statements separated by
// semicolons. With parameters it is prepared as one statement and params[0] is bound to position
// 1. The text must already be in SQLite's dialect; execute() translates first.
bool Database::executeNative(const QString& sql, const QList<Value>& params) {
    if (!isOpen()) return false;
    // Counted before the run and even if it fails, because a text of several statements can stop
    // at an error after the earlier ones have taken effect.
    noteWrite();
    if (params.isEmpty()) {
        char* msg = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_exec(conn_->db, utf8.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            setError(QString::fromUtf8(msg ? msg : "error"));
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    Stmt st(conn_->db, sql);
    if (!st) return setError(errorText(conn_->db));
    for (int i = 0; i < params.size(); ++i) bindValue(st.get(), i + 1, params[i]);
    int rc;
    // Rows are thrown away, but the statement has to be stepped to its end: only SQLITE_DONE shows
    // that it ran completely.
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) return setError(errorText(conn_->db));
    return true;
}

// Three outcomes: nullopt when the database is closed or the statement fails, an empty Value when
// there is no row, and otherwise the first column of the first row. The text is not translated
// from Jet.
std::optional<Value> Database::scalar(const QString& sql, const QList<Value>& params) {
    if (!isOpen()) return std::nullopt;
    Stmt st(conn_->db, sql);
    if (!st) {
        setError(errorText(conn_->db));
        return std::nullopt;
    }
    for (int i = 0; i < params.size(); ++i) bindValue(st.get(), i + 1, params[i]);
    const int rc = sqlite3_step(st.get());
    if (rc == SQLITE_DONE) return Value();
    if (rc != SQLITE_ROW) {
        setError(errorText(conn_->db));
        return std::nullopt;
    }
    // SQLite knows a declared type only for a plain table column; for an expression such as
    // count(*) it gives null.
    return readColumn(st.get(), 0, columnTypeFromDeclared(sqlite3_column_decltype(st.get(), 0)));
}

// Returns the name as it is stored, so a search for "songs" can give "Songs", or an empty string
// if there is none. NOCASE folds ASCII letters only. The first seven characters are compared to
// leave out SQLite's own tables.
QString Database::tableOrQueryName(const QString& name) const {
    if (!isOpen() || name.isEmpty()) return {};
    Stmt st(conn_->db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table','view') "
                                      "AND name = ?1 COLLATE NOCASE AND substr(name, 1, 7) <> 'sqlite_'"));
    bindValue(st.get(), 1, Value(name));
    if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
    return fromStmtText(st.get(), 0);
}

namespace {
QStringList namesOfType(sqlite3* db, const char* type) {
    QStringList out;
    Stmt st(db,
            QStringLiteral(
                "SELECT name FROM sqlite_master WHERE type = ?1 AND substr(name, 1, 7) <> 'sqlite_' ORDER BY rowid"));
    // SQLITE_STATIC makes SQLite use the caller's memory without copying it, so type must outlive
    // the statement. The callers pass string literals.
    sqlite3_bind_text(st.get(), 1, type, -1, SQLITE_STATIC);
    while (sqlite3_step(st.get()) == SQLITE_ROW) out << fromStmtText(st.get(), 0);
    return out;
}
}  // namespace

QStringList Database::queryDefNames() const { return isOpen() ? namesOfType(conn_->db, "view") : QStringList(); }
QStringList Database::tableNames() const { return isOpen() ? namesOfType(conn_->db, "table") : QStringList(); }

// False for a view, for an unknown name and for a closed database. translate() calls this for the
// names it needs to tell apart.
bool Database::isTable(const QString& name) const {
    if (!isOpen()) return false;
    Stmt st(conn_->db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    bindValue(st.get(), 1, Value(name));
    return sqlite3_step(st.get()) == SQLITE_ROW;
}

std::optional<Database::ColumnInfo> Database::columnInfo(const QString& table, const QString& column) const {
    if (!isOpen()) return std::nullopt;
    const char* declared = nullptr;
    const char* collation = nullptr;
    int notNull = 0, primaryKey = 0, autoinc = 0;
    if (sqlite3_table_column_metadata(conn_->db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                      &declared, &collation, &notNull, &primaryKey, &autoinc) != SQLITE_OK)
        return std::nullopt;
    ColumnInfo info;
    info.declaredType = QString::fromUtf8(declared ? declared : "");
    info.collation = QString::fromUtf8(collation ? collation : "");
    // The declared type must be exactly INTEGER in any letter case: a key column declared INT does
    // not count, as SQLite does not make it the row number.
    info.integerKey = primaryKey && info.declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    return info;
}

// The result depends on the tables present at the time of the call, so the same Jet text can
// translate differently after the schema has changed.
QString Database::translate(const QString& jetSql) const {
    return translateJetSql(jetSql, [this](const QString& n) { return isTable(n); });
}

namespace {

// Replaces (or makes) the view `name` with the SELECT `sql`, all or nothing.
bool writeView(Database& db, const QString& name, const QString& sql, bool replace, QString* error) {
    sqlite3* h = db.handle();
    auto exec = [&](const QString& s) {
        const QByteArray utf8 = s.toUtf8();
        char* msg = nullptr;
        if (sqlite3_exec(h, utf8.constData(), nullptr, nullptr, &msg) != SQLITE_OK) {
            if (error) *error = QString::fromUtf8(msg ? msg : "error");
            sqlite3_free(msg);
            return false;
        }
        return true;
    };
    // A savepoint works both inside a transaction the caller has open and on its own, where BEGIN
    // would fail inside one.
    if (!exec(QStringLiteral("SAVEPOINT snv_querydef"))) return false;
    // The old view has to go first, since its name is still taken. If the new text is refused, the
    // rollback below brings the old view back.
    bool ok = (!replace || exec(QStringLiteral("DROP VIEW ") + quoteIdentifier(name))) &&
              exec(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdentifier(name), sql));
    if (ok) {
        // A text naming a column or table that does not exist fails here.
        Stmt probe(h, QStringLiteral("SELECT * FROM ") + quoteIdentifier(name));
        if (!probe) {
            if (error) *error = errorText(h);
            ok = false;
        }
    }
    if (!ok) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; the RELEASE after it ends
        // it. Without that, a savepoint started outside a transaction would keep one open.
        exec(QStringLiteral("ROLLBACK TO snv_querydef"));
        exec(QStringLiteral("RELEASE snv_querydef"));
        return false;
    }
    db.noteWrite();
    return exec(QStringLiteral("RELEASE snv_querydef"));
}

}  // namespace

bool Database::createQueryDef(const QString& name, const QString& jetSql) {
    if (!isOpen()) return false;
    if (name.trimmed().isEmpty()) return setError(QStringLiteral("a query needs a name"));
    // Tables are searched as well as views, because SQLite keeps both in one set of names.
    if (!tableOrQueryName(name).isEmpty()) return setError(QStringLiteral("Object '%1' already exists.").arg(name));
    const QString sql = jetSql.trimmed().isEmpty() ? QString::fromLatin1(kEmptyQuery) : translate(jetSql);
    QString why;
    if (!writeView(*this, name, sql, false, &why)) return setError(why);
    return true;
}

QueryDef Database::queryDef(const QString& name) {
    if (!isOpen()) return {};
    Stmt st(conn_->db,
            QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE"));
    bindValue(st.get(), 1, Value(name));
    if (sqlite3_step(st.get()) != SQLITE_ROW) {
        setError(QStringLiteral("Item not found in this collection: %1").arg(name));
        return {};
    }
    // Passes on the stored spelling, not the caller's: QueryDef::sql() looks the name up with
    // exact case.
    return QueryDef(*this, fromStmtText(st.get(), 0));
}

// Returns the translated SQLite text, not the Jet text that was set. The head cut off here must
// stay the same as the one writeView() builds: a view stored as CREATE VIEW, quoted name, AS
// SELECT 1 gives "SELECT 1". A view whose text starts differently is returned whole.
QString QueryDef::sql() const {
    if (!isValid()) return {};
    Stmt st(db_.handle(), QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1"));
    bindValue(st.get(), 1, Value(name_));
    if (sqlite3_step(st.get()) != SQLITE_ROW) return {};
    const QString full = fromStmtText(st.get(), 0);
    const QString head = QStringLiteral("CREATE VIEW ") + quoteIdentifier(name_) + QStringLiteral(" AS ");
    return full.startsWith(head, Qt::CaseInsensitive) ? full.mid(head.size()) : full;
}

// If the new text does not work, writeView() rolls back and the query keeps its old definition.
bool QueryDef::setSQL(const QString& jetSql) {
    if (!isValid()) return false;
    const QString sql = jetSql.trimmed().isEmpty() ? QString::fromLatin1(kEmptyQuery) : db_.translate(jetSql);
    QString why;
    if (!writeView(db_, name_, sql, true, &why)) {
        db_.connection()->lastError = why;
        return false;
    }
    return true;
}

// IMMEDIATE takes the write lock at the start, so a competing writer is met here, after the busy
// timeout, and not halfway through the work. BEGIN also fails when the connection is already in a
// transaction; active_ is then false and the destructor leaves the outer transaction alone.
// Callers must test active() before writing.
Transaction::Transaction(Database& db) : db_(db) { active_ = db_.executeNative(QStringLiteral("BEGIN IMMEDIATE")); }

Transaction::~Transaction() {
    if (active_) db_.executeNative(QStringLiteral("ROLLBACK"));
}

bool Transaction::commit() {
    if (!active_) return false;
    active_ = false;
    return db_.executeNative(QStringLiteral("COMMIT"));
}

QueryRows::QueryRows() = default;
QueryRows::~QueryRows() = default;

// Prepares and binds but reads no row; the first next() does that. Whatever was open before is
// closed first, even if the new statement then fails.
bool QueryRows::open(const Database& db, const QString& sql, const QList<Value>& params) {
    close();
    if (!db.isOpen()) {
        error_ = QStringLiteral("database not open");
        return false;
    }
    auto st = std::make_unique<Stmt>(db.handle(), sql);
    if (!*st) {
        error_ = errorText(db.handle());
        return false;
    }
    for (int i = 0; i < params.size(); ++i) bindValue(st->get(), i + 1, params[i]);
    // This copy holds a reference to the connection for as long as the statement is in use.
    db_ = db;
    stmt_ = std::move(st);
    return true;
}

bool QueryRows::isOpen() const { return stmt_ != nullptr; }

// False means either the end of the rows or a failure; error_ is set only for a failure.
bool QueryRows::next() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_->get());
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) error_ = errorText(db_.handle());
    return false;
}

Value QueryRows::value(int column) const {
    if (!stmt_) return Value();
    return readColumn(stmt_->get(), column, columnTypeFromDeclared(sqlite3_column_decltype(stmt_->get(), column)));
}

// Runs the prepared statement again with new values, which saves preparing it for each row of a
// long series of writes. Rows it returns are discarded.
bool QueryRows::runWith(const QList<Value>& params) {
    if (!stmt_) return false;
    sqlite3_stmt* st = stmt_->get();
    // Values can be bound only to a statement that is reset. Clearing the old ones makes a
    // parameter that is missing from params NULL instead of keeping its value from the previous
    // run.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    for (int i = 0; i < params.size(); ++i) bindValue(st, i + 1, params[i]);
    db_.noteWrite();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) error_ = errorText(db_.handle());
    // Reset at once, so that the statement holds nothing of the database between runs.
    sqlite3_reset(st);
    return rc == SQLITE_DONE;
}

// The statement goes before db_, since dropping db_ may close the connection it was prepared on.
void QueryRows::close() {
    stmt_.reset();
    db_ = Database();
    error_.clear();
}

// Deletes the temporary copies that an interrupted run left beside a target and returns how many
// files went. For songs.db, .songs.db.copy-1a2b3c4d and .songs.db.compact-1a2b3c4d-wal match, but
// .songs.db.bak does not. It must not run while a copy to the same target is under way, whose
// files have the same form.
int RemoveWorkingFiles(const QString& targetPath) {
    if (targetPath.isEmpty()) return 0;
    const QFileInfo target(MapPath(targetPath));
    const QDir folder = target.absoluteDir();
    // The names tempBeside gives, with the journals SQLite may leave beside them.
    const QRegularExpression own(QStringLiteral("^\\.%1\\.(compact|copy)-[0-9a-f]{8}(-journal|-wal|-shm)?$")
                                     .arg(QRegularExpression::escape(target.fileName())));
    int removed = 0;
    // The pattern only narrows the listing; the expression decides. Hidden has to be asked for
    // because the names start with a dot.
    const QStringList names = folder.entryList({QStringLiteral(".") + target.fileName() + QStringLiteral(".*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names)
        if (own.match(name).hasMatch() && QFile::remove(folder.filePath(name))) ++removed;
    return removed;
}

// nullopt means that the question could not be answered, for example because the file is missing
// or is not a database; false means that it was read and has no such table.
std::optional<bool> DatabaseHasTable(const QString& programPath, const QString& table) {
    if (programPath.isEmpty()) return std::nullopt;
    const QString path = MapPath(programPath);
    if (!QFileInfo(path).isFile()) return std::nullopt;
    sqlite3* db = nullptr;
    const QByteArray native = QFile::encodeName(path);
    std::optional<bool> result;
    // Opened directly and not through openConnection(), so that a mere question does not change
    // the journal mode of the file.
    if (sqlite3_open_v2(native.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        Stmt st(db,
                QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
        if (st) {
            bindValue(st.get(), 1, Value(table));
            if (sqlite3_step(st.get()) == SQLITE_ROW) result = sqlite3_column_int(st.get(), 0) > 0;
        }
    }
    // Runs after a failed open too, since SQLite may have handed out a handle even then.
    if (db) sqlite3_close_v2(db);
    return result;
}

// Writes a compacted copy to a new file and leaves the source's content as it is. The target must
// not exist, both at the start and again at the final rename.
bool CompactDatabase(const QString& srcPath, const QString& dstPath, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString src = MapPath(srcPath);
    const QString dst = dstPath.isEmpty() ? QString() : MapPath(dstPath);
    if (dst.isEmpty() || QFileInfo::exists(dst)) return fail(QStringLiteral("target exists: %1").arg(dstPath));
    QString why;
    Database source = Database::open(src, &why, Database::Sharing::Separate);
    if (!source.isOpen()) return fail(why);

    const QFileInfo target(dst);
    // Beside the target, because a rename works only within one file system.
    const QString tmp = tempBeside(dst, "compact");
    auto removeTmp = [&] { removeWithJournals(tmp); };
    {
        Stmt vac(source.handle(), QStringLiteral("VACUUM INTO ?1"));
        if (!vac) return fail(errorText(source.handle()));
        bindValue(vac.get(), 1, Value(tmp));
        if (sqlite3_step(vac.get()) != SQLITE_DONE) {
            const QString e = errorText(source.handle());
            // Finalizes the failed statement before its output file is deleted. The error text is
            // taken before that, while it still belongs to this failure.
            vac = Stmt();
            removeTmp();
            return fail(QStringLiteral("%1: %2").arg(src, e));
        }
    }
    source.close();

    {
        // The copy must read back as a sound database before it takes the target's name.
        Database check = Database::open(tmp, &why, Database::Sharing::Separate);
        QByteArray result;
        const bool sound = check.isOpen() && runPragma(check.handle(), "PRAGMA quick_check", &why, &result) &&
                           result == "ok";
        check.close();
        if (!sound) {
            removeTmp();
            return fail(QStringLiteral("%1: the compacted copy is not sound (%2)")
                            .arg(src, why.isEmpty() ? QString::fromUtf8(result) : why));
        }
    }
    // Opening the copy for the check switches it to WAL, which can leave these two beside it. The
    // rename moves the main file alone, so they would stay behind under the temporary name.
    QFile::remove(tmp + QStringLiteral("-wal"));
    QFile::remove(tmp + QStringLiteral("-shm"));
    // The content must be on disk before the rename, or a power failure could leave the final name
    // on an incomplete file.
    if (!syncFile(tmp)) {
        removeTmp();
        return fail(QStringLiteral("cannot write %1").arg(tmp));
    }
    if (!renameNoReplace(tmp, dst, &why)) {
        removeTmp();
        return fail(why);
    }
    // Syncs the folder, which is where the new name is recorded.
    syncFile(target.absolutePath());
    return true;
}

namespace {

// Closes the open connections that `which` picks, the recordsets on them first.
int closeConnectionsWhere(const std::function<bool(const Connection&)>& which) {
    // Hold the connections while they close: closing a recordset may drop
    // the last other reference to its connection.
    std::vector<std::shared_ptr<Connection>> hit;
    for (const auto& w : detail::allConnections())
        if (auto c = w.lock(); c && c->db && which(*c)) hit.push_back(c);
    for (const auto& c : hit) {
        // Looped over as a copy, because a recordset that detaches itself while closing changes
        // the connection's own list.
        const std::vector<Recordset*> users = c->recordsets;
        for (Recordset* rs : users) rs->close();
        c->recordsets.clear();
        // Closes the handle even though Database objects still refer to the connection; from then
        // on their isOpen() is false and they have to be opened again.
        c->closeNow();
    }
    return static_cast<int>(hit.size());
}

}  // namespace

// Closes shared and separate connections of this process alike and returns how many there were.
// Other processes are not affected; DatabaseUser() tells about those.
int CloseConnections(const QString& programPath) {
    if (programPath.isEmpty()) return 0;
    const QString canonical = canonicalOf(MapPath(programPath));
    return closeConnectionsWhere([&canonical](const Connection& c) { return c.canonical == canonical; });
}

int CloseAllConnections() {
    return closeConnectionsWhere([](const Connection&) { return true; });
}

// Names who has the file in use. An empty result means that no user was found, or that there is no
// such file. When the question cannot be answered the text starts with "unknown", so a caller that
// tests for an empty string treats doubt as in use.
QString DatabaseUser(const QString& programPath) {
    if (programPath.isEmpty()) return QString();
    const QString path = MapPath(programPath);
    if (!QFileInfo(path).isFile()) return QString();
    const QString canonical = canonicalOf(path);
    // This has to come before the file is opened below. F_GETLK does not report locks of the
    // calling process, and closing any descriptor of a file drops all the POSIX locks this process
    // holds on it, which would take them from a live connection.
    for (const auto& w : detail::allConnections())
        if (auto c = w.lock(); c && c->db && c->canonical == canonical) return QStringLiteral("this program");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QStringLiteral("unknown (%1 cannot be opened: %2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    // SQLite's pending, reserved and shared locks of the unix file system
    // layer: the bytes from 1 GiB on, 512 of them.
    struct flock fl {};
    // Asks as a writer would, because a write lock conflicts with read locks and write locks
    // alike. One byte each for pending and reserved and 510 for shared make up the 512.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0x40000000;
    fl.l_len = 512;
    // F_GETLK takes no lock. It overwrites fl with a conflicting lock, or sets l_type to F_UNLCK
    // if there is none.
    const bool asked = ::fcntl(fd, F_GETLK, &fl) == 0;
    // Kept now, because close() may change errno before the message is built.
    const int error = errno;
    ::close(fd);
    if (!asked)
        return QStringLiteral("unknown (the locks of %1 cannot be asked: %2)")
            .arg(path, QString::fromLocal8Bit(std::strerror(error)));
    long long pid = fl.l_pid;
    if (fl.l_type == F_UNLCK) {
        // A connection that has not read yet holds no lock, but its
        // descriptor stays on the file it opened: a file put in its place
        // would be read beside that file's journal, or written through it.
        pid = processWithFileOpen(path);
        if (pid == 0) return QString();
    }
    if (pid <= 0) return QStringLiteral("a process of another computer");
    const QString name = processName(pid);
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid)
                          : QStringLiteral("process %1 (%2)").arg(pid).arg(name);
}

// Connections are closed first; otherwise they would go on working on the deleted file while a new
// one takes its name.
bool RemoveDatabaseFile(const QString& programPath) {
    if (programPath.isEmpty()) return false;
    CloseConnections(programPath);
    return removeWithJournals(MapPath(programPath));
}

// Creates the file and runs fill inside one transaction, so the result is either a complete
// database or no file. When fill returns false, the reason is taken from the database's
// lastError().
bool CreateDatabaseFile(const QString& path, const std::function<bool(Database&)>& fill, QString* error) {
    QString why;
    bool ok = false;
    {
        Database db = Database::create(path, &why);
        // Returns before the cleanup below, so a file that already existed under this name is not
        // deleted.
        if (!db.isOpen()) {
            if (error) *error = why;
            return false;
        }
        Transaction tx(db);
        ok = tx.active() && fill(db) && tx.commit();
        // Read before the block ends. There the transaction is destroyed before db, and a rollback
        // that fails would replace the text.
        if (!ok) why = db.lastError();
    }
    if (!ok) {
        RemoveDatabaseFile(path);
        if (error) *error = why;
    }
    return ok;
}

// Copies through SQLite's backup interface, so pages that are still in the source's log are
// included, which a plain file copy would miss. With replace false, an existing target is refused
// both here and at the rename.
bool BackupDatabase(const QString& srcPath, const QString& dstPath, bool replace, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const QString dst = dstPath.isEmpty() ? QString() : MapPath(dstPath);
    if (dst.isEmpty()) return fail(QStringLiteral("no target named"));
    if (!replace && QFileInfo::exists(dst)) return fail(QStringLiteral("target exists: %1").arg(dstPath));
    QString why;
    Database source = Database::open(srcPath, &why, Database::Sharing::Separate);
    if (!source.isOpen()) return fail(why);

    const QString tmp = tempBeside(dst, "copy");
    sqlite3* out = nullptr;
    const QByteArray native = QFile::encodeName(tmp);
    bool ok = sqlite3_open_v2(native.constData(), &out, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
              SQLITE_OK;
    if (ok) {
        sqlite3_busy_timeout(out, kBusyTimeoutMs);
        sqlite3_backup* b = sqlite3_backup_init(out, "main", source.handle(), "main");
        // -1 copies all pages in one call, so the copy shows a single state of the source.
        ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        if (b) sqlite3_backup_finish(b);
        // The backup calls leave their errors on the destination handle, so the text is read from
        // out while it is still open.
        if (!ok) why = errorText(out);
    } else {
        why = out ? errorText(out) : QStringLiteral("out of memory");
    }
    if (out) sqlite3_close(out);
    source.close();
    if (ok && !syncFile(tmp)) {
        ok = false;
        why = QStringLiteral("cannot write %1").arg(tmp);
    }
    if (ok) {
        if (replace) {
            // The old file's connections and journals must be gone before the new file takes the
            // name, or the old log could be applied to the new content.
            CloseConnections(dst);
            removeJournals(dst);
            ok = renameReplacing(tmp, dst, &why);
        } else {
            ok = renameNoReplace(tmp, dst, &why);
            if (ok) syncFile(QFileInfo(dst).absolutePath());
        }
    }
    if (!ok) {
        removeWithJournals(tmp);
        return fail(QStringLiteral("%1 -> %2: %3").arg(srcPath, dstPath, why));
    }
    return true;
}

bool ReplaceDatabaseFile(const QString& srcPath, const QString& dstPath, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (srcPath.isEmpty() || dstPath.isEmpty()) return fail(QStringLiteral("no file named"));
    const QString src = MapPath(srcPath);
    const QString dst = MapPath(dstPath);
    if (!QFileInfo(src).isFile()) return fail(QStringLiteral("file not found: %1").arg(srcPath));
    // When the last connection to a WAL database closes, SQLite normally moves the log into the
    // main file and removes it. Closing ours first therefore often lets the plain copy below do; a
    // log that still has content is then due to another user or an earlier crash. A missing log
    // has size 0.
    CloseConnections(srcPath);
    // A log that still holds pages belongs to the file: only the engine copies both.
    if (QFileInfo(src + QStringLiteral("-wal")).size() > 0) return BackupDatabase(srcPath, dstPath, true, error);
    // Source and target are the same file, so there is nothing to copy, and its journals must not
    // be deleted.
    if (canonicalOf(src) == canonicalOf(dst)) return true;

    const QString tmp = tempBeside(dst, "copy");
    if (!QFile::copy(src, tmp) || !syncFile(tmp)) {
        removeWithJournals(tmp);
        return fail(QStringLiteral("cannot copy %1 to %2").arg(srcPath, dstPath));
    }
    QString why;
    // Left until the copy is complete, so a copy that fails leaves the target and its connections
    // untouched.
    CloseConnections(dstPath);
    removeJournals(dst);
    if (!renameReplacing(tmp, dst, &why)) {
        removeWithJournals(tmp);
        return fail(why);
    }
    return true;
}

// Moves the source instead of copying it: after success its old name no longer exists.
bool RenameDatabaseOver(const QString& srcPath, const QString& dstPath, QString* error) {
    if (srcPath.isEmpty() || dstPath.isEmpty()) {
        if (error) *error = QStringLiteral("no file named");
        return false;
    }
    const QString src = MapPath(srcPath);
    const QString dst = MapPath(dstPath);
    if (!QFileInfo(src).isFile()) {
        if (error) *error = QStringLiteral("file not found: %1").arg(srcPath);
        return false;
    }
    // The rename moves the main file alone, so closing comes first to let SQLite bring its log
    // into that file.
    CloseConnections(srcPath);
    CloseConnections(dstPath);
    removeJournals(dst);
    return renameReplacing(src, dst, error);
}

}  // namespace snv

namespace snv {

namespace {
// SQLite calls this after a commit in WAL mode with the number of pages now in the log. It stores
// the number and does no checkpoint, which leaves the moment to the caller.
int noteLogPages(void* logPages, sqlite3*, const char*, int pages) {
    *static_cast<int*>(logPages) = pages;
    return SQLITE_OK;
}
}  // namespace

// SQLite's automatic checkpoint is itself such a hook, and a connection has room for one, so
// setting ours switches it off. logPages must stay valid and the connection open for as long as
// this object lives, as both are held as plain pointers.
DeferredCheckpoints::DeferredCheckpoints(const Database& db, int* logPages) : h_(db.handle()) {
    if (h_) sqlite3_wal_hook(h_, &noteLogPages, logPages);
}

DeferredCheckpoints::~DeferredCheckpoints() {
    // Puts the automatic checkpoint back, which also removes our hook and with it the pointer to
    // the caller's counter.
    if (h_) sqlite3_wal_autocheckpoint(h_, kAutoCheckpointPages);
}

// PASSIVE moves as many pages as it can without waiting for readers or writers, so some may stay
// in the log. The result is not reported.
void DeferredCheckpoints::checkpoint(const Database& db) {
    if (sqlite3* h = db.handle()) sqlite3_wal_checkpoint_v2(h, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

}  // namespace snv
