#pragma once
// The request intake without its window: the countdown of the intake tick
// and the check that takes the listener requests of newreq.snf, matches each
// to a song by its title and raises that song's request, and answers the
// station manager's reset handshake (reqclear.snf).
//
// Exactly once: each processed item's song row and the processed item number
// commit in one transaction (the one-row table DirIntake of the music
// database, whose number wins over snviis.ini at load). On "clear" (with the
// number above 255, or while newreq.snf is still the lone "None" of a reset
// cut short) every item after the number is processed first, then newreq.snf
// becomes "None" (temporary name, rename), 0 is committed, and reqclear.snf
// is deleted last; a repeat of any of it is harmless.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

#include "platform/database.h"

namespace snv {

struct Snv1State;

// What the intake window shows, as the check leaves it.
struct IntakeView {
    QString label4;                         // status line
    std::array<QString, 5> results;         // Label5 (newest) .. Label9
    QString label12 = QStringLiteral("0");  // last processed item number
    QString label14 = QStringLiteral("0");  // count of found requests
    QStringList history;                    // lines added to List1 by this check
    QString report;                         // the error text box
    bool saveSettings = false;              // the check completed: the settings are saved
};

// The countdown: one tick. True when a check is due.
bool IntakeCountdown(Snv1State& st, IntakeView& view);
// True for an item that is a request: longer than one character, not
// beginning "None" or "none".
bool IsRequestItem(const QString& item);

// The one-row table of the processed item number.
bool EnsureIntakeTable(Database& db);
// Its number, or -1 when the table has no row.
int IntakeLine(Database& db);

struct IntakeHooks {
    // Raises the request of the song with this RecID inside the caller's
    // transaction; true when the row was written. The intake's own writer by
    // default (raiseIntakeRequest).
    std::function<bool(Database& db, long long recId, Snv1State& st, double now)> raise;
};

// The found song's request as the intake raises it: Sel + 1 (AccessDate now
// when it was below 2, Sel 50 while hot requests are due), RTW, "Request This
// Month" and "Request AllTime" + 1, and while a playlist is edited the
// playlist's order number.
bool raiseIntakeRequest(Database& db, long long recId, Snv1State& st, double now);

// One check of newreq.snf in folder (a program path ending in "\"), with the
// music database db.
void IntakeCheck(Snv1State& st, IntakeView& view, Database& db, const QString& folder, double now,
                 const IntakeHooks& hooks = {});

}  // namespace snv
