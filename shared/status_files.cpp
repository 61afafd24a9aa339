/*
 * Writes the two files that announce a new song and reads the list file back. The list is first
 * turned into lines in item form and written whole; the ready file follows only after that
 * succeeds.
 */
#include "shared/status_files.h"

#include <QFileInfo>

#include "platform/itemfile.h"
#include "platform/paths.h"

namespace snv {

namespace {

// Writes the lines as they are, replacing the file whole.
bool writeWhole(const QString& path, const QStringList& lines, QString* error) {
    ItemWriter w(path, ItemWriter::Mode::Replace, true);
    if (w.isOpen()) {
        for (const QString& line : lines) w.writeText(line);
        // The result of close() decides, so a failed open and a failed close both end in the error
        // message below.
        if (w.close()) return true;
    }
    if (error) *error = QStringLiteral("%1 cannot be written").arg(path);
    return false;
}

}  // namespace

QString StatusClockLine(const QString& timeOfDay) {
    return QStringLiteral("Orbalink Plays All The Hits! Current Time: ") + timeOfDay;
}

QString StatusNotice() {
    return QStringLiteral(
        "Web requests play no sooner than 30 minutes after they arrive; a song played recently waits its own minimum "
        "time between plays");
}

QStringList StatusListLines(const StatusList& list) {
    QStringList lines;
    lines << ItemText(list.statusLine);
    for (const QString& song : list.played) lines << ItemText(song);
    // One status line, ten songs and these three make 14. An empty song still adds its entry, so
    // the later lines keep their places.
    lines << ItemText(list.nowPlaying) << ItemText(StatusClockLine(list.timeOfDay)) << ItemText(StatusNotice());
    return lines;
}

bool WriteStatusFiles(const StatusList& list, const QString& stamp, QString* error, const QString& listPath,
                      const QString& readyPath) {
    return writeWhole(listPath, StatusListLines(list), error) &&
           writeWhole(readyPath, QStringList{ItemText(stamp)}, error);
}

std::optional<QStringList> ReadStatusItems(const QString& path) {
    // A missing file gives nullopt, whereas a readable file without items gives an empty list.
    if (!QFileInfo(MapPath(path)).isFile()) return std::nullopt;
    ItemReader reader(path);
    if (!reader.isOpen()) return std::nullopt;
    QStringList items;
    QString item;
    while (!reader.atEnd() && reader.read(item)) items << item;
    return items;
}

}  // namespace snv
