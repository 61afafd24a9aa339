/*
 * Takes listeners' requests out of newreq.snf, finds their songs by title and adds them to the
 * request list. IntakeCountdown tells when a check is due; an IntakeRun then does it in short
 * slices, moving through the phases of its Work, and IntakeCheck does the same in one go. The
 * number of the last processed item ties it together: it is committed with the request it belongs
 * to, so a later run continues after it. While the intake is off, UnseenRequests looks at the file
 * and tells the operator once that requests wait.
 */
#include "player/requests/intake.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/file_replace.h"
#include "platform/itemfile.h"
#include "platform/paths.h"
#include "platform/recordset.h"
#include "platform/text.h"
#include "player/library/song_table.h"
#include "player/requests/request_page.h"
#include "player/state.h"

namespace snv {

namespace {

constexpr int kLimitedItems = 256;  // from this item on the limit of five no longer counts
constexpr int kPerCheck = 5;
// Fifteen minutes as a fraction of a day, the unit of the date values it is compared with.
constexpr double kDuplicateDays = 15.0 / (24 * 60);

const QString kPrefix = QStringLiteral("Min Left till next update = ");

bool replaceWithLine(const QString& path, const QString& line) {
    return WriteLines(path, {line}, ItemWriter::Mode::Replace, /*atomic=*/true);
}

struct TitleRow {
    long long recId;
    QString title;
    QString artist;
};

}  // namespace

// Seven calls make one counted minute: from Dir_Tick 7 the label ends in ":59", then ":50" down to
// ":10", and the seventh call takes a minute off. True means a check is due; Dir_MinLeft is not
// reloaded here but by the run, at its end or on an error.
bool IntakeCountdown(Snv1State& st, IntakeView& view) {
    st.Dir_Tick -= 1;
    view.label4 = kPrefix + Str(st.Dir_MinLeft) +
                  (st.Dir_Tick == 6 ? QStringLiteral(":59")
                                    : QLatin1Char(':') + NumText(st.Dir_Tick) + QLatin1Char('0'));
    if (st.Dir_Tick > 0) return false;
    st.Dir_Tick = 7;
    st.Dir_MinLeft -= 1;
    view.label4 = kPrefix + Str(st.Dir_MinLeft);
    return st.Dir_MinLeft <= 0;
}

// Composing to form C lets an accented letter compare equal whether it came as one character or as
// a letter plus a combining mark.
QString RequestTitleForm(const QString& text) {
    return ItemForm(text).trimmed().normalized(QString::NormalizationForm_C);
}

// Empty and one-character items are no requests. "None" is tested as a prefix, so a longer item
// beginning with it is passed over too.
bool IsRequestItem(const QString& item) {
    return item.size() > 1 && !item.startsWith(QLatin1String("None")) && !item.startsWith(QLatin1String("none"));
}

void UnseenRequests::look(bool intakeOn, const QString& folder, int processed) {
    if (intakeOn) {
        waiting_ = false;
        told_ = false;
        // No existing file has size -1, so the first look after the intake goes off again reads
        // the file afresh.
        size_ = -1;
        return;
    }
    const QFileInfo file(MapPath(folder + QStringLiteral("newreq.snf")));
    const qint64 size = file.exists() ? file.size() : -1;
    const qint64 modified = file.exists() ? file.lastModified().toMSecsSinceEpoch() : -1;
    // The file is read again only when its size, its time or the processed number changed, which
    // keeps repeated looks cheap.
    if (size == size_ && modified == modifiedMs_ && processed == processed_) return;
    size_ = size;
    modifiedMs_ = modified;
    processed_ = processed;
    waiting_ = false;
    if (size < 0) return;
    ItemReader r(folder + QStringLiteral("newreq.snf"));
    QString item;
    // Items count from 1 as in the run, so those up to the processed number are skipped; the first
    // real request ends the reading.
    for (int n = 1; !waiting_ && r.read(item); ++n) waiting_ = n > processed && IsRequestItem(item);
    if (!waiting_ || told_) return;
    told_ = true;
    Notice("Request intake",
           QStringLiteral("listener requests wait in newreq.snf, but the request intake is off, so none of them "
                          "is played: switch it on in the main window's View > Auto Requests (tick Enabled, and "
                          "Auto Load to have it on at every start)"));
}

// The CHECK on ID allows a single row, which is what the upsert in commitLine relies on.
bool EnsureIntakeTable(Database& db) {
    return db.executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"DirIntake\" (\"ID\" INTEGER PRIMARY KEY CHECK (\"ID\" = 1), "
                       "\"Line\" INTEGER NOT NULL DEFAULT 0)"));
}

// Gives -1 when no number is known: the table cannot be made, the row is not there yet or the
// value is Null. That keeps it apart from 0, which reset() commits for a fresh file.
int IntakeLine(Database& db) {
    if (!EnsureIntakeTable(db)) return -1;
    const std::optional<Value> v = db.scalar(QStringLiteral("SELECT \"Line\" FROM \"DirIntake\" WHERE \"ID\" = 1"));
    return v && !v->isNull() ? static_cast<int>(v->toInt()) : -1;
}

namespace {

// Opens no transaction itself, so processPending can place the number in the same one as the
// request.
bool commitLine(Database& db, int line) {
    return db.executeNative(QStringLiteral("INSERT INTO \"DirIntake\" (\"ID\", \"Line\") VALUES (1, ?1) "
                                           "ON CONFLICT(\"ID\") DO UPDATE SET \"Line\" = excluded.\"Line\""),
                            {Value(line)});
}

}  // namespace

// The state of a run between slices. The phases go from Start straight to Items, or through
// ClearItems and Reset first when the file is to be cleared, then to Finish and Done. The
// settings, view and database are held by reference and must outlive the run.
struct IntakeRun::Work {
    enum class Phase { Start, ClearItems, Reset, Items, Finish, Done };
    // An item taken for processing, waiting for its match.
    struct Pending {
        int n = 0;
        QString req;
        bool duplicate = false;
    };

    Work(Snv1State& s, IntakeView& v, Database& d, const QString& folder, double t)
        : st(s),
          view(v),
          db(d),
          snf(folder + QStringLiteral("newreq.snf")),
          clr(folder + QStringLiteral("reqclear.snf")),
          now(t) {}

    Snv1State& st;
    IntakeView& view;
    Database& db;
    const QString snf, clr;
    // One time for the whole run, used for the duplicate window, the requests and the result
    // lines, however many slices it takes.
    const double now;
    Phase phase = Phase::Start;
    std::optional<ItemReader> reader;
    // n is the number of the item last read, k how many items count against kPerCheck.
    int n = 0, k = 0;
    std::optional<Pending> pending;
    // "Title Sort", read at most once: the rows and, by trimmed title, the
    // first row in title order that the match rule gives.
    QueryRows titleRows;  // streamed in title order, so a slice never waits for the whole list
    std::vector<TitleRow> titles;
    // The values are positions in titles, not pointers, so they stay valid while titles grows.
    QHash<QString, qsizetype> byTitle;
    // The same by the title's request form, for a request that carries it.
    QHash<QString, qsizetype> byForm;
    bool titlesRead = false;
    // The write-ahead log's size after the last commit of a slice (pages).
    int logPages = 0;

    // The items of newreq.snf from the start (numbered from 1 again).
    void openItems(Phase p) {
        reader.emplace(snf);
        if (!reader->isOpen()) Fail(QStringLiteral("the request file cannot be read"));
        view.label4 = QStringLiteral("CHECKING DIRECT Request NOW, Standby");
        n = 0;
        k = 0;
        phase = p;
    }

    void begin() {
        if (!EnsureIntakeTable(db)) Fail(db.lastError());
        st.Dir_Line = static_cast<int>(Val(view.label12));
        st.Dir_File = QStringLiteral("c:\\ktrvsnv\\newreq.snf");
        // The reset handshake: on "clear" every item after the number is
        // processed (without the limit) before the file starts afresh.
        ItemReader w(clr);
        QString word;
        if (w.isOpen()) w.read(word);
        bool clearing = false;
        if (word == QLatin1String("clear")) {
            ItemReader r(snf);
            QString first, second;
            // A file holding only "None" is what reset() leaves when it stops before deleting
            // reqclear.snf. Accepting it here, even with a number of 255 or less, lets the next
            // run complete that reset.
            const bool loneNone = r.isOpen() && r.read(first) && first == QLatin1String("None") && !r.read(second);
            clearing = st.Dir_Line > 255 || loneNone;
        }
        openItems(clearing ? Phase::ClearItems : Phase::Items);
    }

    // Reads one item; sets pending when it is to be processed.
    void nextItem() {
        const bool limited = phase == Phase::Items;
        QString item;
        if (!reader->read(item)) {
            // The reader is let go before the phase changes, since Reset replaces the file it has
            // open.
            reader.reset();
            phase = phase == Phase::ClearItems ? Phase::Reset : Phase::Finish;
            return;
        }
        ++n;
        // Items passed over because of the limit keep numbers above Dir_Line, so the next run
        // takes them: with Dir_Line 10 and plain requests 11 to 18, this run takes 11 to 15 and
        // the next one 16 to 18.
        if (!IsRequestItem(item) || (limited && k >= kPerCheck) || n <= st.Dir_Line) return;
        // An item from 256 on does not raise k: with Dir_Line 253, items 254 and 255 bring it to 2
        // and the later ones are all taken.
        if (n < kLimitedItems) ++k;
        Pending p{n, item.trimmed(), false};
        view.label4 = QStringLiteral("Processing: ") + p.req;
        // Dir_LastTime moves only when a song is found, so the recent titles are forgotten once
        // more than 15 minutes have passed since the last match.
        if (now - st.Dir_LastTime > kDuplicateDays)
            for (int i = 1; i <= 5; ++i) st.Dir_Recent[i] = QStringLiteral("None");
        const QString form = RequestTitleForm(p.req);
        for (int i = 1; i <= 5; ++i)
            if (RequestTitleForm(st.Dir_Recent[i]) == form) p.duplicate = true;
        if (p.duplicate) {
            p.req = QStringLiteral("Duplicate");
            view.label4 += QStringLiteral("-- DUPLICATE");
            view.report += QStringLiteral("\r\n") + view.label4;
            view.history << view.label4;
            // A duplicate gives its place back to a later item, except while k is 1.
            if (k > 1) --k;
        }
        pending = p;
    }

    // Reads rows of "Title Sort" until the list is read or the slice is over.
    void readTitles(const std::function<bool()>& timeUp) {
        // The query stays open between slices; a later call finds it open and goes on with the
        // next row.
        if (!titleRows.isOpen()) {
            if (!titleRows.open(
                    db, QStringLiteral("SELECT %1, %2, %3 FROM \"Title Sort\"")
                            .arg(songColumnSql(song::RecID), songColumnSql(song::Title), songColumnSql(song::Artist))))
                Fail(titleRows.lastError());
            // Room for the whole list at once: a slice never grows it by doubling.
            if (const auto rows = db.scalar(QStringLiteral("SELECT count(*) FROM \"Recordings1\""))) {
                const auto n = static_cast<qsizetype>(std::max<long long>(rows->toInt(), 0));
                titles.reserve(static_cast<std::size_t>(n));
                byTitle.reserve(n);
                byForm.reserve(n);
            }
        }
        while (titleRows.next()) {
            TitleRow t{titleRows.value(0).toInt(), titleRows.value(1).toText(), titleRows.value(2).toText()};
            // A title with a leading blank never matches: its first character is no request's.
            if (!t.title.isEmpty() && !t.title.at(0).isSpace()) {
                const auto at = static_cast<qsizetype>(titles.size());
                const QString key = t.title.trimmed();
                // Only the first row of a title is kept, so among songs of the same title the
                // first in the list's order is the one requested.
                if (!byTitle.contains(key)) byTitle.insert(key, at);
                const QString form = RequestTitleForm(t.title);
                if (!byForm.contains(form)) byForm.insert(form, at);
            }
            titles.push_back(std::move(t));
            // Leaves titlesRead false, so step() comes back here before it processes the pending
            // item.
            if (timeUp()) return;
        }
        // next() ends the loop both at the end of the list and on an error; only the error text
        // tells them apart, and a list cut short must not pass as complete.
        const QString error = titleRows.lastError();
        titleRows.close();
        if (!error.isEmpty()) Fail(error);
        titlesRead = true;
    }

    // Processes the pending item: its song's request and its number commit together.
    void processPending() {
        const Pending p = *pending;
        pending.reset();
        const TitleRow* match = nullptr;
        if (!p.duplicate) {
            const auto find = [this](const QHash<QString, qsizetype>& by, const QString& key) -> const TitleRow* {
                const auto it = by.constFind(key);
                return it == by.constEnd() ? nullptr : &titles[static_cast<std::size_t>(*it)];
            };
            // The exact trimmed title goes first; the looser request form is tried only when that
            // finds nothing.
            match = find(byTitle, p.req);
            if (!match) match = find(byForm, RequestTitleForm(p.req));
        }
        Transaction tx(db);
        if (match) {
            // The jukebox page's request step, with what a listener's request adds.
            Recordset rs;
            if (!rs.open(db, QStringLiteral("SELECT * FROM Recordings1 WHERE %1 = ?").arg(songColumnJet(song::RecID)),
                         {Value(match->recId)}) ||
                rs.Eof())
                Fail(db.lastError());
            if (!requests::addRequest(rs, st, requests::ListenerRequest{now})) Fail(rs.lastError());
        }
        // The number is committed for duplicates and unknown titles too, or they would come up
        // again at every check. A failure before the commit leaves neither the request nor the
        // number.
        if (!commitLine(db, p.n) || !tx.commit()) Fail(db.lastError());
        // A song that then cannot be played is said with the listener's words.
        if (match) st.Req_Asked.insert(match->recId, p.req);
        // State and view follow only after the commit, so they never run ahead of the database.
        st.Dir_Line = p.n;
        st.Dir_LineSaved = p.n;
        view.label12 = NumText(p.n);
        for (int i = 4; i > 0; --i) view.results[i] = view.results[i - 1];
        if (match) {
            view.label14 = NumText(static_cast<long long>(Val(view.label14)) + 1);
            for (int i = 5; i > 1; --i) st.Dir_Recent[i] = st.Dir_Recent[i - 1];
            // The song's own title is remembered, not the listener's wording; the newest stands at
            // 1 and the fifth drops out.
            st.Dir_Recent[1] = match->title;
            view.results[0] = match->title + QStringLiteral(" - ") + CDateText(now);
            st.Dir_LastTime = now;
            view.history << match->artist.trimmed() + QStringLiteral(" - ") + view.results[0];
        } else {
            // Duplicates end here as well, shown as "Duplicate - NOT FOUND" since nextItem
            // replaced their text.
            view.results[0] = p.req + QStringLiteral(" - NOT FOUND - ") + CDateText(now);
            view.report += QStringLiteral("\r\n") + view.results[0];
            view.history << view.results[0];
        }
    }

    // newreq.snf starts afresh: "None", 0 committed, reqclear.snf deleted last.
    void reset() {
        if (!replaceWithLine(snf, QStringLiteral("None"))) Fail(QStringLiteral("newreq.snf cannot be written"));
        if (!commitLine(db, 0)) Fail(db.lastError());
        st.Dir_Line = 0;
        view.label12 = QStringLiteral("0");
        // A failed removal counts only if the file is still there; one already gone is as good as
        // deleted.
        if (!QFile::remove(MapPath(clr)) && QFileInfo::exists(MapPath(clr)))
            Fail(QStringLiteral("reqclear.snf cannot be deleted"));
        openItems(Phase::Items);
    }

    void finish() {
        view.label4 = QStringLiteral("Complete with Upload");
        st.Dir_MinLeft = st.Dir_Interval;
        // Above 255 the word "need" asks for a clear; begin() acts once the file says "clear"
        // instead. At 255 nothing is written, at 256 it is.
        if (Val(view.label12) > 255 && !replaceWithLine(clr, QStringLiteral("need")))
            Fail(QStringLiteral("reqclear.snf cannot be written"));
        st.Dir_LineSaved = static_cast<int>(Val(view.label12));
        view.saveSettings = true;
        phase = Phase::Done;
    }
};

IntakeRun::IntakeRun(Snv1State& st, IntakeView& view, Database& db, QString folder, double now)
    : w_(std::make_unique<Work>(st, view, db, folder, now)) {}

IntakeRun::~IntakeRun() = default;

bool IntakeRun::done() const { return w_->phase == Work::Phase::Done; }

// Runs one unit of work after another until the slice is used up, and gives true once the run is
// done. Time is checked after a unit, so a slice does at least one and may run over by the length
// of the last.
bool IntakeRun::step() {
    Work& w = *w_;
    using Phase = Work::Phase;
    const long long start = clock().monotonicMs();
    const std::function<bool()> timeUp = [start] { return clock().monotonicMs() - start >= kIntakeSliceMs; };
    // A log grown past its size by the slices before is copied back in a
    // slice of its own.
    if (w.logPages >= DeferredCheckpoints::kAutoCheckpointPages && w.phase != Phase::Done) {
        w.logPages = 0;
        DeferredCheckpoints::checkpoint(w.db);
        return false;
    }
    // A commit in a slice never copies the write-ahead log back (that is work
    // of its own, done between slices above).
    const DeferredCheckpoints commits(w.db, &w.logPages);
    try {
        while (w.phase != Phase::Done) {
            switch (w.phase) {
            case Phase::Start: w.begin(); break;
            case Phase::ClearItems:
            case Phase::Items:
                // An item is taken first, the title list is read only when one needs a match, and
                // then the item is processed. A check that finds nothing new never reads the list.
                if (!w.pending) w.nextItem();
                else if (!w.pending->duplicate && !w.titlesRead) w.readTitles(timeUp);
                else w.processPending();
                break;
            case Phase::Reset: w.reset(); break;
            case Phase::Finish: w.finish(); break;
            case Phase::Done: break;
            }
            if (w.phase != Phase::Done && timeUp()) return false;
        }
    } catch (const std::exception& e) {
        // Any failure ends the run and restarts the countdown. Items committed before it stay
        // processed; the one that failed keeps its number above Dir_Line and is tried again at the
        // next check.
        Notice("Request intake", QString::fromUtf8(e.what()));
        w.view.label4 = QStringLiteral("ERROR: Problem with data file - Correcting next load");
        w.st.Dir_MinLeft = w.st.Dir_Interval;
        w.phase = Phase::Done;
    }
    return true;
}

// Runs all slices back to back, so the caller waits for the whole check.
void IntakeCheck(Snv1State& st, IntakeView& view, Database& db, const QString& folder, double now) {
    IntakeRun run(st, view, db, folder, now);
    while (!run.step()) {
    }
}

}  // namespace snv
