#pragma once
// Replacing a file whole: the new content is written under a hidden
// temporary name in the target's folder and renamed over the target in one
// step, so the target is either the old file or the complete new one, never
// half-written.

#include <QByteArray>
#include <QString>

namespace snv {

// Flushes a file (or a folder's entries) to the disk.
bool syncFile(const QString& path);
// A free hidden temporary name in the folder of path, for a file that will
// be renamed to path.
QString tempBeside(const QString& path, const char* tag);
// Renames over an existing target in one step.
bool renameReplacing(const QString& from, const QString& to, QString* error);
// Copies from to to through a temporary name beside to and a rename, so an
// existing target is replaced whole. False with the reason (the source is
// missing, the target is the source itself, the folder is not writable, the
// disk is full); the temporary file is removed then and the target is as it was.
bool copyReplacing(const QString& from, const QString& to, QString* error);
// Writes bytes as the whole new content of path through a temporary name
// beside it and a rename; false with the reason, the old file as it was.
bool writeReplacing(const QString& path, const QByteArray& bytes, QString* error);

}  // namespace snv
