/*
 * Owns one SQLite statement handle and builds quoted names and numbered parameters for SQL text.
 * The handle is finalized on destruction, before a new prepare and when a move replaces it.
 */
#pragma once
// A prepared SQLite statement that finalizes itself (engine internals).

#include <sqlite3.h>

#include <QString>
#include <QStringList>
#include <utility>

namespace snv::detail {

class Stmt {
public:
    Stmt() = default;
    // The result of prepare is dropped here, so the caller tests the object itself.
    Stmt(sqlite3* db, const QString& sql) { prepare(db, sql); }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    Stmt(Stmt&& o) noexcept : s_(std::exchange(o.s_, nullptr)) {}
    Stmt& operator=(Stmt&& o) noexcept {
        if (this != &o) {
            sqlite3_finalize(s_);
            s_ = std::exchange(o.s_, nullptr);
        }
        return *this;
    }

    bool prepare(sqlite3* db, const QString& sql) {
        sqlite3_finalize(s_);
        s_ = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        // Only the first statement in the text is compiled. Empty SQL returns true but leaves no
        // handle, so operator bool can still be false.
        return sqlite3_prepare_v2(db, utf8.constData(), static_cast<int>(utf8.size()), &s_, nullptr) == SQLITE_OK;
    }
    sqlite3_stmt* get() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    sqlite3_stmt* s_ = nullptr;
};

inline QString errorText(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

inline QString quoteIdentifier(const QString& s) {
    QString out = s;
    // A quote inside the name is doubled: a"b becomes "a""b".
    out.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// "?first, ..., ?last": n numbered parameters from `first` on.
inline QString parameterList(int first, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("?%1").arg(first + i);
    return out.join(QStringLiteral(", "));
}

}  // namespace snv::detail
