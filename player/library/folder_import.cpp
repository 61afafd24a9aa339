#include "player/library/folder_import.h"

#include "platform/database.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "player/library/song_table.h"

namespace snv::folderimport {

const std::array<const char*, 14>& searchPatterns() {
    static const std::array<const char*, 14> patterns{"*.wav", "*.mp3", "*.asf", "*.mpg", "*.mpa", "*.mpv", "*.mov",
                                                      "*.enc", "*.m1v", "*.mp2", "*.avi", "*.mid", "*.asx", "*.wma"};
    return patterns;
}

bool inLibrary(const Database& db, const QString& path) {
    Database conn = db;
    // Every route stores a file in one form; rows added before that may hold
    // the file's native path: they count too.
    const QString stored = StoredPath(path);
    const std::optional<Value> found = conn.scalar(
        QStringLiteral("SELECT 1 FROM \"Recordings1\" WHERE %1 = ?1 COLLATE NOCASE OR %1 = ?2 COLLATE NOCASE LIMIT 1")
            .arg(songColumnSql(song::LongTitle)),
        {Value(stored), Value(MapPath(stored))});
    return found && !found->isNull();
}

QString countMessage(int count) { return Str(count) + QStringLiteral(" Records were ADDED from this Folder"); }

QString addAllQuestion() {
    return QStringLiteral(
        "Would you like to add ALL NEW selections found in this directory?  Note: 1. Only Valid media types will be "
        "loaded.  2. Exact file name duplicates WILL NOT be added if found in your database");
}

QString addOneQuestion(const QString& autoFile) {
    return QStringLiteral("Would you like to add the NEW selection: ") + autoFile + QStringLiteral(" ?");
}

QString closingMessage() {
    return QStringLiteral(
        "We have moved you to the last record added.\r\nYou can now edit the cue points for these new "
        "selections.\r\nMove the database pointer backward (<) and edit until your edits are complete.");
}

QString cdRipperName() {
    const QString named = qEnvironmentVariable("SNV_CD_RIPPER").trimmed();
    return named.isEmpty() ? QStringLiteral("your CD ripping program") : named;
}

}  // namespace snv::folderimport
