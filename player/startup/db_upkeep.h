#pragma once
// The music database's upkeep at start-up, before any window opens it:
// a pending restore is applied, the database is compacted into a fresh
// file, the three newest compacted copies are kept as a rotating backup,
// and on Sundays and Fridays a weekly copy is made (db_files.h names the
// files).
//
// The upkeep replaces and copies the file that every later window opens,
// so it runs only in the one instance that holds the install folder's
// instance lock: a second instance of the program leaves every file alone.
// Files are replaced by renaming the new file over the old one, never by
// deleting first, and only after this program's connections to them are
// closed.

#include <QString>

namespace snv {

class InstanceLock;

enum class UpkeepResult {
    Done,              // compacted and rotated
    NotRun,            // remote use, another instance holds the lock, or no usable database
    CompactionFailed,  // the database could not be compacted: start-up stops
};

// Runs the upkeep on state().DB_Path (and sets DB_Copy to it), unless
// Run_Mode is 1. Takes the lock when it is free and this process does not
// hold it yet; skips everything when another holder has it.
//
// Steps: djrestore.mdb is copied over the active database and, once the copy
// is in place, deleted; a leftover djbk.mdb is removed; the database is
// compacted into djbk.mdb. When that fails, the message "The Database ...
// could not be compacted! ..." is shown, nothing else is touched (the
// database file stays exactly as it was) and CompactionFailed is returned:
// start-up must then show the setup window and end (frmSetup). Otherwise
// djlast1 -> djlast2, djlast -> djlast1, djbk -> djlast are copied, djbk.mdb
// is renamed over the active database, and on a Sunday (weekday 1 of the
// program's clock) the database is copied to djbaksun.mdb, on a Friday
// (weekday 6) to djbakthu.mdb.
//
// A failing file operation is skipped (one line through Skip) and the next
// step runs.
UpkeepResult DB_Upkeep(InstanceLock& lock);

// The message shown when the database cannot be compacted.
QString CompactionFailedText(const QString& dbPath);

}  // namespace snv
