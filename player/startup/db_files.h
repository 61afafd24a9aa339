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

// A database file usable as the active music database: it exists, is not
// one of the working copies and is not damaged (LacksSongTable).
bool UsableDatabasePath(const QString& path);

// Whether the install folder holds any of the program's databases
// (Setup.mdb, or any dj*.mdb: dj1.mdb, the backups djlast*.mdb, djbk.mdb,
// djrestore.mdb, the weekly copies, "dj 2.mdb" ...).
bool InstallFolderHoldsDatabases();

// A fresh install (a folder that holds none of the program's databases) gets
// Setup.mdb with its settings row and an empty music database dj1.mdb with
// all its tables. A folder that holds any of them was set up before: a
// missing Setup.mdb is made anew (its settings row at the start values,
// *settingsReset set) and no music database or backup is made or touched,
// so a missing music database is asked for at start-up instead of replaced
// by an empty one. False when a file could not be made.
bool EnsureInstallDatabases(bool* settingsReset = nullptr);

// The text the operator reads (in the log and the setup window) when
// EnsureInstallDatabases made Setup.mdb anew beside existing databases.
QString SettingsResetText();

// Where the upkeep compacts the database at dbPath: djbk.mdb in the install
// folder when the database lies on the install folder's file system, else
// djbk.mdb beside the database, so the compacted copy is renamed over the
// database on one file system.
QString CompactionTarget(const QString& dbPath);

// Whether the file at path is damaged as a music database: it reads as a
// database (also an empty or zero-byte file) but holds no song table. A
// missing file, a music database and a file that is no database at all
// (whose compaction fails) are not.
bool LacksSongTable(const QString& path);

// The newest backup that is a music database, in the order djlast.mdb,
// djlast1.mdb, djlast2.mdb; "" when none is.
QString NewestMusicBackup();

}  // namespace snv
