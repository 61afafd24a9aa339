#pragma once
// The music database's upkeep at start-up, before any window opens it (the
// main window is shown, holding no data control yet):
// a pending restore is applied, the database is compacted into a fresh
// file, the three newest compacted copies are kept as a rotating backup,
// and on Sundays and Fridays a weekly copy is made (db_files.h names the
// files).
//
// The upkeep replaces and copies the file that every later window opens,
// so it runs only in the one instance that holds the install folder's
// instance lock and, whatever the install folder, only while no other copy
// of the program has the database open: it takes the database's own lock
// (db_lock.h) exclusively and lowers it to shared when done, as every copy
// holds it. A lock file removed while another copy ran leaves that copy
// holding its lock on the old file for up to a minute: before each step
// that replaces the database the upkeep makes sure its lock is on the file
// at the path and that no other process has the database open by SQLite's
// own locks (DatabaseUser), and leaves every file as it is otherwise.
// Files are replaced by renaming the new file over the old one,
// never by deleting first, and only after this program's connections to
// them are closed. The compacted copy is made beside the database when the
// database lies on another file system than the install folder
// (CompactionTarget), so that rename stays on one file system.

#include <QString>

namespace snv {

class DatabaseLock;
class InstanceLock;

enum class UpkeepResult {
    Done,              // compacted and rotated
    NotRun,            // remote use, another copy holds a lock, or no usable database
    CompactionFailed,  // the database could not be compacted: start-up stops
};

// Runs the upkeep on state().DB_Path (and sets DB_Copy to it), unless
// Run_Mode is 1. Takes the install folder's lock when it is free and this
// process does not hold it yet, and dbLock (pointed at the database)
// exclusively; skips everything (one log line) when another holder has
// either. dbLock is left held shared whenever it can be.
//
// Steps: the working files an interrupted upkeep left beside the database
// and the backups are removed; djrestore.mdb is copied over the active
// database and, once the copy is in place, deleted; a leftover djbk.mdb is
// removed; the database is compacted into djbk.mdb (CompactionTarget). When
// that fails, or the database or its compacted copy holds no song table,
// the message "The Database ... could not be compacted! ..." is shown,
// nothing else is touched (the database file and every backup stay exactly
// as they were) and CompactionFailed is returned:
// start-up must then show the setup window and end (frmSetup). Otherwise
// djlast1 -> djlast2, djlast -> djlast1, djbk -> djlast are copied, djbk.mdb
// is renamed over the active database, and on a Sunday (weekday 1 of the
// program's clock) the database is copied to djbaksun.mdb, on a Friday
// (weekday 6) to djbakthu.mdb.
//
// The compaction and the check of its copy run aside (platform/aside.h):
// the windows shown before keep painting, and nothing else of the program
// runs meanwhile.
//
// A failing file operation is skipped (one line through Skip) and the next
// step runs.
//
// When djrestore.mdb is pending and this upkeep does not apply it (it does
// not run, or the copy fails), *restoreWaits says why, naming what holds the
// database open where that is the reason ("process 1234 (sqlite3) has
// c:\ktrvsnv\dj1.mdb open"); "" otherwise. The restore stays pending for
// the next start. *restoreApplied says whether this upkeep put a pending
// restore in the active database's place.
UpkeepResult DB_Upkeep(InstanceLock& lock, DatabaseLock& dbLock, QString* restoreWaits = nullptr,
                       bool* restoreApplied = nullptr);

// The message shown when the database cannot be compacted.
QString CompactionFailedText(const QString& dbPath);

}  // namespace snv
