#include "player/library/file_name_format.h"

namespace snv {

namespace {
const QString kSeparator = QStringLiteral(" - ");
}

SongName splitFileName(const QString& baseName, bool artistFirst) {
    const qsizetype at = baseName.indexOf(kSeparator);
    if (at < 0) return {baseName, QStringLiteral("Unknown")};
    const QString first = baseName.left(at);
    const QString second = baseName.mid(at + kSeparator.size());
    return artistFirst ? SongName{second, first} : SongName{first, second};
}

QString joinFileName(const QString& title, const QString& artist, bool artistFirst) {
    return artistFirst ? artist + kSeparator + title : title + kSeparator + artist;
}

}  // namespace snv
