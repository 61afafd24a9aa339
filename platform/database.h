#pragma once
// The database engine: database files (named *.mdb, holding SQLite
// databases) opened for shared reading and writing, stored queries kept as
// views, and compaction into a new file.
//
// Paths are taken in the program's form ("c:\\ktrvsnv\\dj1.mdb",
// "d:\\music\\dj1.mdb") or as native paths; they pass through MapPath
// (paths.h).
//
// A file on this machine (IsOnDriveC of the path as given: drive c: or a
// native absolute path) is opened in WAL mode, a file on another computer
// (another drive letter, a network path; remote use) with the rollback
// journal, because WAL's shared memory index does not work across machines.
// (A file that another connection holds open in WAL mode stays in WAL mode:
// the journal mode can only change while nobody else has the file open.)
// Either way there is a busy timeout, so several connections (other windows'
// data controls, a second program) share a file, and a change written
// through one is seen by any query run afterwards.
// Connections install the text meanings of dbfunctions.h: text columns
// compare and sort without regard to case, LIKE ignores case, empty values
// sort first in ascending order, and a comparison with an empty value is
// unknown.
//
// Query texts handed to createQueryDef, QueryDef::setSQL, execute and
// Recordset sources are the program's own, in the Jet dialect (jetsql.h).
// Values from outside go through the parameter lists only.
//
// Failing calls return false (or an invalid object) and leave the reason in
// lastError(); nothing throws.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/value.h"

struct sqlite3;

namespace snv {

namespace detail {
struct Connection;
class Stmt;
}  // namespace detail

class QueryDef;
class Recordset;

class Database {
public:
    enum class Sharing {
        Shared,    // one connection per file for the whole program (data controls)
        Separate,  // a connection of its own
    };

    Database();
    ~Database();
    Database(const Database&);
    Database& operator=(const Database&);

    // Opens an existing database file for reading and writing.
    // Fails for a missing file, an empty path, or a file that is not a database.
    static Database open(const QString& path, QString* error = nullptr, Sharing sharing = Sharing::Shared);
    // Makes a new, empty database file; fails when the file exists.
    static Database create(const QString& path, QString* error = nullptr);

    bool isOpen() const;
    // Releases this handle; the file closes when no handle or recordset uses it.
    void close();
    QString path() const;
    QString lastError() const;

    // Runs a statement in the Jet dialect (translated) or native SQLite SQL,
    // with '?' parameters bound from params in order.
    bool execute(const QString& jetSql, const QList<Value>& params = {});
    bool executeNative(const QString& sql, const QList<Value>& params = {});
    // The first column of the first row of a native query (null when no row),
    // or nothing when the query fails.
    std::optional<Value> scalar(const QString& sql, const QList<Value>& params = {});

    // Stored queries (views). createQueryDef fails when any table or query of
    // that name exists (names compared without regard to case); an empty text
    // makes a query that returns no rows until its SQL is set.
    bool createQueryDef(const QString& name, const QString& jetSql = QString());
    // The stored query of that name (case ignored); invalid when there is none.
    QueryDef queryDef(const QString& name);
    QStringList queryDefNames() const;
    QStringList tableNames() const;
    // The stored spelling of a table or query name given in any case; empty when none.
    QString tableOrQueryName(const QString& name) const;
    bool isTable(const QString& name) const;
    // What the schema declares of a column of a table of the main database:
    // its declared type, its collation and whether it is the table's integer
    // key; nothing when there is no such column.
    struct ColumnInfo {
        QString declaredType;
        QString collation;
        bool integerKey = false;
    };
    std::optional<ColumnInfo> columnInfo(const QString& table, const QString& column) const;

    // The translation of a Jet text with this database's tables known (stable row order).
    QString translate(const QString& jetSql) const;

    // A counter raised by every write through this connection; recordsets use
    // it to know when their current row must be read again.
    quint64 writeSerial() const;
    void noteWrite();

    sqlite3* handle() const;
    std::shared_ptr<detail::Connection> connection() const { return conn_; }

private:
    explicit Database(std::shared_ptr<detail::Connection> c);
    bool setError(const QString& e) const;
    std::shared_ptr<detail::Connection> conn_;
};

// A stored query of a database, found by name.
class QueryDef {
public:
    QueryDef() = default;
    bool isValid() const { return db_.isOpen() && !name_.isEmpty(); }
    QString name() const { return name_; }
    // The query's text as the engine keeps it (SQLite dialect).
    QString sql() const;
    // Replaces the query's text at once; the old text stays when the new one
    // fails (for example a column that does not exist).
    bool setSQL(const QString& jetSql);
    QString lastError() const { return db_.lastError(); }

private:
    friend class Database;
    QueryDef(Database db, QString name) : db_(std::move(db)), name_(std::move(name)) {}
    Database db_;
    QString name_;
};

// Writes inside one transaction; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    bool active() const { return active_; }
    bool commit();

private:
    Database& db_;
    bool active_ = false;
};

// While it lives, a commit on the database never copies the write-ahead log
// back into the file (SQLite's automatic checkpoint, the slow part of a
// commit once the log is long); each commit notes the log's size in pages in
// `logPages`. Afterwards the automatic checkpoint is back. Work done in short
// slices uses it and copies the log back between slices (checkpoint()).
class DeferredCheckpoints {
public:
    // SQLite's own log size (pages) past which a commit copies it back.
    static constexpr int kAutoCheckpointPages = 1000;
    DeferredCheckpoints(const Database& db, int* logPages);
    ~DeferredCheckpoints();
    DeferredCheckpoints(const DeferredCheckpoints&) = delete;
    DeferredCheckpoints& operator=(const DeferredCheckpoints&) = delete;
    // Copies the log back as far as no reader holds it; never waits.
    static void checkpoint(const Database& db);

private:
    sqlite3* h_;
};

// The rows of a native query, read one at a time as they are stepped to
// (nothing is read in advance), so a long list can be read in slices. The
// values come as the columns store them, read as scalar() reads them.
class QueryRows {
public:
    QueryRows();
    ~QueryRows();
    QueryRows(const QueryRows&) = delete;
    QueryRows& operator=(const QueryRows&) = delete;

    // Prepares the query with its parameters; no row is read yet.
    bool open(const Database& db, const QString& sql, const QList<Value>& params = {});
    bool isOpen() const;
    // Steps to the next row: true on a row; false past the last row or on a
    // failure (lastError() then says why). The rows stay open either way.
    bool next();
    // A column of the row stepped to last.
    Value value(int column) const;
    // Runs the prepared statement again from its start with new parameters,
    // to its end: a write prepared once and run for many rows. False when a
    // step fails (lastError() then says why).
    bool runWith(const QList<Value>& params);
    void close();
    QString lastError() const { return error_; }

private:
    Database db_;
    std::unique_ptr<detail::Stmt> stmt_;
    QString error_;
};

// Closes every connection of this program to the database file at path (any
// handle, shared or separate): recordsets on them are closed, and the
// handles report isOpen() false from now on (a data control opens the file
// again at its next Refresh). Used before a file is replaced or copied as a
// file. Returns how many connections were closed.
int CloseConnections(const QString& path);
// Closes every connection of the program, on any file, as CloseConnections
// does: for a process that ends without its teardown, so that the last
// connection to a file in WAL mode copies the log back and removes the -wal
// and -shm files. No connection may be in use on another thread (a work
// beside the events, worker.h). Returns how many were closed.
int CloseAllConnections();

// Who else has the database file at path open, "" when nobody is known to:
// "process 1234 (sqlite3)" (the process's name where the system shows it),
// or "this program" for a connection of this program
// (never asked through the file: closing a second descriptor of it would
// drop the locks SQLite holds on it), or why the file's locks cannot be
// asked. Every connection in WAL mode (every copy of the program on this
// computer) holds SQLite's shared lock on the file for as long as it is
// open, and any connection holds it while it reads or writes: this answers
// also when a lock file beside the database was removed. Only advisory
// locks the kernel can report count; without a lock, a process of this
// computer that has the file open (a connection that has not read yet, a
// copy being made) is named too, so an idle connection in rollback mode is
// seen only on this computer (not a copy in remote use).
QString DatabaseUser(const QString& path);

// Copies the database src into dst through SQLite's backup, so the copy is
// whole even while other connections use src. The copy is made under a
// temporary name beside dst and renamed to dst only when it is complete:
// with replace an existing dst is replaced (its connections are closed
// first), without it an existing dst makes the call fail. src must be a
// database.
bool BackupDatabase(const QString& src, const QString& dst, bool replace, QString* error = nullptr);

// Copies the file src over dst (made or replaced) as a file: the
// connections of this program to both are closed first, the copy goes to a
// temporary name beside dst and is renamed over it, and leftover journal
// files of the old dst are removed. A src whose write-ahead log still holds
// data is copied through BackupDatabase instead, so nothing of it is lost.
bool ReplaceDatabaseFile(const QString& src, const QString& dst, QString* error = nullptr);

// Renames src over dst (same file system), closing this program's
// connections to both first and removing dst's leftover journal files; an
// existing dst is replaced in one step, never deleted first.
bool RenameDatabaseOver(const QString& src, const QString& dst, QString* error = nullptr);

// Removes a database file and its journal files; true when the file is gone.
bool RemoveDatabaseFile(const QString& path);

// Makes a new database file (failing when it exists) and fills it inside one
// transaction; fill returns false when a step failed. A new file is whole or
// absent: on any failure the file and its journals are removed and the
// reason is left in *error.
bool CreateDatabaseFile(const QString& path, const std::function<bool(Database&)>& fill, QString* error = nullptr);

namespace detail {
// Recordsets register with their connection so CloseConnections can close them.
void attachRecordset(const Database& db, Recordset* rs);
void detachRecordset(const Database& db, Recordset* rs);
}  // namespace detail

// Removes the working files that CompactDatabase, BackupDatabase and
// ReplaceDatabaseFile leave beside target when they are cut short (a crash
// or a kill while they write): ".<name>.compact-<hex>" and
// ".<name>.copy-<hex>" in target's folder, with their journal files. Only
// names of that pattern for this target are touched; call it only while no
// other copy of the program can be writing to target. Returns how many
// files were removed.
int RemoveWorkingFiles(const QString& target);

// Whether the file at path reads as a database that holds a table of that
// name. The file is only read (a zero-byte file stays zero bytes). Nothing when the file is missing or no database at
// all.
std::optional<bool> DatabaseHasTable(const QString& path, const QString& table);

// Compacts the database file src into the new file dst. The
// copy is made under a temporary name in dst's folder, checked, and renamed
// to dst, so dst exists afterwards only when the compaction succeeded. src is
// not changed. Fails when dst exists already (as the classic engine did),
// when src is missing or not a sound database, or when writing fails.
bool CompactDatabase(const QString& src, const QString& dst, QString* error = nullptr);

}  // namespace snv
