#pragma once
// The database files of the install folder and their roles, in the
// program's form (mapped through MapPath when used):
//
//   Setup.mdb       the settings database (settings row, drive table)
//   dj1.mdb         the music database of a new install
//   djrestore.mdb   a pending restore, applied and deleted at the next start
//   djbk.mdb        the compaction target of the start-up upkeep
//   djlast.mdb      the database as compacted at the latest start,
//   djlast1.mdb     the one before, and
//   djlast2.mdb     the one before that
//   djbaksun.mdb    the copy made at the latest start on a Sunday
//   djbakthu.mdb    the copy made at the latest start on a Friday
//   "dj 2.mdb" ...  new music databases made by the setup screen

#include <QString>

namespace snv {

namespace dbfile {
inline QString Restore() { return QStringLiteral("c:\\ktrvsnv\\djrestore.mdb"); }
inline QString Compacted() { return QStringLiteral("c:\\ktrvsnv\\djbk.mdb"); }
inline QString Last() { return QStringLiteral("c:\\ktrvsnv\\djlast.mdb"); }
inline QString Last1() { return QStringLiteral("c:\\ktrvsnv\\djlast1.mdb"); }
inline QString Last2() { return QStringLiteral("c:\\ktrvsnv\\djlast2.mdb"); }
inline QString Sunday() { return QStringLiteral("c:\\ktrvsnv\\djbaksun.mdb"); }
inline QString Friday() { return QStringLiteral("c:\\ktrvsnv\\djbakthu.mdb"); }
}  // namespace dbfile

// "c:\ktrvsnv\dj" & n & ".mdb", the number in number form (dj 2.mdb).
QString NumberedDatabaseName(int n);

// Whether a file of this name exists (an empty name never does).
bool DatabaseFileExists(const QString& path);

// The upkeep's working files and the weekly copies (djbk.mdb, djrestore.mdb,
// djbaksun.mdb, djbakthu.mdb, by file name in any folder and any case): the
// upkeep deletes or overwrites them, so none of them may be the active
// database.
bool IsWorkingCopyName(const QString& path);

// A database file usable as the active music database: it exists and is
// not one of the working copies.
bool UsableDatabasePath(const QString& path);

// A fresh install: when the install folder has no Setup.mdb, makes it with
// its settings row and, when missing too, an empty music database dj1.mdb
// with all its tables. An existing Setup.mdb means the program was set up
// before; then nothing is made (a missing music database is asked for at
// start-up instead of replaced by an empty one). False when a file could
// not be made.
bool EnsureInstallDatabases();

}  // namespace snv
