#pragma once
// A recordset: the rows of a table, a stored query or a query text, walked
// with a cursor and read and written field by field, with the meanings the
// program relies on:
//
//  - Rows come in a stable order on every run: the query's own order, rows
//    that tie on it (and queries without an order) in key order.
//  - The row set is fixed when the recordset is opened or re-run (Requery):
//    the ordered list of row keys is taken then, and each row is read from
//    its table when the cursor reaches it, so a change written through any
//    recordset or connection shows as soon as the cursor moves there.
//  - Edit / AddNew, assign fields, Update: the change is in the table at once.
//    After Update the cursor stays on the edited row, even when the row no
//    longer meets the query; after AddNew + Update it goes back to the row
//    that was current before, and LastModified() gives the new row. A new
//    row takes the table's defaults in every field not assigned; they can be
//    read right after AddNew.
//  - Rows of a stored query over one table (every column taken from that
//    table, its key among them) are written through to that table by key.
//    Other queries (joins, computed columns) are read-only.
//  - Move n past the last row stands on EOF, before the first on BOF,
//    without failing. With no rows both EOF and BOF hold.
//
// Fields are addressed by ordinal (0 = the first column of the result) or by
// name (case ignored). Failing calls return false and leave the reason in
// lastError().

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/database.h"
#include "platform/dbfield.h"
#include "platform/value.h"

namespace snv {

class Recordset;

// The data control's hooks into the moves of its recordset.
class RecordsetObserver {
public:
    // Data actions, numbered as the classic data control numbers them.
    enum class Action {
        Cancel = 0,
        MoveFirst = 1,
        MovePrevious = 2,
        MoveNext = 3,
        MoveLast = 4,
        AddNew = 5,
        Update = 6,
        Delete = 7,
        Find = 8,
        Bookmark = 9,
        Close = 10,
        Unload = 11
    };
    virtual ~RecordsetObserver() = default;
    // Before the cursor leaves the current row; false cancels the action.
    virtual bool aboutToLeaveRow(Action action) = 0;
    // After the current row changed (a move, a re-run, AddNew, the end of an AddNew).
    virtual void rowChanged() = 0;
};

// One field of the current row.
class Field {
public:
    Field(Recordset* rs, int ordinal) : rs_(rs), ordinal_(ordinal) {}
    Value value() const;
    bool setValue(const Value& v);
    QString name() const;
    int ordinal() const { return ordinal_; }
    bool isValid() const;

private:
    Recordset* rs_;
    int ordinal_;
};

class Recordset {
public:
    enum class EditMode { None, Edit, AddNew };
    using Bookmark = long long;

    Recordset();
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens a table, a stored query (names in any case) or a query text in
    // the Jet dialect; '?' in a query text takes params in order. The cursor
    // stands on the first row.
    bool open(const Database& db, const QString& source, const QList<Value>& params = {});
    void close();
    bool isOpen() const;
    // Runs the source again; the cursor stands on the first row.
    bool Requery();

    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();
    bool Move(long long rows);
    bool Eof() const;
    bool Bof() const;
    long long RecordCount() const;
    // 0-based position of the current row; -1 without a current row.
    long long AbsolutePosition() const;
    bool setAbsolutePosition(long long position);
    bool hasCurrentRow() const;

    int fieldCount() const;
    QString fieldName(int ordinal) const;
    int fieldOrdinal(const QString& name) const;  // -1 when there is no such field
    ColumnType fieldType(int ordinal) const;
    QStringList fieldNames() const;
    Field Fields(int ordinal) { return Field(this, ordinal); }
    Field Fields(const QString& name) { return Field(this, fieldOrdinal(name)); }
    // Reads of the current row (the pending values during Edit / AddNew);
    // null without a current row.
    Value value(int ordinal) const;
    Value value(const QString& name) const { return value(fieldOrdinal(name)); }
    // Assigns during Edit / AddNew; fails outside them, for the key, or for a
    // value that does not fit the column's kind.
    bool setValue(int ordinal, const Value& v);
    bool setValue(const QString& name, const Value& v) { return setValue(fieldOrdinal(name), v); }

    bool updatable() const;
    bool Edit();
    bool AddNew();
    bool Update();
    void CancelUpdate();
    bool Delete();
    EditMode editMode() const;

    // The key of the current row; setBookmark makes the row with that key current.
    Bookmark bookmark() const;
    bool setBookmark(Bookmark b);
    Bookmark LastModified() const;

    // A field, or all fields, of the row at `position` without moving the
    // cursor (grids); null / empty when there is no such row.
    Value valueAt(long long position, int ordinal) const;
    std::vector<Value> rowAt(long long position) const;
    // The bookmark of the row at `position` without moving the cursor; -1
    // when there is no such row.
    Bookmark bookmarkAt(long long position) const;
    // One field of every row, in the recordset's order, read in one pass
    // (search lists over large tables); empty when it cannot be read.
    std::vector<Value> columnValues(int ordinal) const;
    // The first position whose text field at `ordinal` begins with `prefix`
    // (case ignored), or equals `text` exactly; -1 when none (or for an
    // empty text). A field of the table is looked up through its index
    // without regard to case, so a search list over a large table is not read.
    long long firstBeginning(int ordinal, const QString& prefix) const;
    long long firstExact(int ordinal, const QString& text) const;
    // Both searches with the case rule given and from position `from` on:
    // the first position at or after `from` whose field begins with or
    // equals `text`; -1 when none. A text with letters beyond ASCII matched
    // without regard to case is tested against one pass over the field (the
    // index folds only ASCII letters).
    enum class TextMatch { Beginning, Exact };
    long long firstMatch(int ordinal, const QString& text, TextMatch how, Qt::CaseSensitivity cs,
                         long long from = 0) const;

    QString source() const;
    Database database() const;
    QString lastError() const;
    void setObserver(RecordsetObserver* o);

private:
    friend class Field;
    friend class OrderedRows;
    struct Impl;
    bool moveTo(long long position, RecordsetObserver::Action action);
    std::unique_ptr<Impl> d;
};

// Rows of a recordset read in its order through one pass of its query (a
// long list written out whole, without one read by key per row). A row asked
// out of order, or one the pass gives with another key than the recordset
// holds at that position (changed since the recordset was run), is read by
// key as rowAt reads it. The recordset must outlive the reader.
class OrderedRows {
public:
    explicit OrderedRows(const Recordset& rs);
    // Rows of which the pass reads only the fields at these ordinals; the
    // others stay empty (a row read by key instead comes whole).
    OrderedRows(const Recordset& rs, std::vector<int> ordinals);
    ~OrderedRows();
    OrderedRows(const OrderedRows&) = delete;
    OrderedRows& operator=(const OrderedRows&) = delete;
    // The row at `position`; empty when there is no such row.
    const std::vector<Value>& rowAt(long long position);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace snv
