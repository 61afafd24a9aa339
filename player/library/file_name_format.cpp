/*
 * Joins a title and an artist with " - ", in the order the caller asks.
 */
#include "player/library/file_name_format.h"

namespace snv {

namespace {
const QString kSeparator = QStringLiteral(" - ");
}

QString joinFileName(const QString& title, const QString& artist, bool artistFirst) {
    return artistFirst ? artist + kSeparator + title : title + kSeparator + artist;
}

}  // namespace snv
