#pragma once
// The file work of the setup screen's database actions, without windows:
// the pending restore, a new music database copied from the open one, and
// emptying the song table. Every action that succeeds has its result on disk
// before it returns; one that fails leaves the files as they were and says
// why in *error.

#include <QString>

namespace snv {

// Copies the chosen database (native path or program form) to
// c:\ktrvsnv\djrestore.mdb through the engine's backup, replacing an older
// pending restore. The file takes its name only once the copy is complete;
// a file that is not a database fails.
bool PrepareRestore(const QString& chosen, QString* error);

// The first name "c:\ktrvsnv\dj" & n & ".mdb" (n from 2 up) that no file has.
QString FreeNumberedDatabaseName();

// Copies the database at dbPath (also while windows use it) to the first
// free numbered name and returns that name in *made (program form).
bool CopyToNewDatabase(const QString& dbPath, QString* made, QString* error);

// Deletes every row of the song table Recordings1 of the database at dbPath
// (no media file is touched); true when the table is empty afterwards.
bool ClearSongTable(const QString& dbPath, QString* error);

}  // namespace snv
