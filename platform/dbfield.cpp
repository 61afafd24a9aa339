/*
 * Carries field values between SQLite and Value, steered by a column kind taken from the declared
 * type. On the way out, readColumn turns a stored value into that kind; on the way in,
 * convertForColumn fits an assigned value to it and bindValue hands a value to a statement. The
 * two directions treat text that does not parse differently: reading gives it back as text,
 * assigning refuses it. Both use parseDateTimeText, so a date text means the same day number
 * either way.
 */
#include "platform/dbfield.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>
#include <cmath>

#include "platform/datetime.h"

namespace snv {

// The first matching test wins. DATE and TIME must match whole while DATETIME may have a suffix;
// VARCHAR(50) becomes Text, BIGINT Integer, and NUMERIC falls through to Any. A null pointer,
// which SQLite gives for a result column that is an expression, also means Any.
ColumnType columnTypeFromDeclared(const char* declaredType) {
    if (!declaredType) return ColumnType::Any;
    const QByteArray t = QByteArray(declaredType).trimmed().toUpper();
    if (t.startsWith("DATETIME") || t == "DATE" || t == "TIME") return ColumnType::Date;
    if (t.startsWith("BOOLEAN") || t.startsWith("YESNO")) return ColumnType::Bool;
    if (t.contains("INT")) return ColumnType::Integer;
    if (t.contains("REAL") || t.contains("DOUB") || t.contains("FLOA")) return ColumnType::Real;
    if (t.contains("TEXT") || t.contains("CHAR") || t.contains("CLOB")) return ColumnType::Text;
    return ColumnType::Any;
}

namespace {

QString columnText(sqlite3_stmt* stmt, int col) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    // The byte count is asked for after the text, so that it counts the UTF-8 form p points to.
    const int n = sqlite3_column_bytes(stmt, col);
    return QString::fromUtf8(p, n);
}

Value storedAsIs(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return Value(static_cast<long long>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, col));
    case SQLITE_NULL: return Value();
    default: return Value(columnText(stmt, col));
    }
}

}  // namespace

std::optional<double> parseDateTimeText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    // A plain number wins over the date forms: 36526 is taken as that day number, which is
    // 2000-01-01.
    if (auto d = numberFromText(t)) return d;
    bool ok = false;
    const double v = ParseDateText(t, &ok);
    if (ok) return v;
    // Also the ISO form "yyyy-mm-dd" with an optional time.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T\\s]+(.+))?$"));
    const auto m = iso.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return std::nullopt;
    double timeOfDay = 0;
    if (!m.captured(4).isEmpty()) {
        timeOfDay = ParseDateText(m.captured(4), &ok);
        // A result of 1 or more means the part after the date was not just a time of day, so the
        // whole text is refused.
        if (!ok || timeOfDay >= 1) return std::nullopt;
    }
    // Day 0 is 1899-12-30, so 2000-01-02 counts as 36527 before the time is joined to it.
    return MakeDateTime(static_cast<double>(QDate(1899, 12, 30).daysTo(date)), timeOfDay);
}

Value readColumn(sqlite3_stmt* stmt, int col, ColumnType type) {
    const int stored = sqlite3_column_type(stmt, col);
    if (stored == SQLITE_NULL) return Value();
    switch (type) {
    case ColumnType::Bool:
        if (stored == SQLITE_TEXT) {
            if (auto b = boolFromText(columnText(stmt, col))) return Value(*b);
            return Value(columnText(stmt, col));
        }
        // Any nonzero number is true: a stored -1 reads the same as 1.
        return Value(sqlite3_column_double(stmt, col) != 0.0);
    case ColumnType::Date:
        if (stored == SQLITE_TEXT) {
            if (auto d = parseDateTimeText(columnText(stmt, col))) return Value::date(*d);
            return Value(columnText(stmt, col));
        }
        return Value::date(sqlite3_column_double(stmt, col));
    case ColumnType::Real:
        if (stored == SQLITE_TEXT) return Value(columnText(stmt, col));
        return Value(sqlite3_column_double(stmt, col));
    case ColumnType::Integer:
    case ColumnType::Text:
    case ColumnType::Any: return storedAsIs(stmt, col);
    }
    return storedAsIs(stmt, col);
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null: sqlite3_bind_null(stmt, index); break;
    case Value::Kind::Int: sqlite3_bind_int64(stmt, index, v.toInt()); break;
    case Value::Kind::Bool: sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0); break;
    case Value::Kind::Double:
    case Value::Kind::Date: sqlite3_bind_double(stmt, index, v.toDouble()); break;
    case Value::Kind::Text: {
        const QByteArray utf8 = v.toText().toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is destroyed at the end of
        // this case, before the statement can be stepped.
        sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

// An empty optional means the value is refused, while an optional holding a null Value means the
// column becomes null; callers must keep the two apart.
std::optional<Value> convertForColumn(ColumnType type, const Value& v) {
    if (v.isNull()) return Value();
    const bool isText = v.kind() == Value::Kind::Text;
    // Text of blanks only counts as empty here, but Text and Any columns keep it as it is.
    if (isText && type != ColumnType::Text && type != ColumnType::Any && v.toText().trimmed().isEmpty()) return Value();
    switch (type) {
    case ColumnType::Any: return v;
    case ColumnType::Text: return Value(v.toText());
    case ColumnType::Integer: {
        if (v.kind() == Value::Kind::Int) return v;
        if (isText) {
            const auto d = numberFromText(v.toText());
            if (!d) return std::nullopt;
            return Value(Value(*d).toInt());
        }
        return Value(v.toInt());
    }
    case ColumnType::Real: {
        if (isText) {
            const auto d = numberFromText(v.toText());
            if (!d) return std::nullopt;
            return Value(*d);
        }
        return Value(v.toDouble());
    }
    case ColumnType::Date: {
        if (isText) {
            const auto d = parseDateTimeText(v.toText());
            if (!d) return std::nullopt;
            return Value::date(*d);
        }
        return Value::date(v.toDouble());
    }
    case ColumnType::Bool: {
        if (isText) {
            const auto b = boolFromText(v.toText());
            if (!b) return std::nullopt;
            return Value(*b);
        }
        return Value(v.toBool());
    }
    }
    return v;
}

}  // namespace snv
