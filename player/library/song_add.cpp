/*
 * Turns a media file's name and the operator's choices into the column writes of a new song row,
 * and looks at the file on disk. A name is meant to pass through baseName, splitBaseName and
 * completeSongParts in that order. newRowDefaults only builds an ordered list, and writeColumns
 * applies it front to back, so a column listed twice ends with its later value. Nothing is kept
 * between calls.
 */
#include "player/library/song_add.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/datetime.h"
#include "platform/recordset.h"
#include "player/library/browse.h"
#include "player/library/song_table.h"

namespace snv::songadd {

namespace {
const QString kSeparator = QStringLiteral(" - ");
const QString kUnknown = QStringLiteral("Unknown");

// Blanks around the number are accepted, so " 5 " gives 5; an empty text or "2.5" gives nothing.
std::optional<int> wholeNumber(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return n;
}
}  // namespace

std::optional<QString> baseName(const QString& fileName) {
    // Both searches give -1 when there is no slash, and mid(0) then keeps the whole name. For
    // "c:\music\a.b.mp3" the last slash is at 8, leaving "a.b.mp3", and the cut at the last dot
    // gives "a.b".
    const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
    QString name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

SongParts splitBaseName(const QString& base, bool titleFirst) {
    SongParts parts;
    // The blanks belong to the separator, so "A-B" is not split. Only the first one counts: "A - B
    // - C" gives "A" and "B - C".
    const qsizetype at = base.indexOf(kSeparator);
    if (at < 0) return parts;
    const QString first = base.left(at);
    const QString second = base.mid(at + kSeparator.size());
    std::optional<QString>& firstPart = titleFirst ? parts.title : parts.artist;
    std::optional<QString>& secondPart = titleFirst ? parts.artist : parts.title;
    if (!first.isEmpty()) firstPart = first;
    if (!second.isEmpty()) secondPart = second;
    return parts;
}

SongParts completeSongParts(SongParts parts, const QString& base, const Ask& ask) {
    // A missing title makes both questions appear, and the answer for the artist replaces one the
    // split had found. With a title but no artist nothing is asked.
    if (!parts.title || parts.title->isEmpty()) {
        parts.artist = base;
        parts.title = ask(QStringLiteral("File name format not recognized -- Please Enter Title For This Selection"),
                          QStringLiteral("Enter Title"), base);
        parts.artist = ask(QStringLiteral("NOTE: Next Time use the format: title - artist.xxx for your files -- "
                                          "Please Enter The Artist For This Selection"),
                           QStringLiteral("Enter Artist"), base);
        // A cancelled or emptied title would show as a blank button on the jukebox page.
        if (!parts.title || parts.title->trimmed().isEmpty()) parts.title = kUnknown;
        if (!parts.artist) parts.artist = base;
    }
    if (!parts.artist) parts.artist = kUnknown;
    return parts;
}

std::optional<std::vector<ColumnWrite>> newRowDefaults(const QString& mixIn, const QString& mixOut,
                                                       const std::vector<Value>* cloneSet, const WizardChoices* wizard,
                                                       QString* minTimeBox) {
    const std::optional<int> in = wholeNumber(mixIn);
    const std::optional<int> out = wholeNumber(mixOut);
    // Checked before anything else, so a bad mix box refuses the row even when the wizard would
    // bring its own mix values, and *minTimeBox stays untouched.
    if (!in || !out) return std::nullopt;
    // Mix In is kept in the column named Size.
    std::vector<ColumnWrite> w{{song::Size, Value(*in)}, {song::MixOut, Value(*out)}};

    // Values and columns are paired by position alone, so a set of another length is passed over
    // whole rather than written into the wrong columns.
    if (cloneSet && cloneSet->size() == browse::cloneColumns().size()) {
        for (size_t i = 0; i < cloneSet->size(); ++i) {
            const int column = browse::cloneColumns()[i];
            // Held back here because it is written after the loop as reformatted text; that step
            // looks up its position in cloneColumns(), which must therefore contain this column.
            if (column == song::MinTimeBetweenPlays) continue;
            w.push_back({column, (*cloneSet)[i]});
        }
        // The minimum-time box shows the master's time without seconds, and
        // that text is what the row keeps.
        const QString minTime = browse::formatHhMm(
            (*cloneSet)[std::find(browse::cloneColumns().begin(), browse::cloneColumns().end(),
                                  song::MinTimeBetweenPlays) -
                        browse::cloneColumns().begin()]);
        w.push_back({song::MinTimeBetweenPlays, minTime.isEmpty() ? Value() : Value(minTime)});
        if (minTimeBox) *minTimeBox = minTime;
    }

    if (wizard) {
        const WizardChoices& c = *wizard;
        // An empty category adds no write, so one taken from the clone master survives. The times,
        // limits and weekdays below are written even when empty or false, and so replace earlier
        // values.
        if (!c.category1.isEmpty()) w.push_back({song::Category, Value(c.category1)});
        if (!c.category2.isEmpty()) w.push_back({song::Type, Value(c.category2)});
        if (!c.category3.isEmpty()) w.push_back({song::Speed, Value(c.category3)});
        w.push_back({song::MinTimeBetweenPlays, Value(c.minTime)});
        if (minTimeBox) *minTimeBox = c.minTime;
        w.push_back({song::MaxPlayDay, Value(c.maxDay)});
        w.push_back({song::MaxPlayWeek, Value(c.maxWeek)});
        w.push_back({song::MaxMonth, Value(c.maxMonth)});
        w.push_back({song::ValidStartTime, Value(c.start1)});
        w.push_back({song::ValidEndTime, Value(c.end1)});
        w.push_back({song::ValidStartTime2, Value(c.start2)});
        w.push_back({song::ValidEndTime2, Value(c.end2)});
        // The weekday columns are consecutive from Monday: day 0 is column 23 and day 6 is Valid
        // Sunday, 29.
        for (int day = 0; day < 7; ++day) w.push_back({song::ValidMonday + day, Value(c.weekdays[day])});
        // The text must match the role table in song_table.cpp letter for letter, or songRole
        // reads the row as Other. A normal batch adds no Source write.
        if (c.kind == kBatchTimedPromo) w.push_back({song::Source, Value("Timed Promo")});
        if (c.kind == kBatchSnipit) w.push_back({song::Source, Value("Snipit")});
        w.push_back({song::Size, Value(c.mixIn)});
        w.push_back({song::MixOut, Value(c.mixOut)});
    }
    return w;
}

bool writeColumns(const std::vector<ColumnWrite>& writes, Recordset& row) {
    // Stops at the first refusal without undoing the columns already set, so the caller has to
    // cancel the row.
    for (const ColumnWrite& w : writes)
        if (!row.setValue(w.column, w.value)) return false;
    return true;
}

std::optional<Value> fileDate(const QString& nativePath) {
    const QFileInfo file(nativePath);
    if (!file.exists()) return std::nullopt;
    const QDateTime when = file.lastModified();
    if (!when.isValid()) return std::nullopt;
    // The day and the time of day are added into one date-time number; fractions of a second are
    // dropped.
    return Value::date(DateSerial(when.date().year(), when.date().month(), when.date().day()) +
                       TimeSerial(when.time().hour(), when.time().minute(), when.time().second()));
}

QString readProblem(const QString& nativePath) {
    const auto why = [] {
        return QStringLiteral("it cannot be read: ") + QString::fromLocal8Bit(std::strerror(errno));
    };
    // Without blocking: a pipe named like a media file holds the pass up no longer than a file.
    const int fd = ::open(QFile::encodeName(nativePath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Each call of why() reads errno, so it must come straight after the call that failed, and
    // before close(), which may change errno.
    if (fd < 0) return why();
    char first[16];
    const ssize_t got = ::read(fd, first, sizeof first);
    // EAGAIN means a pipe with nothing to read yet, which is not a fault. An empty file reads 0
    // bytes and passes too, while a folder opens but fails at the read.
    const QString problem = got < 0 && errno != EAGAIN ? why() : QString();
    ::close(fd);
    return problem;
}

}  // namespace snv::songadd
