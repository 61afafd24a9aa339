/*
 * Applies the library editor's rules to song rows, either to one row the caller is editing or to
 * the whole song table. The row functions set columns and never call Edit or Update themselves, so
 * the caller has to open the edit first and store it afterwards. For the table passes
 * walkSongTable does both: clearChart, counterPass and repairDrive each hand it a test that picks
 * rows and a step that changes them, and it looks after transactions, failures and progress. The
 * remaining functions judge values and paths or build and write the validation report.
 */
#include "player/library/record_tools.h"

#include <QFileInfo>
#include <optional>

#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "player/library/browse.h"

namespace snv::recordtools {

namespace {

constexpr RoleButton kRoleButtons[] = {
    {SongRole::Snipit,
     "This will set this file as a SNIPIT.  The Selection will follow Snipit rules.  It will NOT appear on the "
     "request list. Do you want to continue ?",
     "Set Selection To SNIPIT", "Snipit"},
    {SongRole::TimedPromo,
     "This will set this file as a timed promo.  Make sure you set timing for a 15 min interval. Do you want to "
     "continue ?",
     "Set Selection To Timed Promo", "Timed Promo"},
    {SongRole::Top40,
     "This will set this file as a TOP40 Intro Snipit.  Select which Top40 song to associate this file with above in "
     "the Top 40 selector. Do you want to continue ?",
     "Set Selection To TOP 40", "Top 40 Intro Snipit"},
    {SongRole::TopAC,
     "This will set this file as a TOP AC Intro Snipit.  Select which Top AC song to associate this file with above in "
     "the Top AC selector. Do you want to continue ?",
     "Set Selection To TOP AC", "Top AC Intro Snipit"},
    {SongRole::TopDance,
     "This will set this file as a TOP DANCE Intro Snipit.  Select which Top Dance song to associate this file with "
     "above in the Top Dance selector. Do you want to continue ?",
     "Set Selection To TOP DANCE", "Top Dance Intro Snipit"},
    {SongRole::TopRequest,
     "This will set this file as a TOP REQUEST Intro Snipit.  Select which Top REQUEST song to associate this file "
     "with above in the Top Request selector. Do you want to continue ?",
     "Set Selection To TOP REQUEST", "Top Request Intro Snipit"},
};

// Each entry is day, week, month, and its place is the button's index: presetLevel(1) gives 2 a
// day, 7 a week and 30 a month.
constexpr PlayLimits kLevels[] = {{2, 14, 56}, {2, 7, 30}, {1, 5, 20}, {2, 3, 10}, {1, 1, 5}};

// A drive path written with its letter ("d:\music\a.mp3"), not a native one.
bool isLetterDrivePath(const QString& path) {
    // The kind is tested first, so path[0] is read only once the text is known to be a drive path.
    return songRowKind(Value(path)) == SongRowKind::DrivePath && isAsciiLetter(path[0]);
}

// Walks every row of the song table on a cursor of its own; step edits the
// row when it returns true. A row that fails ends the walk when stopOnFailure;
// the rows written before it are kept. The rows are written in slices of
// kPassSlice, each committed as one transaction before progress runs.
PassResult walkSongTable(const Database& db, bool stopOnFailure, const std::function<bool(Recordset&)>& wants,
                         const std::function<bool(Recordset&)>& step, const PassProgress& progress) {
    PassResult result;
    Recordset rs;
    if (!rs.open(db, browse::songTable())) {
        result.ok = false;
        result.error = rs.lastError();
        return result;
    }
    // Declared before slice, so it is destroyed after the transaction built on it.
    Database conn = db;
    const long long total = rs.RecordCount();
    long long walked = 0;
    // Rows written but not yet committed. They reach result.rows only in commit, so a slice that
    // is rolled back is never counted.
    long long inSlice = 0;
    std::optional<Transaction> slice;
    // Commits the slice; a slice that cannot be committed is rolled back
    // whole and ends the pass.
    auto commit = [&]() -> bool {
        if (slice && slice->active() && !slice->commit()) {
            result.ok = false;
            // Read before the ROLLBACK below, which could replace the message with its own.
            result.error = conn.lastError();
            // SQLite can leave a transaction open after a failed COMMIT, for instance when the
            // database is busy, so it is ended explicitly here.
            conn.executeNative(QStringLiteral("ROLLBACK"));
            slice.reset();
            inSlice = 0;
            return false;
        }
        slice.reset();
        result.rows += inSlice;
        inSlice = 0;
        return true;
    };
    for (; rs.hasCurrentRow(); rs.MoveNext()) {
        // Opened at the first row of a slice rather than right after a commit, so no transaction
        // is open while progress runs, and an empty table starts none.
        if (!slice) slice.emplace(conn);
        ++walked;
        if (wants(rs)) {
            // The chain stops at the first call that fails; the row counts as written only when
            // Update has succeeded too.
            const bool written = rs.Edit() && step(rs) && rs.Update();
            if (written) {
                ++inSlice;
            } else {
                // Kept before CancelUpdate, which may change the cursor's last error.
                const QString error = rs.lastError();
                // When Edit itself failed there is no edit to cancel.
                if (rs.editMode() != Recordset::EditMode::None) rs.CancelUpdate();
                if (stopOnFailure) {
                    // Commits what the unfinished slice holds. If row 2,501 fails in a pass that
                    // writes every row, 2,000 rows are already committed, 500 are committed here
                    // and rows is 2,500. If this commit fails, its error is reported instead of
                    // the row's.
                    if (commit()) {
                        result.ok = false;
                        result.error = error;
                    }
                    return result;
                }
            }
        }
        // Counts rows walked, not written, so progress also moves through stretches the test
        // skips. With 4,500 rows it runs at 2,000 and 4,000; the last 500 are committed after the
        // loop without a call.
        if (walked % kPassSlice == 0) {
            if (!commit()) return result;
            if (progress) progress(walked, total);
        }
    }
    // The return value is not needed: a failure is already recorded in result.
    commit();
    return result;
}

}  // namespace

const RoleButton* roleButton(SongRole role) {
    for (const RoleButton& b : kRoleButtons)
        if (b.role == role) return &b;
    return nullptr;
}

bool clearIntro(Recordset& row) {
    for (int column : {song::T40, song::C40, song::D40, song::AM40})
        if (!row.setValue(column, Value(0))) return false;
    // Relies on the seven weekday columns having consecutive indexes from Monday to Sunday.
    for (int column = song::ValidMonday; column <= song::ValidSunday; ++column)
        if (!row.setValue(column, Value(false))) return false;
    return true;
}

int stepChartPos(int pos, int index) {
    switch (index) {
    case kRst: return 1;
    // A position above the limit is brought back to it: 40000 becomes 32767.
    case kUp: return pos < kMaxChartPos ? pos + 1 : kMaxChartPos;
    case kDown: return pos > 0 ? pos - 1 : pos;
    default: return pos;
    }
}

// AM40 has no button here. Callers must check for -1 before using the result as a column.
int chartHelperColumn(int index) {
    switch (index) {
    case kTop40: return song::T40;
    case kCountry: return song::C40;
    case kDance: return song::D40;
    default: return -1;
    }
}

QString chartHelperStatus(int index) {
    switch (index) {
    case kTop40: return QStringLiteral("Top 40 Set");
    case kCountry: return QStringLiteral("AC Set");
    case kDance: return QStringLiteral("Dance Set");
    default: return {};
    }
}

std::optional<PlayLimits> presetLevel(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(kLevels))) return std::nullopt;
    return kLevels[index];
}

bool writePlayLimits(Recordset& row, const PlayLimits& limits) {
    bool ok = row.setValue(song::MaxPlayDay, Value(limits.day));
    // The write stands before "&& ok" so that it still runs after an earlier one has failed; the
    // other way round it would be skipped.
    ok = row.setValue(song::MaxPlayWeek, Value(limits.week)) && ok;
    ok = row.setValue(song::MaxMonth, Value(limits.month)) && ok;
    return ok;
}

std::optional<PlayLimits> readPlayLimits(const Recordset& row) {
    PlayLimits limits;
    // Paired by position with columns below; the two lists must keep the same order.
    int* into[] = {&limits.day, &limits.week, &limits.month};
    const int columns[] = {song::MaxPlayDay, song::MaxPlayWeek, song::MaxMonth};
    for (int i = 0; i < 3; ++i) {
        const Value v = row.value(columns[i]);
        // One unusable limit discards the whole set, so a caller never gets a partly filled one.
        if (!v.isNumeric()) return std::nullopt;
        *into[i] = static_cast<int>(v.toInt());
    }
    return limits;
}

bool applyCounterFlags(Recordset& row, const CounterFlags& flags) {
    bool ok = true;
    auto set = [&](int column, const Value& v) { ok = row.setValue(column, v) && ok; };
    if (flags.weekly) {
        set(song::RTW, Value(0));
        set(song::RequestWeek1, Value(0));
    }
    // Runs after the weekly step, so the order decides the result. With RTW 7, monthly and all
    // time together set both totals to 7; with weekly added, RTW is already 0 and both become 0.
    if (flags.monthly) {
        set(song::RequestThisMonth, row.value(song::RTW));
        set(song::RequestWeek2, row.value(song::RequestWeek1));
        set(song::RequestWeek3, Value(0));
        set(song::RequestWeek4, Value(0));
    }
    if (flags.allTime) set(song::RequestAllTime, row.value(song::RequestThisMonth));
    if (flags.totalPlays) set(song::TotalRequest, Value(0));
    const Value sel = row.value(song::Sel);
    // Worked out once, before either write. 0, 1000 and above, and values that are not numbers
    // stay untouched; for a count of 3 with both flags set, 1 is written first and then 0, so 0
    // remains.
    const bool open = sel.isNumeric() && sel.toDouble() > 0 && sel.toDouble() < kPlaylistSel;
    if (flags.openTo1 && open) set(song::Sel, Value(1));
    if (flags.openTo0 && open) set(song::Sel, Value(0));
    return ok;
}

bool applyRequestClear(Recordset& row, const RequestClear& clear) {
    bool ok = true;
    auto set = [&](int column, const Value& v) { ok = row.setValue(column, v) && ok; };
    if (clear.weekly) set(song::RTW, Value(0));
    if (clear.monthly) set(song::RequestThisMonth, row.value(song::RTW));
    if (clear.allTime) set(song::RequestAllTime, row.value(song::RequestThisMonth));
    if (clear.totalPlays) set(song::TotalRequest, Value(0));
    // Runs whatever was chosen, and relies on the four week columns having consecutive indexes.
    for (int column = song::RequestWeek1; column <= song::RequestWeek4; ++column) set(column, Value(0));
    return ok;
}

QString toggledPlaylistKind(const Value& longTitle) {
    return isRandomPlaylist(longTitle) ? QStringLiteral("DJPL") : QStringLiteral("DJPLRand");
}

PassResult clearChart(const Database& db, int chartColumn, const PassProgress& progress) {
    // Passing false lets the walk go on past a row that fails; ok can still turn false when the
    // table cannot be opened or a slice cannot be committed.
    return walkSongTable(
        db, false,
        // A row whose chart column already holds 0 is left unwritten: at
        // 100,000 songs with a chart of 40, writing every row took seconds.
        [chartColumn](Recordset& rs) {
            if (songRole(rs.value(song::Source)) != SongRole::Normal) return false;
            const Value v = rs.value(chartColumn);
            // A Null or non-numeric position does not count as 0, so such a row is written and
            // ends up holding 0.
            return !(v.isNumeric() && v.toDouble() == 0);
        },
        [chartColumn](Recordset& rs) { return rs.setValue(chartColumn, Value(0)); }, progress);
}

PassResult counterPass(const Database& db, const CounterFlags& flags, const PassProgress& progress) {
    // The test accepts each row, so even with no flag set the rows go through Edit and Update.
    return walkSongTable(
        db, true, [](Recordset&) { return true; }, [&flags](Recordset& rs) { return applyCounterFlags(rs, flags); },
        progress);
}

std::optional<QChar> driveLetterAnswer(const QString& answer) {
    // Later characters are ignored, so "D:\" gives D; the case is kept and repairedDrivePath evens
    // it out.
    if (answer.isEmpty() || !isAsciiLetter(answer[0])) return std::nullopt;
    return answer[0];
}

std::optional<QString> repairedDrivePath(const Value& longTitle, QChar oldLetter, QChar newLetter) {
    if (longTitle.isNull()) return std::nullopt;
    const QString path = longTitle.toText();
    if (!isLetterDrivePath(path) || path[0].toLower() != oldLetter.toLower()) return std::nullopt;
    // mid(2) drops the old letter and its colon: "D:\music\a.mp3" moved from d to E becomes
    // "e:\music\a.mp3".
    return QString(newLetter.toLower()) + QLatin1Char(':') + path.mid(2);
}

PassResult repairDrive(const Database& db, QChar oldLetter, QChar newLetter, const PassProgress& progress) {
    return walkSongTable(
        db, true,
        [&](Recordset& rs) { return repairedDrivePath(rs.value(song::LongTitle), oldLetter, newLetter).has_value(); },
        [&](Recordset& rs) {
            // Worked out again because the test passes on only yes or no; the row has not changed
            // in between, so the answer is the same.
            const std::optional<QString> to = repairedDrivePath(rs.value(song::LongTitle), oldLetter, newLetter);
            return to && rs.setValue(song::LongTitle, Value(*to));
        },
        progress);
}

std::optional<QString> deletableFile(const QString& longTitle) {
    if (songRowKind(Value(longTitle)) != SongRowKind::DrivePath) return std::nullopt;
    const QString local = MapPath(longTitle);
    const QFileInfo info(local);
    // isFile follows symbolic links, so links need their own test to be refused.
    if (!info.exists() || info.isSymLink() || !info.isFile()) return std::nullopt;
    return local;
}

bool validationSelects(const QString& storedPath, const QString& driveLetter) {
    if (driveLetter.isEmpty()) return true;
    // Compares just the first character, so with the letter d a "DJPL" header is selected too;
    // fileMissing then answers false for it.
    return !storedPath.isEmpty() && storedPath[0].toLower() == driveLetter[0].toLower();
}

bool fileMissing(const QString& path) {
    if (songRowKind(Value(path)) != SongRowKind::DrivePath) return false;
    // A folder of that name counts as missing, while a link to an existing file counts as present,
    // unlike in deletableFile.
    return !QFileInfo(MapPath(path)).isFile();
}

QStringList badLinksReport(const QString& dbPath, const std::vector<BadLink>& missing, long long searched) {
    // Each item stays on its own line.
    auto line = [](QString s) {
        s.remove(QLatin1Char('\r'));
        s.remove(QLatin1Char('\n'));
        return s;
    };
    QStringList lines{QStringLiteral("---- Database link Errors ----"), QStringLiteral(" For: ") + line(dbPath)};
    // Two missing files give 13 lines: 2 of heading, 4 for each file and 3 at the end.
    for (const BadLink& b : missing)
        lines << QStringLiteral("---") << line(b.title) << line(b.artist) << line(b.longTitle);
    lines << QStringLiteral("======") << QStringLiteral("Searched: ") + Str(searched)
          << QStringLiteral("Total Errors: ") + Str(static_cast<long long>(missing.size()));
    return lines;
}

bool writeReport(const QString& path, const QStringList& lines) {
    ItemWriter out(path, ItemWriter::Mode::Replace, true);
    if (!out.isOpen()) return false;
    for (const QString& l : lines) out.writeText(l);
    // The single lines are not checked as they are written; the result of close stands for the
    // whole report.
    return out.close();
}

}  // namespace snv::recordtools
