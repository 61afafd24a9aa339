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
//
// A request matches the first song in title order whose title, without
// blanks around it, is the request; failing that, the first whose title has
// the request's form (RequestTitleForm): a listener's post and the web song
// list carry a title's double quotes as apostrophes, since a request file
// item cannot hold them. The duplicate test compares in that form too.
//
// A found song's request is the jukebox page's request step
// (requests::addRequest) with what a listener's request adds (AccessDate at
// the first open request). Every title is an ordinary request, "zhot
// request" too. The request's words are kept by the song (Req_Asked): a
// request whose song then cannot be played is said with them.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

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

// The form in which a request meets a title: the text as a request file
// item and the web song list carry it (ItemForm: a double quote made an
// apostrophe, line breaks dropped), without blanks around it, its letters
// composed (a decomposed accent matches the composed one). Capitals count.
QString RequestTitleForm(const QString& text);

// Listener requests that wait in newreq.snf while the intake is off (its
// window not loaded, or its Enabled box clear): nothing takes them in, and
// nothing else shows it. The request page's tick looks each time; the file
// is read again only when it, or the processed number, changed. Said once in
// the log, with where the intake is switched on, until the intake has been
// on again.
class UnseenRequests {
public:
    // One look at newreq.snf in folder (a program path ending in "\");
    // `processed` is the number of the last item the intake processed.
    void look(bool intakeOn, const QString& folder, int processed);
    // Requests wait after `processed` and the intake is off.
    bool waiting() const { return waiting_; }

private:
    qint64 size_ = -1;
    qint64 modifiedMs_ = -1;
    int processed_ = -1;
    bool waiting_ = false;
    bool told_ = false;
};

// The one-row table of the processed item number.
bool EnsureIntakeTable(Database& db);
// Its number, or -1 when the table has no row.
int IntakeLine(Database& db);

// A check holds the user-interface thread this long at most before it lets
// the event loop run (it goes on at the next turn).
constexpr long long kIntakeSliceMs = 50;

// One check of newreq.snf in folder (a program path ending in "\"), with the
// music database db, worked in slices: each step() runs until the check is
// over (true) or kIntakeSliceMs of the clock in use have passed (false; the
// caller calls step() again at the next turn of the event loop). The song
// list in title order ("Title Sort") is read at most once a check, and only
// when an item needs a match; it is read in slices too. The state and view
// must outlive the run; between steps they show how far it got.
class IntakeRun {
public:
    IntakeRun(Snv1State& st, IntakeView& view, Database& db, QString folder, double now);
    ~IntakeRun();
    IntakeRun(const IntakeRun&) = delete;
    IntakeRun& operator=(const IntakeRun&) = delete;

    bool step();
    bool done() const;

private:
    struct Work;
    std::unique_ptr<Work> w_;
};

// A whole check at once (all its slices in a row).
void IntakeCheck(Snv1State& st, IntakeView& view, Database& db, const QString& folder, double now);

}  // namespace snv
