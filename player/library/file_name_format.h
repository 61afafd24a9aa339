#pragma once
// The file-name form a new library row takes its title and artist from:
// "title - artist", or "artist - title" when the editor's format list says
// the artist comes first. The live recorder offers its save name in the same
// order, so the row gets the operator's title and artist.

#include <QString>

namespace snv {

// The base name for a title and an artist in the same order.
QString joinFileName(const QString& title, const QString& artist, bool artistFirst);

}  // namespace snv
