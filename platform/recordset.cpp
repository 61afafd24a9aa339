/*
 * Runs a table, a stored query or SQL text and lets a caller walk, search and edit the result.
 * run() picks one of two forms: a result drawn from one table, with its integer key among the
 * columns, keeps the ordered keys and reads rows on demand; another result is held whole and
 * cannot be edited. Moves end in moveTo(), once the observer has agreed. Edit() and AddNew() fill
 * a buffer, setValue() changes it and Update() writes it. OrderedRows reads rows in rising order
 * with one pass of the query, checked against the same keys.
 */
#include "platform/recordset.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/jetsql.h"
#include "platform/sqlitestmt.h"

namespace snv {

using detail::errorText;
using detail::quoteIdentifier;
using detail::Stmt;
using Action = RecordsetObserver::Action;

namespace {
const char* const kNoCurrentRow = "No current record.";
const char* const kNotOpen = "The recordset is not open.";
}  // namespace

// The state behind a recordset. cols, the keys or rows, and pos belong together: run() sets them
// and close() clears them. During an edit buffer and dirty have one entry for each column;
// leaveEdit() empties both.
struct Recordset::Impl {
    struct Column {
        QString name;
        ColumnType type = ColumnType::Any;
        QString baseColumn;  // the table column it comes from (write-through)
        bool isKey = false;
    };

    Database db;
    QString source;
    QList<Value> params;
    QString sql;
    QString tableName;  // the source is this table ...
    QString viewName;   // ... or this stored query
    bool open = false;
    std::vector<Column> cols;

    // Rows of one table, read by key on demand ...
    bool keyed = false;
    QString baseTable;
    int keyCol = -1;
    // One rowid for each row, in the recordset's order; pos is an index into this list. The list
    // is taken when the query runs, so a row changed later keeps its place until Requery().
    std::vector<qint64> keys;
    Stmt fetch;
    QString defaultsSql;
    // A new row's defaults and its insert, prepared once and run again for
    // every new row (reset after each run, so neither holds the database).
    Stmt defaults;
    Stmt insert;
    QString insertSql;
    // ... or the whole result held (read-only queries).
    std::vector<std::vector<Value>> rows;

    long long pos = 0;       // -1 before the first row, size() past the last
    bool onDeleted = false;  // the current row was deleted and no move has been made since

    // The current row as last read from its table.
    std::vector<Value> cache;
    qint64 cacheKey = 0;
    // The database's writeSerial() when the row was read. Another serial makes the cached row
    // stale.
    quint64 cacheSerial = 0;
    bool cacheValid = false;
    bool cacheMissing = false;

    EditMode mode = EditMode::None;
    std::vector<Value> buffer;
    std::vector<bool> dirty;
    Bookmark lastModified = -1;

    // The last failure. Only a successful open() clears it, so it tells something only after a
    // call that failed.
    QString error;
    RecordsetObserver* observer = nullptr;

    long long size() const { return keyed ? static_cast<long long>(keys.size()) : static_cast<long long>(rows.size()); }
    bool fail(const QString& e) {
        error = e;
        return false;
    }
    bool failNoRow() { return fail(QString::fromLatin1(kNoCurrentRow)); }

    bool run();
    bool readRowByKey(qint64 key, std::vector<Value>& out);
    bool ensureCurrent();
    void leaveEdit() {
        mode = EditMode::None;
        buffer.clear();
        dirty.clear();
    }
};

// Runs the prepared fetch for one key. The reset at the start makes the statement ready to bind
// again; the one at the end keeps it from holding a read open on the database. When the row is
// gone, or the step fails, `out` is left as it was.
bool Recordset::Impl::readRowByKey(qint64 key, std::vector<Value>& out) {
    sqlite3_stmt* st = fetch.get();
    sqlite3_reset(st);
    sqlite3_bind_int64(st, 1, key);
    if (sqlite3_step(st) != SQLITE_ROW) {
        sqlite3_reset(st);
        return false;
    }
    out.resize(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) out[i] = readColumn(st, static_cast<int>(i), cols[i].type);
    sqlite3_reset(st);
    return true;
}

// Makes the cache hold the row at pos. The caller must have checked that pos is on a row, because
// keys is indexed without a test. A missing row is remembered too, so asking for it again under
// the same serial runs no second query.
bool Recordset::Impl::ensureCurrent() {
    if (!keyed) return true;
    const qint64 key = keys[static_cast<size_t>(pos)];
    if (cacheValid && cacheKey == key && cacheSerial == db.writeSerial()) return !cacheMissing;
    cacheKey = key;
    cacheSerial = db.writeSerial();
    cacheValid = true;
    cacheMissing = !readRowByKey(key, cache);
    return !cacheMissing;
}

// Runs the query: takes its columns and where they come from, and the ordered row keys.
bool Recordset::Impl::run() {
    sqlite3* h = db.handle();
    Stmt st(h, sql);
    if (!st) return fail(errorText(h));
    for (int i = 0; i < params.size(); ++i) bindValue(st.get(), i + 1, params[i]);

    const int n = sqlite3_column_count(st.get());
    cols.assign(static_cast<size_t>(n), Column());
    // The result counts as keyed until a column speaks against it: an expression has no table or
    // origin column, and a column of a second table leaves no single table to write to. The loop
    // still goes on, because each column needs its name and type in either form.
    keyed = n > 0;
    baseTable.clear();
    keyCol = -1;
    for (int i = 0; i < n; ++i) {
        Column& c = cols[static_cast<size_t>(i)];
        c.name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        c.type = columnTypeFromDeclared(sqlite3_column_decltype(st.get(), i));
        const char* table = sqlite3_column_table_name(st.get(), i);
        const char* origin = sqlite3_column_origin_name(st.get(), i);
        if (!table || !origin) {
            keyed = false;
            continue;
        }
        const QString t = QString::fromUtf8(table);
        if (baseTable.isEmpty()) baseTable = t;
        else if (baseTable != t) keyed = false;
        c.baseColumn = QString::fromUtf8(origin);
        const char* declared = nullptr;
        int notNull = 0, primaryKey = 0, autoinc = 0;
        if (sqlite3_table_column_metadata(h, "main", table, origin, &declared, nullptr, &notNull, &primaryKey,
                                          &autoinc) == SQLITE_OK &&
            primaryKey && declared && QByteArray(declared).toUpper() == "INTEGER") {
            // In SQLite a column declared INTEGER PRIMARY KEY is the rowid under another name. Its
            // value in the result therefore finds the row again in the fetch, the UPDATE and the
            // DELETE, which ask by rowid.
            c.isKey = true;
            if (keyCol < 0) keyCol = i;
        }
    }
    if (keyCol < 0) keyed = false;

    keys.clear();
    rows.clear();
    defaults = Stmt();
    insert = Stmt();
    insertSql.clear();
    if (keyed) {
        // The ordered keys, from a query that selects only them when the
        // order is total (it ends in the key), else from the query itself.
        auto isTable = [this](const QString& n) { return db.isTable(n); };
        QString keysSql;
        if (!tableName.isEmpty())
            keysSql = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(quoteIdentifier(tableName));
        else if (!viewName.isEmpty()) keysSql = keyOnlySelect(db.queryDef(viewName).sql(), isTable);
        else keysSql = keyOnlySelect(sql, isTable);
        Stmt keysOnly;
        int keyAt = 0;
        if (!keysSql.isEmpty() && keysOnly.prepare(h, keysSql)) {
            for (int i = 0; i < params.size(); ++i) bindValue(keysOnly.get(), i + 1, params[i]);
        } else {
            // The query itself has not been stepped yet, so it can still deliver the keys. They
            // then stand in column keyCol, while a query for keys alone has them in column 0.
            keysOnly = std::move(st);
            keyAt = keyCol;
        }
        int rc;
        while ((rc = sqlite3_step(keysOnly.get())) == SQLITE_ROW)
            keys.push_back(sqlite3_column_int64(keysOnly.get(), keyAt));
        if (rc != SQLITE_DONE) return fail(errorText(h));
        QStringList names;
        // Selected in the order of cols, so that column i of a fetched row is field i, even where
        // the query gave the field another name.
        for (const auto& c : cols) names << quoteIdentifier(c.baseColumn);
        const QString fetchSql =
            QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(names.join(u','), quoteIdentifier(baseTable));
        if (!fetch.prepare(h, fetchSql)) return fail(errorText(h));
        // The defaults a new row takes, as one query evaluated at each AddNew.
        std::map<QString, QString> defaults;
        // The default comes as the text of an SQL expression, or as null when the column declares
        // none. For a key, a column with DEFAULT 'x' and one without a default, the query built
        // below is SELECT NULL,('x'),(NULL). The key stays NULL because SQLite assigns it at the
        // insert.
        Stmt info(h, QStringLiteral("SELECT name, dflt_value FROM pragma_table_info(?1)"));
        bindValue(info.get(), 1, Value(baseTable));
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            const auto* dv = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
            defaults[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)))] =
                dv ? QString::fromUtf8(dv) : QStringLiteral("NULL");
        }
        QStringList exprs;
        for (const auto& c : cols) {
            auto it = defaults.find(c.baseColumn);
            exprs << (c.isKey || it == defaults.end() ? QStringLiteral("NULL")
                                                      : QLatin1Char('(') + it->second + QLatin1Char(')'));
        }
        defaultsSql = QStringLiteral("SELECT ") + exprs.join(u',');
    } else {
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
            std::vector<Value> row(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row[static_cast<size_t>(i)] = readColumn(st.get(), i, cols[static_cast<size_t>(i)].type);
            rows.push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) return fail(errorText(h));
    }
    // On an empty result 0 equals size(), so there is no current row and Eof() and Bof() both
    // hold.
    pos = 0;
    onDeleted = false;
    cacheValid = false;
    leaveEdit();
    return true;
}

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() { close(); }

bool Recordset::open(const Database& db, const QString& source, const QList<Value>& params) {
    // The old result goes first, so even an open that fails at once leaves nothing of it. The
    // observer stays, as close() does not touch it.
    close();
    if (!db.isOpen()) return d->fail(QStringLiteral("The database is not open."));
    d->db = db;
    detail::attachRecordset(d->db, this);
    d->source = source;
    d->params = params;
    const QString name = db.tableOrQueryName(source.trimmed());
    d->tableName.clear();
    d->viewName.clear();
    if (!name.isEmpty()) {
        // The source is taken as a name before it is taken as SQL. A table is ordered by rowid, so
        // that its rows have a definite order; a stored query keeps the order it defines.
        d->sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(name);
        if (db.isTable(name)) {
            d->sql += QStringLiteral(" ORDER BY rowid");
            d->tableName = name;
        } else {
            d->viewName = name;
        }
    } else {
        d->sql = db.translate(source);
    }
    if (!d->run()) {
        const QString e = d->error;
        close();
        d->error = e;
        return false;
    }
    d->open = true;
    d->error.clear();
    if (d->observer) d->observer->rowChanged();
    return true;
}

// Can be called at any time, also on a recordset never opened. The statements are released before
// the database they were prepared on is let go.
void Recordset::close() {
    detail::detachRecordset(d->db, this);
    d->fetch = Stmt();
    d->defaults = Stmt();
    d->insert = Stmt();
    d->insertSql.clear();
    d->keys.clear();
    d->rows.clear();
    d->cols.clear();
    d->cache.clear();
    d->cacheValid = false;
    d->leaveEdit();
    d->open = false;
    d->keyed = false;
    d->pos = 0;
    d->onDeleted = false;
    d->lastModified = -1;
    d->db = Database();
}

bool Recordset::isOpen() const { return d->open; }

bool Recordset::Requery() {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (!d->run()) {
        // A run that failed can leave part of the keys or rows behind. Emptying both leaves the
        // recordset open, but with no rows.
        d->keys.clear();
        d->rows.clear();
        return false;
    }
    if (d->observer) d->observer->rowChanged();
    return true;
}

// The end of every move: drops an edit not yet saved, clamps the target to -1 (before the first
// row) or size() (past the last), and tells the observer. The cache is dropped even when the
// position stays the same, so a move also reads the row afresh. Callers ask mayLeave() first,
// while the edit still exists.
bool Recordset::moveTo(long long target, Action action) {
    d->leaveEdit();
    const long long n = d->size();
    d->pos = target < 0 ? -1 : (target >= n ? n : target);
    d->onDeleted = false;
    d->cacheValid = false;
    if (d->observer) d->observer->rowChanged();
    return true;
}

namespace {
// Asks the observer before leaving the row (the data control saves its bound controls here).
bool mayLeave(RecordsetObserver* o, Action a) { return !o || o->aboutToLeaveRow(a); }
}  // namespace

bool Recordset::MoveFirst() {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (!mayLeave(d->observer, Action::MoveFirst)) return false;
    if (d->size() == 0) return d->failNoRow();
    return moveTo(0, Action::MoveFirst);
}

bool Recordset::MoveLast() {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (!mayLeave(d->observer, Action::MoveLast)) return false;
    if (d->size() == 0) return d->failNoRow();
    return moveTo(d->size() - 1, Action::MoveLast);
}

bool Recordset::MoveNext() {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (!d->onDeleted && Eof()) return d->failNoRow();
    if (!mayLeave(d->observer, Action::MoveNext)) return false;
    // Delete() takes the key out of the list, so pos is already the index of the following row.
    // With keys 10, 20, 30 and 20 deleted at position 1, the list is 10, 30, and staying at 1
    // gives 30.
    return moveTo(d->onDeleted ? d->pos : d->pos + 1, Action::MoveNext);
}

bool Recordset::MovePrevious() {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (!d->onDeleted && Bof()) return d->failNoRow();
    if (!mayLeave(d->observer, Action::MovePrevious)) return false;
    // From past the end this lands on the last row; from the first row it goes to -1, where Bof()
    // holds. After a delete, pos - 1 is the row before the deleted one.
    return moveTo(d->pos - 1, Action::MovePrevious);
}

bool Recordset::Move(long long rows) {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (d->size() == 0) return d->failNoRow();
    if (!mayLeave(d->observer, Action::Bookmark)) return false;
    // A deleted row leaves a gap just before pos, so a forward move counts from pos - 1. After 20
    // is deleted from 10, 20, 30, Move(1) goes from 0 to 1, which is 30; Move(-1) counts from 1
    // and reaches 10.
    const long long from = (d->onDeleted && rows > 0) ? d->pos - 1 : d->pos;
    return moveTo(from + rows, Action::Bookmark);
}

bool Recordset::Eof() const {
    if (!d->open || d->size() == 0) return true;
    // When the last row has just been deleted, pos equals size(), but this is not the end until a
    // move is made. If that was the only row, the test above already answers true.
    return d->pos >= d->size() && !d->onDeleted;
}

bool Recordset::Bof() const {
    if (!d->open || d->size() == 0) return true;
    return d->pos < 0;
}

long long Recordset::RecordCount() const { return d->open ? d->size() : 0; }

bool Recordset::hasCurrentRow() const { return d->open && !d->onDeleted && d->pos >= 0 && d->pos < d->size(); }

// A deleted row has no position, so this is -1 until the next move.
long long Recordset::AbsolutePosition() const { return hasCurrentRow() ? d->pos : -1; }

bool Recordset::setAbsolutePosition(long long position) {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    if (position < 0 || position >= d->size()) return d->fail(QStringLiteral("Invalid position %1.").arg(position));
    if (!mayLeave(d->observer, Action::Bookmark)) return false;
    return moveTo(position, Action::Bookmark);
}

int Recordset::fieldCount() const { return static_cast<int>(d->cols.size()); }

QString Recordset::fieldName(int ordinal) const {
    if (ordinal < 0 || ordinal >= fieldCount()) return {};
    return d->cols[static_cast<size_t>(ordinal)].name;
}

int Recordset::fieldOrdinal(const QString& name) const {
    // When two fields share a name, the first one is found.
    for (size_t i = 0; i < d->cols.size(); ++i)
        if (d->cols[i].name.compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    return -1;
}

ColumnType Recordset::fieldType(int ordinal) const {
    if (ordinal < 0 || ordinal >= fieldCount()) return ColumnType::Any;
    return d->cols[static_cast<size_t>(ordinal)].type;
}

QStringList Recordset::fieldNames() const {
    QStringList out;
    for (const auto& c : d->cols) out << c.name;
    return out;
}

Value Recordset::value(int ordinal) const {
    if (ordinal < 0 || ordinal >= fieldCount()) {
        d->error = QStringLiteral("Item not found in this collection.");
        return {};
    }
    const auto i = static_cast<size_t>(ordinal);
    // During an edit the buffer answers, so the caller sees what setValue() stored. It answers for
    // a new row too, which has no position, and so this stands before the test for a current row.
    if (d->mode != EditMode::None) return d->buffer[i];
    if (!hasCurrentRow()) {
        d->error = QString::fromLatin1(kNoCurrentRow);
        return {};
    }
    if (!d->keyed) return d->rows[static_cast<size_t>(d->pos)][i];
    if (!d->ensureCurrent()) {
        d->error = QStringLiteral("Record is deleted.");
        return {};
    }
    return d->cache[i];
}

bool Recordset::setValue(int ordinal, const Value& v) {
    if (d->mode == EditMode::None) return d->fail(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (ordinal < 0 || ordinal >= fieldCount()) return d->fail(QStringLiteral("Item not found in this collection."));
    const auto& col = d->cols[static_cast<size_t>(ordinal)];
    // The key ties the buffer to its row: Update() finds the row by the key in the list, so a
    // changed key would leave that list pointing at nothing.
    if (col.isKey) return d->fail(QStringLiteral("Field '%1' cannot be updated.").arg(col.name));
    const auto converted = convertForColumn(col.type, v);
    if (!converted)
        return d->fail(QStringLiteral("Data type conversion error: '%1' for field '%2'.").arg(v.toText(), col.name));
    // Reached only after a successful conversion, so a refused value leaves the buffer as it was.
    // A field counts as dirty once it is set, even to the value it had.
    d->buffer[static_cast<size_t>(ordinal)] = *converted;
    d->dirty[static_cast<size_t>(ordinal)] = true;
    return true;
}

bool Recordset::updatable() const { return d->open && d->keyed; }

bool Recordset::Edit() {
    if (!updatable())
        return d->fail(d->open ? QStringLiteral("The recordset is not updatable.") : QString::fromLatin1(kNotOpen));
    // The new row is given up first, so that the edit applies to the current row. An Edit() during
    // an Edit() starts again from the stored row and loses what was set.
    if (d->mode == EditMode::AddNew) CancelUpdate();
    if (!hasCurrentRow()) return d->failNoRow();
    if (!d->ensureCurrent()) return d->fail(QStringLiteral("Record is deleted."));
    d->mode = EditMode::Edit;
    d->buffer = d->cache;
    d->dirty.assign(d->cols.size(), false);
    return true;
}

bool Recordset::AddNew() {
    if (!updatable())
        return d->fail(d->open ? QStringLiteral("The recordset is not updatable.") : QString::fromLatin1(kNotOpen));
    if (!mayLeave(d->observer, Action::AddNew)) return false;
    sqlite3* h = d->db.handle();
    // Prepared at the first new row after the query ran; run() and close() drop it, since its text
    // follows the columns.
    if (!d->defaults && !d->defaults.prepare(h, d->defaultsSql)) return d->fail(errorText(h));
    sqlite3_stmt* st = d->defaults.get();
    if (sqlite3_step(st) != SQLITE_ROW) {
        const QString error = errorText(h);
        sqlite3_reset(st);
        return d->fail(error);
    }
    d->buffer.assign(d->cols.size(), Value());
    for (size_t i = 0; i < d->cols.size(); ++i) d->buffer[i] = readColumn(st, static_cast<int>(i), d->cols[i].type);
    sqlite3_reset(st);
    // The defaults are shown but not marked dirty. Update() leaves them out of the INSERT, and
    // SQLite applies its own, so a default that depends on the time is evaluated again when the
    // row is stored.
    d->dirty.assign(d->cols.size(), false);
    d->mode = EditMode::AddNew;
    if (d->observer) d->observer->rowChanged();
    return true;
}

bool Recordset::Update() {
    if (d->mode == EditMode::None) return d->fail(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    sqlite3* h = d->db.handle();
    QStringList names;
    std::vector<size_t> which;
    // Only fields that were set are written, so the others keep what the table holds by now, not
    // what the buffer copied.
    for (size_t i = 0; i < d->cols.size(); ++i)
        if (d->dirty[i]) {
            names << quoteIdentifier(d->cols[i].baseColumn);
            which.push_back(i);
        }
    const QString table = quoteIdentifier(d->baseTable);

    if (d->mode == EditMode::Edit) {
        const qint64 key = d->keys[static_cast<size_t>(d->pos)];
        if (!which.empty()) {
            QStringList sets;
            // Each field takes its place in the list as its parameter number, and the key comes
            // after the last. Two dirty fields a and b give SET "a" = ?1,"b" = ?2 WHERE rowid =
            // ?3.
            for (int i = 0; i < names.size(); ++i) sets << QStringLiteral("%1 = ?%2").arg(names[i]).arg(i + 1);
            Stmt st(h, QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3")
                           .arg(table, sets.join(u','), QString::number(which.size() + 1)));
            if (!st) return d->fail(errorText(h));
            for (size_t i = 0; i < which.size(); ++i) bindValue(st.get(), static_cast<int>(i + 1), d->buffer[which[i]]);
            sqlite3_bind_int64(st.get(), static_cast<int>(which.size() + 1), key);
            // On an error the edit stays open with its buffer, so the caller can correct a value
            // and call Update() again, or give up with CancelUpdate().
            if (sqlite3_step(st.get()) != SQLITE_DONE) return d->fail(errorText(h));
            d->db.noteWrite();
            // No row with that key was left to change, so it was deleted in the meantime and the
            // edit has nothing to apply to.
            if (sqlite3_changes(h) == 0) {
                d->leaveEdit();
                return d->fail(QStringLiteral("Record is deleted."));
            }
        }
        d->lastModified = key;
        d->leaveEdit();
        d->cacheValid = false;
        return true;
    }

    // A new row.
    QString sql;
    // SQL has no INSERT with an empty column list, so a new row in which no field was set needs
    // this form.
    if (which.empty()) {
        sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
    } else {
        QStringList marks;
        for (size_t i = 0; i < which.size(); ++i) marks << QStringLiteral("?%1").arg(i + 1);
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u','));
    }
    // The text depends on which fields are dirty, so rows that set the same fields share one
    // prepared statement. The remembered text is cleared first, so a failed prepare is not taken
    // for a usable one.
    if (!d->insert || d->insertSql != sql) {
        d->insertSql.clear();
        if (!d->insert.prepare(h, sql)) return d->fail(errorText(h));
        d->insertSql = sql;
    }
    sqlite3_stmt* st = d->insert.get();
    sqlite3_clear_bindings(st);
    for (size_t i = 0; i < which.size(); ++i) bindValue(st, static_cast<int>(i + 1), d->buffer[which[i]]);
    if (sqlite3_step(st) != SQLITE_DONE) {
        const QString error = errorText(h);
        sqlite3_reset(st);
        return d->fail(error);
    }
    // The rowid must be read before another insert on this connection replaces it.
    const qint64 key = sqlite3_last_insert_rowid(h);
    sqlite3_reset(st);
    d->db.noteWrite();
    const long long oldSize = d->size();
    // The new key goes to the end whatever the query's order or filter says; Requery() puts the
    // row in its proper place.
    d->keys.push_back(key);
    // A new row does not become the current one; LastModified() leads to it. With 3 rows and pos
    // 3, the new row takes index 3, so pos goes to 4 to stay past the end. After a delete of the
    // last row pos stays, and MoveNext() then reaches the new row.
    if (d->pos >= oldSize && !d->onDeleted) d->pos = d->size();  // past the end stays past the end
    d->lastModified = key;
    d->leaveEdit();
    d->cacheValid = false;
    if (d->observer) d->observer->rowChanged();
    return true;
}

void Recordset::CancelUpdate() {
    const bool wasAdding = d->mode == EditMode::AddNew;
    d->leaveEdit();
    // While a row was being added the fields showed its defaults; now they show the current row
    // again, so the observer must hear of it. Giving up an Edit() sends no such call.
    if (wasAdding && d->observer) d->observer->rowChanged();
}

bool Recordset::Delete() {
    if (!updatable())
        return d->fail(d->open ? QStringLiteral("The recordset is not updatable.") : QString::fromLatin1(kNotOpen));
    if (d->mode == EditMode::AddNew) CancelUpdate();
    if (!hasCurrentRow()) return d->failNoRow();
    if (!mayLeave(d->observer, Action::Delete)) return false;
    d->leaveEdit();
    sqlite3* h = d->db.handle();
    const qint64 key = d->keys[static_cast<size_t>(d->pos)];
    Stmt st(h, QStringLiteral("DELETE FROM %1 WHERE rowid = ?1").arg(quoteIdentifier(d->baseTable)));
    if (!st) return d->fail(errorText(h));
    sqlite3_bind_int64(st.get(), 1, key);
    if (sqlite3_step(st.get()) != SQLITE_DONE) return d->fail(errorText(h));
    d->db.noteWrite();
    const bool existed = sqlite3_changes(h) > 0;
    // The key goes even when the row was already gone from the table, though the call then reports
    // a failure. pos is left alone and now indexes the next row; onDeleted keeps that row from
    // being taken for the current one before a move is made.
    d->keys.erase(d->keys.begin() + d->pos);
    d->onDeleted = true;
    d->cacheValid = false;
    if (!existed) return d->fail(QStringLiteral("Record is deleted."));
    return true;
}

Recordset::EditMode Recordset::editMode() const { return d->mode; }

Recordset::Bookmark Recordset::bookmark() const {
    if (!hasCurrentRow()) {
        d->error = QString::fromLatin1(kNoCurrentRow);
        return -1;
    }
    // A key stays with its row across a Requery(). A position, used for a held result, is good
    // only for the run it came from.
    return d->keyed ? d->keys[static_cast<size_t>(d->pos)] : d->pos;
}

bool Recordset::setBookmark(Bookmark b) {
    if (!d->open) return d->fail(QString::fromLatin1(kNotOpen));
    long long target = -1;
    if (d->keyed) {
        // A search through the whole list, so its cost grows with the number of rows.
        const auto it = std::find(d->keys.begin(), d->keys.end(), b);
        if (it != d->keys.end()) target = it - d->keys.begin();
    } else if (b >= 0 && b < d->size()) {
        target = b;
    }
    if (target < 0) return d->fail(QStringLiteral("Not a valid bookmark."));
    if (!mayLeave(d->observer, Action::Bookmark)) return false;
    return moveTo(target, Action::Bookmark);
}

Recordset::Bookmark Recordset::LastModified() const { return d->lastModified; }

// Reads a field at any position without moving. During an edit it gives the stored value, not the
// buffer's. Away from the cached row each call runs a query of its own; for many rows
// columnValues() or OrderedRows costs less. A row deleted meanwhile gives an empty Value.
Value Recordset::valueAt(long long position, int ordinal) const {
    if (!d->open || position < 0 || position >= d->size() || ordinal < 0 || ordinal >= fieldCount()) return {};
    const auto i = static_cast<size_t>(ordinal);
    if (!d->keyed) return d->rows[static_cast<size_t>(position)][i];
    if (position == d->pos && d->mode == EditMode::None && !d->onDeleted) {
        if (!d->ensureCurrent()) return {};
        return d->cache[i];
    }
    std::vector<Value> row;
    if (!d->readRowByKey(d->keys[static_cast<size_t>(position)], row)) return {};
    return row[i];
}

std::vector<Value> Recordset::rowAt(long long position) const {
    std::vector<Value> row;
    if (!d->open || position < 0 || position >= d->size()) return row;
    if (!d->keyed) return d->rows[static_cast<size_t>(position)];
    // A row that is gone gives an empty vector, so the caller must check the size before it takes
    // a field.
    d->readRowByKey(d->keys[static_cast<size_t>(position)], row);
    return row;
}

QString Recordset::source() const { return d->source; }
Database Recordset::database() const { return d->db; }
QString Recordset::lastError() const { return d->error; }
void Recordset::setObserver(RecordsetObserver* o) { d->observer = o; }

// A Field holds no value itself: each call goes to the recordset, so it follows the current row
// and the edit buffer. The recordset must outlive it.
Value Field::value() const { return rs_->value(ordinal_); }
bool Field::setValue(const Value& v) { return rs_->setValue(ordinal_, v); }
QString Field::name() const { return rs_->fieldName(ordinal_); }
bool Field::isValid() const { return ordinal_ >= 0 && ordinal_ < rs_->fieldCount(); }

Recordset::Bookmark Recordset::bookmarkAt(long long position) const {
    if (!d->open || position < 0 || position >= d->size()) return -1;
    return d->keyed ? d->keys[static_cast<size_t>(position)] : position;
}

std::vector<Value> Recordset::columnValues(int ordinal) const {
    std::vector<Value> out;
    if (!d->open || ordinal < 0 || ordinal >= fieldCount()) return out;
    const auto col = static_cast<size_t>(ordinal);
    if (!d->keyed) {
        out.reserve(d->rows.size());
        for (const auto& row : d->rows) out.push_back(row[col]);
        return out;
    }
    // Every row of the table by key, then in the recordset's order.
    sqlite3* h = d->db.handle();
    // One query over the whole table replaces a fetch for each key. It has no filter or order, so
    // the map finds the value of each key and the loop below restores the recordset's order. Rows
    // outside the recordset are read as well, but not returned.
    Stmt st(h, QStringLiteral("SELECT rowid, %1 FROM %2")
                   .arg(quoteIdentifier(d->cols[col].baseColumn), quoteIdentifier(d->baseTable)));
    if (!st) return out;
    std::unordered_map<qint64, Value> byKey;
    byKey.reserve(d->keys.size());
    while (sqlite3_step(st.get()) == SQLITE_ROW)
        byKey.emplace(sqlite3_column_int64(st.get(), 0), readColumn(st.get(), 1, d->cols[col].type));
    out.reserve(d->keys.size());
    for (qint64 k : d->keys) {
        auto it = byKey.find(k);
        // A row that is gone keeps its place with an empty Value, so index i in the result is
        // still position i.
        out.push_back(it == byKey.end() ? Value() : it->second);
    }
    return out;
}

namespace {

// The first position of `rs` at or after `from` whose key is among `keys`; -1 when none.
long long firstOf(const Recordset& rs, const std::unordered_set<qint64>& keys, long long from) {
    if (keys.empty()) return -1;
    for (long long i = std::max(from, 0LL), n = rs.RecordCount(); i < n; ++i)
        if (keys.count(rs.bookmarkAt(i))) return i;
    return -1;
}

// SQLite's NOCASE ignores case only for the letters A to Z, while Qt also knows that É and é
// belong together. A search for other letters without regard to case must therefore be done by Qt.
bool asciiOnly(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

}  // namespace

long long Recordset::firstBeginning(int ordinal, const QString& prefix) const {
    return firstMatch(ordinal, prefix, TextMatch::Beginning, Qt::CaseInsensitive);
}

long long Recordset::firstExact(int ordinal, const QString& text) const {
    return firstMatch(ordinal, text, TextMatch::Exact, Qt::CaseSensitive);
}

// Rows of one table: the keys of the rows that match, read through the
// index of the column in the order without regard to case (the text meaning
// of the column), then the first of them in the recordset's order. Other
// results: one pass over the field.
long long Recordset::firstMatch(int ordinal, const QString& text, TextMatch how, Qt::CaseSensitivity cs,
                                long long from) const {
    // An empty text matches nothing here, although each text begins with it. To find the next
    // match, the caller passes the position after the last one as `from`.
    if (!d->open || ordinal < 0 || ordinal >= fieldCount() || text.isEmpty()) return -1;
    const auto col = static_cast<size_t>(ordinal);
    const bool beginning = how == TextMatch::Beginning;
    const auto matches = [&](const Value& v) {
        if (v.isNull()) return false;
        const QString t = v.toText();
        return beginning ? t.startsWith(text, cs) : t.compare(text, cs) == 0;
    };
    if (!d->keyed || d->cols[col].type != ColumnType::Text || (cs == Qt::CaseInsensitive && !asciiOnly(text))) {
        const std::vector<Value> values = columnValues(ordinal);
        for (auto i = static_cast<size_t>(std::max(from, 0LL)); i < values.size(); ++i)
            if (matches(values[i])) return static_cast<long long>(i);
        return -1;
    }
    sqlite3* h = d->db.handle();
    const QString column = quoteIdentifier(d->cols[col].baseColumn);
    const QString table = quoteIdentifier(d->baseTable);
    // Texts that begin with the prefix are one run of that order, from the
    // prefix on; the run ends at the first text that does not begin with it
    // when case is ignored.
    Stmt st(h, beginning ? QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 COLLATE NOCASE >= ?1 "
                                          "ORDER BY %1 COLLATE NOCASE")
                               .arg(column, table)
                         : QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 COLLATE NOCASE = ?1").arg(column, table));
    if (!st) return -1;
    bindValue(st.get(), 1, Value(text));
    std::unordered_set<qint64> keys;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const Value v = readColumn(st.get(), 1, ColumnType::Text);
        // For the prefix "ab" and the texts AB, abc, Abd, ac, the read starts at AB and stops at
        // ac. The stop ignores case even in a search that does not, because AB sorts among the
        // matches and must not end the run too early.
        if (beginning && !v.toText().startsWith(text, Qt::CaseInsensitive)) break;
        // The query ignores case, so it can return more than was asked for; a search by case keeps
        // only abc of that run.
        if (matches(v)) keys.insert(sqlite3_column_int64(st.get(), 0));
    }
    return firstOf(*this, keys, from);
}

// The state of one pass. It refers to the recordset and does not copy it, so the recordset must
// outlive it.
struct OrderedRows::Impl {
    const Recordset& rs;
    Stmt pass;
    bool passing = false;
    long long next = 0;  // the position of the row the pass gives next
    long long at = -1;   // the position of `row`
    std::vector<Value> row;
    std::vector<int> ordinals;  // the fields the pass reads; empty: every field
    // The field each column of a narrowed pass holds (the key first); empty
    // when the pass runs the recordset's own query.
    std::vector<int> fields;
    explicit Impl(const Recordset& r) : rs(r) {}
};

OrderedRows::OrderedRows(const Recordset& rs, std::vector<int> ordinals) : d(std::make_unique<Impl>(rs)) {
    const Recordset::Impl& r = *rs.d;
    const int n = static_cast<int>(r.cols.size());
    // Ordinals out of range and repeated ones are dropped. If none is left the list is empty,
    // which means every field.
    for (int o : ordinals)
        if (o >= 0 && o < n && std::find(d->ordinals.begin(), d->ordinals.end(), o) == d->ordinals.end())
            d->ordinals.push_back(o);
    // A held result has its rows in memory already, so rowAt() takes them from there without a
    // pass.
    if (!r.open || !r.keyed || r.keyCol < 0) return;
    const auto start = [&](const QString& sql) {
        // When this fails no pass is under way, and rowAt() reads each row by its key: slower, but
        // with the same values.
        if (!d->pass.prepare(r.db.handle(), sql)) return false;
        for (int i = 0; i < r.params.size(); ++i) bindValue(d->pass.get(), i + 1, r.params[i]);
        d->passing = true;
        return true;
    };
    // The pass selects only the key and those fields, by their names in the
    // query's result (the query keeps its filter and order): the engine then
    // decodes no other column of a row. Names the result holds twice cannot
    // be told apart, so such a query is passed whole.
    std::vector<int> columns{r.keyCol};
    // The key is always read, to check each row against the key list. For key field 0 and asked
    // fields 3 and 5 the pass has the columns 0, 3, 5, so its column 2 belongs to field 5.
    for (int o : d->ordinals)
        if (o != r.keyCol) columns.push_back(o);
    QStringList names;
    for (const auto& c : r.cols) names << c.name.toLower();
    QStringList picked;
    for (int c : columns) {
        // Compared in lower case because SQLite ignores case in column names. One name that is
        // missing or double gives up the narrow pass altogether.
        const QString& name = r.cols[static_cast<size_t>(c)].name;
        if (name.isEmpty() || names.count(name.toLower()) != 1) {
            picked.clear();
            break;
        }
        picked << quoteIdentifier(name);
    }
    if (!d->ordinals.empty() && !picked.isEmpty() &&
        start(QStringLiteral("SELECT %1 FROM (%2)").arg(picked.join(u','), r.sql))) {
        d->fields = columns;
        return;
    }
    start(r.sql);
}

OrderedRows::OrderedRows(const Recordset& rs) : OrderedRows(rs, {}) {}

OrderedRows::~OrderedRows() = default;

// Returns a row by reference; it is overwritten by a call for another position. Asking for the
// same position again gives the same copy without a new read. A position out of range gives an
// empty row.
const std::vector<Value>& OrderedRows::rowAt(long long position) {
    if (position == d->at) return d->row;
    const Recordset::Impl& r = *d->rs.d;
    d->at = position;
    d->row.clear();
    if (position < 0 || position >= r.size()) return d->row;
    // Rows skipped over are stepped past.
    while (d->passing && d->next <= position) {
        // The pass only goes forward. After rows 0 and 1, a request for 5 steps over 2, 3 and 4; a
        // later request for 3 does not enter this loop and is read by its key, while the pass
        // waits at 6.
        if (sqlite3_step(d->pass.get()) != SQLITE_ROW) {
            d->passing = false;
            break;
        }
        const long long here = d->next++;
        if (here < position) continue;
        sqlite3_stmt* st = d->pass.get();
        if (!d->fields.empty()) {
            // The table may have changed since the keys were taken, and a row added later stands
            // last in the list whatever the query's order. A key that differs means the pass is at
            // another row, so this one is read by its key instead.
            if (sqlite3_column_int64(st, 0) != r.keys[static_cast<size_t>(position)]) break;
            // The row has a place for each field, so the recordset's ordinals still apply. Fields
            // not asked for stay empty Values.
            d->row.resize(r.cols.size());
            for (size_t i = 1; i < d->fields.size(); ++i) {
                const auto o = static_cast<size_t>(d->fields[i]);
                d->row[o] = readColumn(st, static_cast<int>(i), r.cols[o].type);
            }
            // The key was read for the check above; it goes into the row only when the caller
            // asked for that field.
            if (std::find(d->ordinals.begin(), d->ordinals.end(), r.keyCol) != d->ordinals.end())
                d->row[static_cast<size_t>(r.keyCol)] = readColumn(st, 0, r.cols[static_cast<size_t>(r.keyCol)].type);
            return d->row;
        }
        if (sqlite3_column_int64(st, r.keyCol) != r.keys[static_cast<size_t>(position)]) break;
        d->row.resize(r.cols.size());
        if (d->ordinals.empty()) {
            for (size_t i = 0; i < r.cols.size(); ++i) d->row[i] = readColumn(st, static_cast<int>(i), r.cols[i].type);
        } else {
            for (int o : d->ordinals)
                d->row[static_cast<size_t>(o)] = readColumn(st, o, r.cols[static_cast<size_t>(o)].type);
        }
        return d->row;
    }
    // Reads every field, also when only some were asked for, so a caller can rely only on the
    // fields it named. The row is empty if it no longer exists.
    d->row = d->rs.rowAt(position);
    return d->row;
}

}  // namespace snv
