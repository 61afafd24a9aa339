#pragma once
// The text meanings the program's queries rely on, installed on every
// connection the engine opens:
//  - collation NOCASE (which the text columns declare) compares whole
//    Unicode text without regard to case, so =, <, ORDER BY and unique
//    indexes on those columns ignore case;
//  - LIKE ignores case for all letters (SQLite's own only for ASCII);
//  - snv_now() is the current date-time as a day number from the program's
//    clock (platform/clock.h). Song tables of earlier versions used it in
//    their defaults until start-up gives them standard ones; new tables
//    use only SQLite's own functions, so any SQLite client can add rows.

#include <QString>

struct sqlite3;

namespace snv {

// Returns false (with the reason in *error) when a function cannot be installed.
bool installJetFunctions(sqlite3* db, QString* error);

// The comparison behind NOCASE: negative, zero or positive.
int compareTextNoCase(const char* a, int aLen, const char* b, int bLen);

// LIKE with % and _ as wild cards, an optional escape character, ignoring case.
bool likeMatch(const QString& pattern, const QString& text, QChar escape = QChar());

}  // namespace snv
