#include "platform/dbfield.h"

#include <sqlite3.h>

#include <QDate>
#include <QRegularExpression>
#include <cmath>

namespace snv {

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
    const int n = sqlite3_column_bytes(stmt, col);
    return QString::fromUtf8(p, n);
}

Value storedAsIs(sqlite3_stmt* stmt, int col) {
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER:
        return Value(static_cast<long long>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT:
        return Value(sqlite3_column_double(stmt, col));
    case SQLITE_NULL:
        return Value();
    default:
        return Value(columnText(stmt, col));
    }
}

std::optional<double> numberFromText(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> boolFromText(const QString& text) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("On"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("No"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("Off"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto d = numberFromText(t)) return *d != 0;
    return std::nullopt;
}

// Time of day "h:mm", "h:mm:ss" with optional AM/PM, as a fraction of a day.
std::optional<double> timeFromText(const QString& text) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?$"));
    const auto m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    int h = m.captured(1).toInt();
    const int mi = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    const QString ampm = m.captured(4).toUpper();
    if (mi > 59 || s > 59) return std::nullopt;
    if (!ampm.isEmpty()) {
        if (h < 1 || h > 12) return std::nullopt;
        if (ampm == QLatin1String("AM")) h = h == 12 ? 0 : h;
        else h = h == 12 ? 12 : h + 12;
    } else if (h > 23) {
        return std::nullopt;
    }
    return (h * 3600.0 + mi * 60.0 + s) / 86400.0;
}

}  // namespace

std::optional<double> parseDateTimeText(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    if (auto d = numberFromText(t)) return d;
    if (auto tm = timeFromText(t)) return tm;

    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(.+))?$"));
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})(?:[T\\s]+(.+))?$"));
    QDate date;
    QString rest;
    if (const auto m = us.match(t); m.hasMatch()) {
        date = QDate(m.captured(3).toInt(), m.captured(1).toInt(), m.captured(2).toInt());
        rest = m.captured(4);
    } else if (const auto m2 = iso.match(t); m2.hasMatch()) {
        date = QDate(m2.captured(1).toInt(), m2.captured(2).toInt(), m2.captured(3).toInt());
        rest = m2.captured(4);
    }
    if (!date.isValid()) return std::nullopt;
    double days = static_cast<double>(QDate(1899, 12, 30).daysTo(date));
    if (!rest.isEmpty()) {
        const auto tm = timeFromText(rest.trimmed());
        if (!tm) return std::nullopt;
        // Day numbers before day 0 carry their time as a positive fraction
        // away from zero, as the date-time values of the platform do.
        days = days < 0 ? days - *tm : days + *tm;
    }
    return days;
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
    case ColumnType::Any:
        return storedAsIs(stmt, col);
    }
    return storedAsIs(stmt, col);
}

void bindValue(sqlite3_stmt* stmt, int index, const Value& v) {
    switch (v.kind()) {
    case Value::Kind::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Value::Kind::Int:
        sqlite3_bind_int64(stmt, index, v.toInt());
        break;
    case Value::Kind::Bool:
        sqlite3_bind_int(stmt, index, v.toBool() ? 1 : 0);
        break;
    case Value::Kind::Double:
    case Value::Kind::Date:
        sqlite3_bind_double(stmt, index, v.toDouble());
        break;
    case Value::Kind::Text: {
        const QByteArray utf8 = v.toText().toUtf8();
        sqlite3_bind_text(stmt, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        break;
    }
    }
}

std::optional<Value> convertForColumn(ColumnType type, const Value& v) {
    if (v.isNull()) return Value();
    const bool isText = v.kind() == Value::Kind::Text;
    if (isText && type != ColumnType::Text && type != ColumnType::Any && v.toText().trimmed().isEmpty())
        return Value();
    switch (type) {
    case ColumnType::Any:
        return v;
    case ColumnType::Text:
        return Value(v.toText());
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
