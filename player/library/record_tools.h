#pragma once
// The library editor's record tools, apart from its window: the column rules
// of the role buttons, the Chart Helper, the play-limit presets, the request
// counters and the playlist kind; the whole-table passes (chart clearing, the
// counter pass, the drive repair), each on a cursor of its own over the song
// table; the drive repair's letters; the file test and the lines of the
// validation report badlinks.txt. Everything here takes the row or the
// database as a parameter; the window asks the questions and calls it.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

#include "platform/database.h"
#include "platform/value.h"
#include "player/library/song_table.h"

namespace snv {

class Recordset;

namespace recordtools {

// --- roles ---

// One role button that asks first: its question, the box's title, the label
// shown. A chart intro role (introChartColumn >= 0) also clears the row's
// chart positions and weekdays.
struct RoleButton {
    SongRole role;
    const char* question;
    const char* title;
    const char* label;
};
// Snipit, Timed Promo and the four chart intros; nullptr for the others.
const RoleButton* roleButton(SongRole role);

// Prepares the row being edited as a chart intro: the four chart positions 0,
// then the seven weekdays False, in that order. A column that cannot be
// written ends it there (the columns before keep their new values); false then.
bool clearIntro(Recordset& row);

// --- Chart Helper ---

// The largest chart position the counter reaches; ">" there keeps it.
constexpr int kMaxChartPos = 32767;
// Indexes of the Chart Helper's buttons.
enum ChartHelperButton : int { kCalc = 0, kRst = 1, kUp = 2, kDown = 3, kTop40 = 4, kCountry = 5, kDance = 6 };
// The counter after Rst, ">" or "<" (Rst 1, ">" one more up to kMaxChartPos,
// "<" one less down to 0); the position unchanged for the other buttons.
int stepChartPos(int pos, int index);
// The chart column a chart button writes (T40, C40, D40); -1 for the others.
int chartHelperColumn(int index);
// The status a chart button shows ("Top 40 Set", "AC Set", "Dance Set").
QString chartHelperStatus(int index);

// --- play-limit presets ---

struct PlayLimits {
    int day = 0, week = 0, month = 0;
};
// The fixed levels of preset buttons 0 to 4; nothing for other indexes.
std::optional<PlayLimits> presetLevel(int index);
// Writes Max Play Day, Max Play Week and Max Month of the row being edited;
// false when one cannot be written (the others are still written).
bool writePlayLimits(Recordset& row, const PlayLimits& limits);
// The three limits of the current row; nothing when one is Null or not a number.
std::optional<PlayLimits> readPlayLimits(const Recordset& row);

// --- request counters ---

// Open request counts from this value on belong to a playlist being played
// and are never touched.
constexpr int kPlaylistSel = 1000;

// The counter pass's choices, all off at the start of a click.
struct CounterFlags {
    bool weekly = false, monthly = false, allTime = false, totalPlays = false, openTo0 = false, openTo1 = false;
};
// The counter pass's rules on the row being edited, each step reading what
// the steps before wrote: Weekly, Monthly, All Time, Total Plays, Open To 1,
// Open To 0. False when a column cannot be written.
bool applyCounterFlags(Recordset& row, const CounterFlags& flags);

// The single-row clearing of the editor's "Clear" button (Request Totals).
struct RequestClear {
    bool weekly = false, monthly = false, allTime = false, totalPlays = false;
};
// Weekly RTW 0; monthly the month := RTW; all time := the month; total plays
// 0; the four weeks 0 always. False when a column cannot be written.
bool applyRequestClear(Recordset& row, const RequestClear& clear);

// --- playlist kind ---

// The Long title after the toggle: a random playlist header becomes "DJPL",
// any other "DJPLRand".
QString toggledPlaylistKind(const Value& longTitle);

// --- whole-table passes ---

// The result of a pass: the rows written and, when it ended early, why.
struct PassResult {
    long long rows = 0;
    bool ok = true;
    QString error;
};

// A pass writes its rows in slices of this many rows, each slice in one
// transaction (a commit per row would take minutes at 100,000 songs).
constexpr long long kPassSlice = 2000;
// Called after each slice is committed, outside any transaction, with the
// rows walked so far and the rows of the table: the window shows the count
// and lets its events run there.
using PassProgress = std::function<void(long long walked, long long total)>;

// Sets the chart column (T40, C40 or D40) to 0 in every row of a normal song
// (Source Null or ""). A row that cannot be written is left as it was and
// the pass goes on; ok stays true.
PassResult clearChart(const Database& db, int chartColumn, const PassProgress& progress = {});

// Applies the counter flags to every row. The first row that cannot be read
// or written ends the pass (ok false): the rows written before keep their
// new values.
PassResult counterPass(const Database& db, const CounterFlags& flags, const PassProgress& progress = {});

// The drive letter of an answer to the repair's questions: its first
// character when that is a letter a to z (either case).
std::optional<QChar> driveLetterAnswer(const QString& answer);
// The path with its drive letter replaced when it is a drive path on the old
// drive (case ignored): the new letter in lower case, ":" and the rest.
// Nothing for every other path (other drives, playlist headers, CD rows,
// addresses, network and native paths).
std::optional<QString> repairedDrivePath(const Value& longTitle, QChar oldLetter, QChar newLetter);
// Rewrites the drive of every drive path on the old drive; rows counts the
// rows rewritten. The first row that cannot be read or written ends the
// pass (ok false).
PassResult repairDrive(const Database& db, QChar oldLetter, QChar newLetter, const PassProgress& progress = {});

// --- delete ---

// The local file a Long title names when it is a drive path to an existing
// regular file (through the drive mapping); nothing otherwise.
std::optional<QString> deletableFile(const QString& longTitle);

// --- validation report ---

// Whether a row is tested for the chosen drive letter (empty: every row):
// the stored path begins with that letter, case ignored.
bool validationSelects(const QString& storedPath, const QString& driveLetter);
// Whether the file a (possibly mapped) path names is missing: a drive path
// whose file does not exist as a regular file through the drive mapping; an
// unreachable drive counts as missing. Addresses, network paths, playlist
// headers and CD rows are never missing.
bool fileMissing(const QString& path);

// The report's path in the program's form.
inline QString badLinksPath() { return QStringLiteral("c:\\ktrvsnv\\badlinks.txt"); }

// One row reported missing.
struct BadLink {
    QString title, artist, longTitle;
};
// The report's lines (without line ends): the two heading lines, four per
// missing file, "======", "Searched:  N" and "Total Errors:  N".
QStringList badLinksReport(const QString& dbPath, const std::vector<BadLink>& missing, long long searched);
// Writes the lines, CR LF ended, to a temporary file that replaces path only
// when complete; false when it cannot be written (an earlier report stays).
bool writeReport(const QString& path, const QStringList& lines);

}  // namespace recordtools
}  // namespace snv
