/*
 * Gives a SQLite connection its own NOCASE collation and LIKE, which fold case beyond ASCII, and a
 * function that reads the program's clock. Both text operations have a quick path for ASCII bytes
 * and turn to Qt's Unicode folding when other characters appear. The SQLite callbacks are thin
 * wrappers over the same matching and comparing code that C++ callers reach directly, so both get
 * the same answers.
 */
#include "platform/dbfunctions.h"

#include <sqlite3.h>

#include <algorithm>

#include "platform/clock.h"

namespace snv {

namespace {

inline unsigned char asciiLower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

int collateNoCase(void*, int aLen, const void* a, int bLen, const void* b) {
    return compareTextNoCase(static_cast<const char*>(a), aLen, static_cast<const char*>(b), bLen);
}

QString argText(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

// The clock is read on each call, so two calls in one statement may differ.
void nowFunction(sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_double(ctx, clock().now()); }

// Case folding of one code point, as QString's case-insensitive compare does.
inline char32_t foldWide(char32_t c) { return QChar::toCaseFolded(c); }
// The narrowing loses nothing, because this fold is used only where the characters are single
// bytes.
inline char32_t foldAscii(char32_t c) { return asciiLower(static_cast<unsigned char>(c)); }

// Matches the pattern from pi on against the text from ti on, and succeeds only if both are used
// up together. It recurses only at a %. With a%c and abc, the a matches, then the rest of the
// pattern, c, is tried at b and fails, and at c and succeeds.
template <typename Ch, char32_t (*Fold)(char32_t)>
bool likeAt(const Ch* p, size_t pn, size_t pi, const Ch* t, size_t tn, size_t ti, char32_t esc) {
    while (pi < pn) {
        const char32_t c = p[pi];
        // The escape is tested before the wild cards, so the character after it is matched
        // literally. An escape that ends the pattern has nothing to protect and is treated as an
        // ordinary character.
        if (esc && c == esc && pi + 1 < pn) {
            if (ti >= tn || Fold(t[ti]) != Fold(p[pi + 1])) return false;
            pi += 2;
            ++ti;
            continue;
        }
        if (c == U'%') {
            while (pi < pn && p[pi] == U'%') ++pi;
            if (pi == pn) return true;
            for (size_t k = ti; k <= tn; ++k)
                if (likeAt<Ch, Fold>(p, pn, pi, t, tn, k, esc)) return true;
            return false;
        }
        if (ti >= tn) return false;
        // An underscore takes exactly one element: a byte in the ASCII form, a whole code point in
        // the wide form.
        if (c != U'_' && Fold(c) != Fold(t[ti])) return false;
        ++pi;
        ++ti;
    }
    return ti == tn;
}

bool isAscii(const char* s, int n) {
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
    return true;
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // X LIKE Y [ESCAPE Z] calls like(Y, X [, Z]).
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // The size counts UTF-16 units, so an empty escape and a character that needs a surrogate
        // pair are both refused.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int pn = sqlite3_value_bytes(argv[0]);
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int tn = sqlite3_value_bytes(argv[1]);
    bool match;
    // ASCII text is matched in place, without building strings. When no ESCAPE was given, the null
    // QChar passes this test and reaches likeAt as 0, which means no escape.
    if (isAscii(p, pn) && isAscii(t, tn) && escape.unicode() < 0x80) {
        const auto* up = reinterpret_cast<const unsigned char*>(p);
        const auto* ut = reinterpret_cast<const unsigned char*>(t);
        match = likeAt<unsigned char, foldAscii>(up, size_t(pn), 0, ut, size_t(tn), 0, escape.unicode());
    } else {
        match = likeMatch(QString::fromUtf8(p, pn), QString::fromUtf8(t, tn), escape);
    }
    sqlite3_result_int(ctx, match ? 1 : 0);
}

}  // namespace

// Lengths are in bytes. SQLite keeps NOCASE indexes in the order this returns, so a changed result
// would disagree with indexes already stored.
int compareTextNoCase(const char* a, int aLen, const char* b, int bLen) {
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    const int n = std::min(aLen, bLen);
    int i = 0;
    // ASCII runs compare byte by byte; from the first non-ASCII byte on (a
    // character boundary in both texts) the rest compares by Unicode case folding.
    for (; i < n; ++i) {
        if (ua[i] >= 0x80 || ub[i] >= 0x80) break;
        const unsigned char ca = asciiLower(ua[i]);
        const unsigned char cb = asciiLower(ub[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // One text is a prefix of the other: the shorter comes first.
    if (i == n) return aLen == bLen ? 0 : (aLen < bLen ? -1 : 1);
    // For CAFÉ and café the loop stops at byte 3, and only É and é are compared here, giving 0.
    const QString ra = QString::fromUtf8(a + i, aLen - i);
    const QString rb = QString::fromUtf8(b + i, bLen - i);
    const int c = ra.compare(rb, Qt::CaseInsensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool likeMatch(const QString& pattern, const QString& text, QChar escape) {
    // UTF-32 makes each code point one element, so an underscore also matches a character that
    // QString holds as two units.
    const std::u32string p = pattern.toStdU32String();
    const std::u32string t = text.toStdU32String();
    return likeAt<char32_t, foldWide>(p.data(), p.size(), 0, t.data(), t.size(), 0,
                                      escape.isNull() ? 0 : escape.unicode());
}

bool installJetFunctions(sqlite3* db, QString* error) {
    auto fail = [&](const char* what) {
        if (error) *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db)));
        return false;
    };
    if (sqlite3_create_collation(db, "NOCASE", SQLITE_UTF8, nullptr, collateNoCase) != SQLITE_OK)
        return fail("collation NOCASE");
    // SQLITE_DETERMINISTIC is a promise that equal arguments give equal results, which LIKE keeps;
    // snv_now is registered below without it because its result changes with the clock.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // SQLite looks functions up by argument count as well as name, so the form with ESCAPE needs
    // its own registration.
    if (sqlite3_create_function(db, "like", 2, flags, nullptr, likeFunction, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function(db, "like", 3, flags, nullptr, likeFunction, nullptr, nullptr) != SQLITE_OK)
        return fail("function like");
    if (sqlite3_create_function(db, "snv_now", 0, SQLITE_UTF8, nullptr, nowFunction, nullptr, nullptr) != SQLITE_OK)
        return fail("function snv_now");
    return true;
}

}  // namespace snv
