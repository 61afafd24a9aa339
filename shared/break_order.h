#pragma once
// djsm.ini: the break order that the station manager's break scheduler
// writes and the main program takes. 26 lines, one item each, CR LF:
//
//   1 [SysBoot]          10 [Break End]        19 [Fade]
//   2 Sm_Boot            11 [end time]         20 Sm_Fade
//   3 [Pgm Restart]      12 UseEndDate         21 [Selection End]
//   4 Sm_Restart         13 [date line]        22 Sm_SelEnd
//   5 [Load NewDB]       14 [BlockPty]         23 [Set End]
//   6 Sm_NewDb           15 Sm_BlkPty          24 Sm_SetEnd
//   7 NewDB2             16 Sm_BlkSongs        25 empty
//   8 [Break Start]      17 [CD]               26 empty
//   9 [start time]       18 Sm_CD
//
// Switches are the words True / False; the song count is in number form
// with a blank before and after it (" 2 "); times and dates are in the
// default date-time text form ("9:15:00 PM", "12/24/2001") inside square
// brackets. The date line holds the schedule's end date when UseEndDate is
// True, else the day the order was written.
//
// The file is a one-shot message between two processes. The writer puts the
// whole file under a temporary name and renames it, so a reader never sees
// a half-written order from it; the reader still checks every item and takes
// an order only when it is complete, so a file cut short (or written by
// other means) is never taken half.

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace snv {

// The file's name in the program's form (mapped through MapPath when used).
inline QString BreakOrderPath() { return QStringLiteral("c:\\ktrvsnv\\djsm.ini"); }

struct BreakOrder {
    bool Sm_Boot = false;     // reboot the computer at the break (the main program ends itself)
    bool Sm_Restart = false;  // restart the main program at the break (it ends itself)
    QString Sm_NewDb;         // first value of the "[Load NewDB]" pair; carried, not used
    QString NewDB2;           // second value of the pair; carried, not used
    double Sm_BrkStart = 0;   // break start, time of day
    double Sm_BrkEnd = 0;     // break end, time of day
    bool UseEndDate = false;  // the date line is the schedule's end date
    double Sm_BrkDate = 0;    // the date line: the day on or after which the break may end
    bool Sm_BlkPty = false;   // block party on during the break
    int Sm_BlkSongs = 2;      // songs per artist block during the break
    bool Sm_CD = false;       // show (true) or close (false) the CD panel at the start
    bool Sm_Fade = false;     // fade out and skip the item on air at the start
    bool Sm_SelEnd = false;   // "[Selection End]"; carried, not used
    bool Sm_SetEnd = false;   // the chain still goes on to the next player during the break

    bool operator==(const BreakOrder&) const = default;
};

// The 26 lines of the file, without line ends. Times are cut to their time
// of day and rounded to the second, the date line to its day. A text of the
// new-database pair is written as ItemText (itemfile.h) makes it, so that it
// reads back as one item.
QStringList BreakOrderLines(const BreakOrder& order);

// Writes the order, replacing the file: the lines go to a temporary file
// beside it that is renamed over it when complete. False when it could not
// be written; an existing file is then left as it was.
bool WriteBreakOrder(const BreakOrder& order, const QString& path = BreakOrderPath());

// Checks the bytes of an order file and gives the order only when all of
// lines 1 to 24 are there and valid: the marker lines carry their texts
// (case and surrounding blanks ignored), the switches are the words True or
// False, the song count is a whole number, lines 9 and 11 are a bracketed
// time of day, line 13 a bracketed date, and line 24 is ended by a line end.
// Otherwise nothing, with the first fault in *problem.
std::optional<BreakOrder> ParseBreakOrder(const QByteArray& bytes, QString* problem = nullptr);

enum class BreakOrderStatus {
    Missing,   // no file
    NotReady,  // a file that is incomplete or invalid (perhaps still being written); leave it
    Ready,     // a complete, valid order
};

struct BreakOrderRead {
    BreakOrderStatus status = BreakOrderStatus::Missing;
    BreakOrder order;  // the order when Ready, else the defaults
    QString problem;   // why it is NotReady
};

// Reads and checks the file; never changes or deletes it.
BreakOrderRead ReadBreakOrder(const QString& path = BreakOrderPath());

// Deletes the file; true when it is gone afterwards (also when it was never there).
bool RemoveBreakOrder(const QString& path = BreakOrderPath());

// Whether two orders are the same order as the file carries them (lines 1
// to 24 alike).
bool SameBreakOrder(const BreakOrder& a, const BreakOrder& b);

// djtaken.ini: the main program's record of what became of the orders it
// took last, kept after their breaks have ended (the held-break file goes
// then), so that the station manager, finding its order file gone, learns
// when the order was taken and whether the break was held, even when it was
// not running at the time, and learns later still of a break held and then
// let go unplayed, or of a restart or reboot let go in a break that ran.
// One record per event, the newest first, at most kBreakTakesKept; each is
// the order's lines 1 to 24 as in djsm.ini, then:
//
//  25 Taken (the break is held), Dropped (let go unplayed: the order came
//     after its break's end, or a break held was let go before it started),
//     or Ran (the break held the air, but the program let its restart or
//     reboot go and did not end itself for it)
//  26 [the moment of the event] on the taker's clock, cut to the second
//
// Files of the earlier form (Taken and Dropped only) read as they did. A
// reader that knows only Taken and Dropped stops at a Ran record, as at one
// that is not whole.
//
// Written whole (temporary file and rename), a take before the order file is
// deleted, so that a reader who finds the order gone finds its record. A
// reader of the first record alone reads the newest event.
inline QString BreakTakePath() { return QStringLiteral("c:\\ktrvsnv\\djtaken.ini"); }
constexpr int kBreakTakesKept = 8;

// The record beside an order file given as a native path.
QString BreakTakeBeside(const QString& orderFile);

struct BreakTake {
    BreakOrder order;
    bool dropped = false;
    double at = 0;  // the moment taken (or dropped, or the restart let go), to the second
    // The break ran, its restart or reboot let go (Ran); dropped is then false.
    bool restartLetGo = false;

    bool operator==(const BreakTake&) const = default;
};

// Puts the record, the moment cut to its second, before those in the file
// (the oldest beyond kBreakTakesKept go); false when it could not be written
// (the file is then left as it was).
bool WriteBreakTake(const BreakTake& take, const QString& path = BreakTakePath());

// The newest record in the file; nothing when there is none or it is not whole.
std::optional<BreakTake> ReadBreakTake(const QString& path = BreakTakePath());

// The records in the file, the newest first, up to the first that is not whole.
std::vector<BreakTake> ReadBreakTakes(const QString& path = BreakTakePath());

// djhold.ini: the break the main program holds, from its order's take to
// the break's release (its end, Resume once it has started, a drop), so
// that a start after the program ended inside a break holds it again, and
// the station manager, waiting at a restart break's end, knows whether the
// break ever started. Lines 1 to 24 as in djsm.ini; line 25 "Started" once
// the break has started, else empty; line 26 empty.
inline QString HeldBreakPath() { return QStringLiteral("c:\\ktrvsnv\\djhold.ini"); }

// The held-break file beside an order file given as a native path.
QString HeldBreakBeside(const QString& orderFile);

// The held-break file's lines for `order`, line 25 saying whether it has started.
QStringList HeldBreakLines(const BreakOrder& order, bool started);

// Whether the held-break file at `path` says its break has started.
bool HeldBreakStarted(const QString& path);

// How long past a restart or reboot break's end the station manager waits
// for the main program to end itself (it ends the program at the latest at
// the break's end, and the process lets go of the install folder only after
// its teardown). The main program held past its break's end (its process
// stopped, its tick held) ends itself only within half of that, and
// otherwise lets the restart go (recorded as dropped): it never ends itself
// once nobody waits to start it again.
constexpr int kRestartWaitSeconds = 120;
constexpr int kRestartLateSeconds = kRestartWaitSeconds / 2;

// The moments a break is held against the clock, as full date-times.
//
// The file gives two times of day and one date line; they are placed so:
//  - Start. With UseEndDate False the date line is the day the order was
//    written, and the station manager writes an order on the day of its
//    start (at most 2400 s ahead of it, or after it when it fires late), so
//    start = the date line at Sm_BrkStart. With UseEndDate True the date line
//    is the end date and says nothing about the start; start is then the
//    latest Sm_BrkStart that is not more than 2400 s after takenAt (the
//    moment the order was taken): the coming start when the order came
//    ahead of it, else the start just passed.
//  - End = Sm_BrkEnd on the first day that is on or after the date line and
//    gives a moment not before start. A break from 23:00 to 01:00 written on
//    the 5th ends at 01:00 on the 6th; 22:00 to 06:00 with the end date the
//    8th ends at 06:00 on the 8th; an end date already past lets the break
//    end at its end time after the start; 10:00 to 23:59:59 ends at
//    23:59:59; a break whose end equals its start is over at once.
// An order taken long after it was written (and without an end date still
// ahead) thus has its end passed (BreakEndReached) and is dropped, never run
// on a later day.
struct BreakWindow {
    double start = 0;
    double end = 0;
};
BreakWindow BreakTimes(const BreakOrder& order, double takenAt);

// The break starts once the clock is past its start; it is over once the
// clock is more than one second past its end.
bool BreakStartDue(const BreakWindow& window, double now);
bool BreakEndDue(const BreakWindow& window, double now);

// The clock has reached the break's end: a break not started by then has no
// time left to run, and its order is of no use any more.
bool BreakEndReached(const BreakWindow& window, double now);

}  // namespace snv
