/*
 * Decides for the folder import which files count as already in the library, which cannot be
 * taken, and what the operator is told at the end. Two duplicate tests complement each other:
 * inLibrary compares the path's text with the rows through a query, while LibraryFiles compares
 * device and inode and so also finds a file under another path. LibraryFiles has to be filled by
 * read before a pass and told of each added file through add. The message functions only build
 * text from what they are given.
 */
#include "player/library/folder_import.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <optional>

#include "platform/database.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player/library/song_add.h"
#include "player/library/song_table.h"

namespace snv::folderimport {

const std::array<const char*, 14>& searchPatterns() {
    static const std::array<const char*, 14> patterns{"*.wav", "*.mp3", "*.asf", "*.mpg", "*.mpa", "*.mpv", "*.mov",
                                                      "*.enc", "*.m1v", "*.mp2", "*.avi", "*.mid", "*.asx", "*.wma"};
    return patterns;
}

// Looks up both forms of the path without regard to case, then settles each hit by its exact
// spelling or by the real file. SQLite's NOCASE folds only the ASCII letters, so "É.wav" and
// "é.wav" do not meet here.
bool inLibrary(const Database& db, const QString& path) {
    // Every route stores a file in one form; rows added before that may hold
    // the file's native path: they count too.
    const QString stored = StoredPath(path);
    const QString native = MapPath(stored);
    QueryRows found;
    if (!found.open(
            db,
            QStringLiteral("SELECT %1 FROM \"Recordings1\" WHERE %1 = ?1 COLLATE NOCASE OR %1 = ?2 COLLATE NOCASE")
                .arg(songColumnSql(song::LongTitle)),
            {Value(stored), Value(native)}))
        return false;
    const QString here = QFileInfo(native).canonicalFilePath();
    while (found.next()) {
        const QString row = found.value(0).toText();
        if (row == stored || row == native) return true;
        // Another case: the same file unless the row leads to another one that is there.
        const QString rowFile = QFileInfo(MapPath(row)).canonicalFilePath();
        // canonicalFilePath is empty for a file that is not there. A row "Song.wav" therefore
        // counts as "song.wav" when either file is missing, and when both exist only if they are
        // one file.
        if (rowFile.isEmpty() || here.isEmpty() || rowFile == here) return true;
    }
    return false;
}

namespace {
// The device and inode of the file a native path leads to.
std::optional<std::pair<unsigned long long, unsigned long long>> fileId(const QString& nativePath) {
    // stat follows links, so a link gives its target's pair, and two hard links share one. A path
    // without a leading "/" has no id.
    struct stat info {};
    if (!nativePath.startsWith(QLatin1Char('/')) || ::stat(QFile::encodeName(nativePath).constData(), &info) != 0)
        return std::nullopt;
    return std::pair<unsigned long long, unsigned long long>(info.st_dev, info.st_ino);
}
}  // namespace

bool LibraryFiles::read(const Database& db, QString* error) {
    files_.clear();
    QueryRows rows;
    if (!rows.open(db, QStringLiteral("SELECT %1 FROM \"Recordings1\"").arg(songColumnSql(song::LongTitle)))) {
        if (error) *error = rows.lastError();
        return false;
    }
    // Each row's path mapped once, each folder once for all its rows.
    PathMapper mapper;
    while (rows.next()) {
        const QString stored = rows.value(0).toText();
        if (stored.isEmpty()) continue;
        // A row whose file cannot be found now has no id and is left out of the set.
        if (const auto id = fileId(mapper.map(stored))) files_.insert(*id);
    }
    // next() returns false at the end and on an error alike; lastError tells them apart.
    if (!rows.lastError().isEmpty()) {
        if (error) *error = rows.lastError();
        return false;
    }
    return true;
}

bool LibraryFiles::holds(const QString& nativePath) const {
    const auto id = fileId(nativePath);
    return id && files_.count(*id) > 0;
}

void LibraryFiles::add(const QString& nativePath) {
    if (const auto id = fileId(nativePath)) {
        files_.insert(*id);
        // The file goes into both sets, so a caller that wants to tell this pass's files from
        // older ones must ask addedByPass before holds.
        added_.insert(*id);
    }
}

bool LibraryFiles::addedByPass(const QString& nativePath) const {
    const auto id = fileId(nativePath);
    return id && added_.count(*id) > 0;
}

QString fileProblem(const QString& nativePath) {
    // A link that leads nowhere has no real path: say what the system says of it.
    if (QFileInfo(nativePath).isSymLink())
        if (QString problem = songadd::readProblem(nativePath); !problem.isEmpty()) return problem;
    // The name is judged before the reading, so a file with both problems is reported for its
    // name.
    if (QString problem = StoredFormProblem(nativePath); !problem.isEmpty()) return problem;
    return songadd::readProblem(nativePath);
}

bool regularFile(const QString& nativePath) {
    struct stat info {};
    return ::stat(QFile::encodeName(nativePath).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString countMessage(int count) { return Str(count) + QStringLiteral(" Records were ADDED from this Folder"); }

QString countBox(const PassCount& pass) {
    QStringList lines{countMessage(pass.added)};
    if (pass.already > 0) {
        QString line = Str(pass.already) + QStringLiteral(" Files were ALREADY in your database");
        // throughLink is a part of already, not a further count, so it is told within the same
        // line.
        if (pass.throughLink > 0)
            line += QStringLiteral(", %1 of them reached here through a link").arg(pass.throughLink);
        lines << line;
    }
    if (pass.secondNames > 0)
        lines << Str(pass.secondNames) +
                     QStringLiteral(
                         " other Names in this Folder lead to Files ADDED from it, and were not added again");
    if (!pass.skipped.isEmpty()) lines << skippedMessage(pass.skipped);
    if (!pass.unreadable.isEmpty()) lines << unreadableMessage(pass.unreadable);
    if (pass.passedOver > 0)
        lines << Str(pass.passedOver) +
                     QStringLiteral(" other Files in this Folder were passed over as hidden or not media");
    return lines.join(QStringLiteral("\r\n"));
}

namespace {
// "n file(s) <what>: a, b, c and 3 more (the log names each)".
QString namedFiles(const QStringList& names, const QString& one, const QString& many) {
    if (names.isEmpty()) return QString();
    // With 23 names the first 20 are listed, followed by " and 3 more (the log names each)".
    const qsizetype n = names.size();
    QString text = QString::number(n) + (n == 1 ? one : many) + names.mid(0, kSkippedShown).join(QStringLiteral(", "));
    if (n > kSkippedShown) text += QStringLiteral(" and %1 more (the log names each)").arg(n - kSkippedShown);
    return text;
}
}  // namespace

QString skippedMessage(const QStringList& skipped) {
    return namedFiles(skipped, QStringLiteral(" file skipped: "), QStringLiteral(" files skipped: "));
}

QString unreadableMessage(const QStringList& unreadable) {
    return namedFiles(unreadable, QStringLiteral(" file holds no sound the players can play and was not added: "),
                      QStringLiteral(" files hold no sound the players can play and were not added: "));
}

QString addAllQuestion() {
    return QStringLiteral(
        "Would you like to add ALL NEW selections found in this directory?  Note: 1. Only Valid media types will be "
        "loaded.  2. Exact file name duplicates WILL NOT be added if found in your database");
}

QString addOneQuestion(const QString& autoFile) {
    return QStringLiteral("Would you like to add the NEW selection: ") + autoFile + QStringLiteral(" ?");
}

QString closingMessage(int added) {
    if (added == 0)
        return QStringLiteral("No records were added from this Folder, so the editor stays on the record it showed.");
    return QStringLiteral(
        "We have moved you to the last record added.\r\nYou can now edit the cue points for these new "
        "selections.\r\nMove the database pointer backward (<) and edit until your edits are complete.");
}

QString cdRipperName() {
    // A setting of blanks alone counts as unset.
    const QString named = qEnvironmentVariable("SNV_CD_RIPPER").trimmed();
    return named.isEmpty() ? QStringLiteral("your CD ripping program") : named;
}

}  // namespace snv::folderimport
