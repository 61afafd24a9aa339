#pragma once
// The main program's start-up: the first of the program's own code to run
// and the only code that runs before the event loop.
//
// Main asks whether a second copy should end, shows the splash, loads the
// player windows, gives the shared state its start values, reads djbp.ini and
// the settings row, keeps the music database (restore, compaction, backups),
// loads the library editor, request page, schedule editor, playout and
// loading windows hidden, writes the stored query catalogue, shows the main
// window and the request page, reads the request intake settings (opening
// the intake window when they say so), brings the category weights in line
// and hands the selection engine its windows. Each statement that fails is
// skipped (errors.h) and start-up goes on with the next.
//
// Main ends early in four ways: an install folder that cannot be written
// (the message names the folder or file and the failing operation), Yes to
// the second-instance question and an empty answer to the missing-database
// question end the program (EndProgram; the caller must not start the event
// loop then, see programEnded()); a database that cannot be compacted stops
// start-up with the splash and the setup window on screen, whose closing
// ends the program.
//
// Every copy, the second one too, holds the music database's lock
// (db_lock.h) shared from the moment DB_Path is known to the end of the
// process.

#include <QString>

namespace snv {

class DatabaseLock;
class InstanceLock;

// The message when the install folder cannot be written.
QString InstallFolderText(const QString& problem);

void Main();

// File > Exit is the program's one way out (end.h): SIGTERM, SIGINT,
// SIGHUP, a restart break and the display server going away end the
// program through it, with nobody to answer (the encoders stopped first);
// called once before Main().
void closeProgramOnTerminationSignals();

// The install folder's lock that tells a later copy of the program that this
// one runs. Main takes it when it is free and keeps it until the process
// ends; the upkeep takes it when a first copy has ended meanwhile. Null
// before Main.
InstanceLock* startupLock();
// The music database's lock this copy holds (never null).
DatabaseLock& startupDatabaseLock();
// Drops both locks (tests; the program keeps them to the end).
void releaseStartupLock();
// The locks this copy holds on the music database (its own lock and the
// slot lock of a playlist edit) taken again on a new file when their lock
// file was removed or replaced; the main window runs it each minute.
void KeepDatabaseLocks();

}  // namespace snv
