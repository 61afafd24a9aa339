/*
 * Rewrites Jet query texts as SQLite SQL and derives two key queries from the result. The
 * tokenizer cuts a text into tokens; translateJetSql writes them back one by one in SQLite's form,
 * then asks singleTableOf whether a closing rowid term may be added to the order. keyOnlySelect
 * accepts the shape that step produces, SELECT * FROM one table with an order ending in rowid, and
 * keysAmongSelect narrows keyOnlySelect's text to two keys. The functions keep no state between
 * calls.
 */
#include "platform/jetsql.h"

#include <QStringList>
#include <vector>

#include "platform/dbfield.h"

namespace snv {

namespace {

enum class Tok { Space, Word, Bracket, String, Number, Date, Punct };

// The key queries cut the statement at start. It cannot be worked out from the token texts,
// because names, strings and dates are stored without their delimiters and with doubled quotes
// folded.
struct Token {
    Tok kind;
    QString text;   // Word/Punct/Space/Number: as written; Bracket/String/Date: the content
    int start = 0;  // offset in the text
};

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Jet texts quote names in brackets and strings in either quote; SQLite
// texts (sqliteDialect) quote names in double quotes.
std::vector<Token> tokenize(const QString& s, bool sqliteDialect = false) {
    std::vector<Token> out;
    const int n = static_cast<int>(s.size());
    int i = 0;
    auto push = [&](Tok kind, const QString& text, int start) { out.push_back({kind, text, start}); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace()) ++j;
            push(Tok::Space, s.mid(i, j - i), i);
            i = j;
        } else if (c == u'[') {
            int j = s.indexOf(u']', i + 1);
            // An unclosed bracket takes the rest of the text; i then lands past n and the loop
            // ends.
            if (j < 0) j = n;
            push(Tok::Bracket, s.mid(i + 1, j - i - 1), i);
            i = j + 1;
        } else if (c == u'\'' || c == u'"') {
            QString content;
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote is one quote of the content: 'it''s' gives it's. The other
                    // kind of quote needs no doubling and is kept as it is.
                    if (j + 1 < n && s[j + 1] == c) {
                        content += c;
                        j += 2;
                        continue;
                    }
                    break;
                }
                content += s[j++];
            }
            push(sqliteDialect && c == u'"' ? Tok::Bracket : Tok::String, content, i);
            i = j + 1;
        } else if (c == u'#') {
            const int j = s.indexOf(u'#', i + 1);
            // A pair of # signs makes a date just when the text between them parses; otherwise
            // this # becomes a Punct and reading goes on right after it. translateJetSql relies on
            // this when it parses the date again without a check.
            if (!sqliteDialect && j > i && parseDateTimeText(s.mid(i + 1, j - i - 1))) {
                push(Tok::Date, s.mid(i + 1, j - i - 1), i);
                i = j + 1;
            } else {
                push(Tok::Punct, QString(c), i);
                ++i;
            }
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == u'.')) ++j;
            // A word that starts with digits ("1st") stays one word.
            if (j < n && isWordChar(s[j])) {
                while (j < n && isWordChar(s[j])) ++j;
                push(Tok::Word, s.mid(i, j - i), i);
            } else {
                push(Tok::Number, s.mid(i, j - i), i);
            }
            i = j;
        } else if (isWordChar(c)) {
            int j = i;
            while (j < n && isWordChar(s[j])) ++j;
            push(Tok::Word, s.mid(i, j - i), i);
            i = j;
        } else {
            push(Tok::Punct, QString(c), i);
            ++i;
        }
    }
    return out;
}

bool isWordy(Tok k) {
    return k == Tok::Word || k == Tok::Bracket || k == Tok::String || k == Tok::Number || k == Tok::Date;
}

// A bracketed name does not match, so a column called [Order] or [Group] is not taken for the
// keyword.
bool wordIs(const Token& t, const char* w) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

QString quoteString(const QString& s) {
    QString out = s;
    out.replace(u'\'', QLatin1String("''"));
    return u'\'' + out + u'\'';
}

QString quoteIdentifier(const QString& s) {
    QString out = s;
    out.replace(u'"', QLatin1String("\"\""));
    return u'"' + out + u'"';
}

// The table of a plain single-table SELECT, as written, and whether the text
// has its own ORDER BY; empty when the statement is of any other form.
QString singleTableOf(const std::vector<Token>& all, bool* hasOrderBy) {
    std::vector<const Token*> t;
    for (const auto& tok : all)
        if (tok.kind != Tok::Space) t.push_back(&tok);
    *hasOrderBy = false;
    if (t.empty() || !wordIs(*t[0], "SELECT")) return {};
    static const char* const kRefused[] = {"UNION",       "GROUP",     "HAVING", "JOIN",  "DISTINCT",
                                           "DISTINCTROW", "TOP",       "LIMIT",  "INTO",  "INTERSECT",
                                           "EXCEPT",      "TRANSFORM", "PIVOT",  "OFFSET"};
    // Keywords and commas inside parentheses belong to subqueries or function calls, so just those
    // at depth 0 count.
    int depth = 0;
    int fromAt = -1;
    for (int i = 0; i < static_cast<int>(t.size()); ++i) {
        const Token& k = *t[i];
        if (k.kind == Tok::Punct && k.text == QLatin1String("(")) ++depth;
        else if (k.kind == Tok::Punct && k.text == QLatin1String(")")) --depth;
        if (depth != 0) continue;
        for (const char* w : kRefused)
            if (wordIs(k, w)) return {};
        if (wordIs(k, "FROM") && fromAt < 0) fromAt = i;
        if (wordIs(k, "ORDER") && i + 1 < static_cast<int>(t.size()) && wordIs(*t[i + 1], "BY")) *hasOrderBy = true;
        // A comma after FROM means a second table, while commas in the column list or in the ORDER
        // BY list are fine; hence the ORDER test must come before this one.
        if (fromAt >= 0 && i > fromAt && k.kind == Tok::Punct && k.text == QLatin1String(",") && !*hasOrderBy)
            return {};
    }
    if (fromAt < 0 || fromAt + 1 >= static_cast<int>(t.size())) return {};
    const Token& table = *t[fromAt + 1];
    if (table.kind != Tok::Word && table.kind != Tok::Bracket) return {};
    int next = fromAt + 2;
    // Skips an alias: in FROM t AS x WHERE, next moves from AS to WHERE; in FROM t x WHERE, from x
    // to WHERE.
    if (next < static_cast<int>(t.size()) && wordIs(*t[next], "AS")) next += 2;
    else if (next < static_cast<int>(t.size()) && (t[next]->kind == Tok::Word || t[next]->kind == Tok::Bracket) &&
             !wordIs(*t[next], "WHERE") && !wordIs(*t[next], "ORDER"))
        next += 1;
    if (next < static_cast<int>(t.size())) {
        const Token& after = *t[next];
        const bool endsHere = after.kind == Tok::Punct && after.text == QLatin1String(";");
        // Anything else after the table, such as the dot of a qualified name, is refused.
        if (!endsHere && !wordIs(after, "WHERE") && !wordIs(after, "ORDER")) return {};
    }
    return table.text;
}

}  // namespace

QString translateLikePattern(const QString& jetPattern, bool* escaped) {
    QString out;
    *escaped = false;
    // Characters that are plain in Jet but special in the SQLite pattern get a backslash: 5%*
    // becomes 5\%%, where the last % is the wildcard.
    auto literal = [&](QChar c) {
        if (c == u'%' || c == u'_' || c == u'\\') {
            out += u'\\';
            *escaped = true;
        }
        out += c;
    };
    const int n = static_cast<int>(jetPattern.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = jetPattern[i];
        if (c == u'*') {
            out += u'%';
        } else if (c == u'?') {
            out += u'_';
        } else if (c == u'[' && i + 2 < n && jetPattern[i + 2] == u']') {
            // [x] stands for the character x itself ("[*]" is a literal star).
            literal(jetPattern[i + 1]);
            i += 2;
        } else {
            literal(c);
        }
    }
    return out;
}

QString translateJetSql(const QString& jet, const std::function<bool(const QString&)>& isRowidTable) {
    std::vector<Token> tokens = tokenize(jet);
    // Drop trailing blanks and semicolons.
    while (!tokens.empty() && (tokens.back().kind == Tok::Space ||
                               (tokens.back().kind == Tok::Punct && tokens.back().text == QLatin1String(";"))))
        tokens.pop_back();

    QString out;
    bool prevWordy = false;
    bool likePending = false;
    const Token* prevNonSpace = nullptr;
    for (const Token& tok : tokens) {
        if (tok.kind == Tok::Space) {
            out += tok.text;
            prevWordy = false;
            continue;
        }
        // Tokens that touched in the Jet text could run together once rewritten: "a"'b' would
        // become 'a''b', which SQL reads as one string with a quote in it.
        if (isWordy(tok.kind) && prevWordy) out += u' ';
        // After a dot, True or False is a column name, as in t.True, and must stay as written.
        const bool qualified = prevNonSpace && prevNonSpace->kind == Tok::Punct &&
                               prevNonSpace->text == QLatin1String(".");
        switch (tok.kind) {
        case Tok::Word:
            if (!qualified && wordIs(tok, "TRUE")) out += u'1';
            else if (!qualified && wordIs(tok, "FALSE")) out += u'0';
            else out += tok.text;
            break;
        case Tok::Bracket: out += quoteIdentifier(tok.text); break;
        case Tok::String:
            if (likePending) {
                bool escaped = false;
                out += quoteString(translateLikePattern(tok.text, &escaped));
                // SQLite's LIKE has no escape character unless the clause names one.
                if (escaped) out += QLatin1String(" ESCAPE '\\'");
            } else {
                out += quoteString(tok.text);
            }
            break;
        case Tok::Number: out += tok.text; break;
        // 17 significant digits are enough to give back the same double.
        case Tok::Date: out += QString::number(*parseDateTimeText(tok.text), 'g', 17); break;
        case Tok::Punct: out += tok.text == QLatin1String("&") ? QStringLiteral("||") : tok.text; break;
        case Tok::Space: break;
        }
        // Blanks do not reach this line, so the flag lasts from LIKE to the next token that is not
        // blank. In Like "a*" & "b*" just the first string is treated as a pattern.
        likePending = wordIs(tok, "LIKE");
        prevWordy = isWordy(tok.kind);
        prevNonSpace = &tok;
    }

    // The term can simply be appended because trailing semicolons and blanks are gone: SELECT *
    // FROM [My Log] ORDER BY [Day]; ends as SELECT * FROM "My Log" ORDER BY "Day", rowid when My
    // Log is a rowid table.
    if (isRowidTable) {
        bool hasOrderBy = false;
        const QString table = singleTableOf(tokens, &hasOrderBy);
        if (!table.isEmpty() && isRowidTable(table))
            out += hasOrderBy ? QStringLiteral(", rowid") : QStringLiteral(" ORDER BY rowid");
    }
    return out;
}

QString keyOnlySelect(const QString& sqliteSelect, const std::function<bool(const QString&)>& isRowidTable) {
    const std::vector<Token> all = tokenize(sqliteSelect, true);
    std::vector<const Token*> t;
    for (const auto& tok : all)
        if (tok.kind != Tok::Space) t.push_back(&tok);
    while (!t.empty() && t.back()->kind == Tok::Punct && t.back()->text == QLatin1String(";")) t.pop_back();
    // The select list must be exactly *, since it is replaced whole and the text from FROM onwards
    // is copied unchanged.
    if (t.size() < 4 || !wordIs(*t[0], "SELECT") || t[1]->kind != Tok::Punct || t[1]->text != QLatin1String("*") ||
        !wordIs(*t[2], "FROM"))
        return {};
    bool hasOrderBy = false;
    const QString table = singleTableOf(all, &hasOrderBy);
    if (table.isEmpty() || !hasOrderBy || !isRowidTable || !isRowidTable(table)) return {};
    // The order must end in the key, so that it is total and any plan gives the same sequence.
    const Token& last = *t.back();
    const Token& beforeLast = *t[t.size() - 2];
    // The comma or BY before it rules out t.rowid and expressions such as a + rowid; rowid DESC
    // fails because DESC is then the last token.
    if (!wordIs(last, "rowid") ||
        !((beforeLast.kind == Tok::Punct && beforeLast.text == QLatin1String(",")) || wordIs(beforeLast, "BY")))
        return {};
    return QStringLiteral("SELECT rowid ") + sqliteSelect.mid(t[2]->start);
}

QString keysAmongSelect(const QString& sqliteSelect, const std::function<bool(const QString&)>& isRowidTable) {
    const QString keys = keyOnlySelect(sqliteSelect, isRowidTable);
    if (keys.isEmpty()) return {};
    // The condition and the order at the top level of the key query.
    const std::vector<Token> all = tokenize(keys, true);
    int depth = 0;
    int whereAt = -1;
    int orderAt = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        const Token& k = all[i];
        if (k.kind == Tok::Punct && k.text == QLatin1String("(")) ++depth;
        else if (k.kind == Tok::Punct && k.text == QLatin1String(")")) --depth;
        if (depth != 0) continue;
        // The offsets index keys, the text cut below, and not sqliteSelect, whose select list has
        // another length.
        if (whereAt < 0 && orderAt < 0 && wordIs(k, "WHERE")) whereAt = k.start;
        if (wordIs(k, "ORDER")) orderAt = k.start;
    }
    if (orderAt < 0) return {};
    const QString among = QStringLiteral("rowid IN (?1, ?2)");
    if (whereAt < 0) return keys.left(orderAt) + QStringLiteral("WHERE ") + among + u' ' + keys.mid(orderAt);
    // Steps over the five letters of WHERE. The old condition goes in parentheses because AND
    // binds tighter than OR: WHERE a = 1 OR b = 2 ORDER BY rowid becomes WHERE rowid IN (?1, ?2)
    // AND ( a = 1 OR b = 2 ) ORDER BY rowid.
    const int condition = whereAt + 5;
    return keys.left(condition) + u' ' + among + QStringLiteral(" AND (") + keys.mid(condition, orderAt - condition) +
           QStringLiteral(") ") + keys.mid(orderAt);
}

}  // namespace snv
