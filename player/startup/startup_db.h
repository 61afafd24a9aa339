#pragma once
// The database steps of the main program's start-up, in the order the
// start-up calls them:
//
//   EnsureInstallDatabases()    (db_files.h) a fresh install gets Setup.mdb and dj1.mdb
//   frmSetup::instance()        the setup window loaded hidden (its load shows the row)
//   BP_Read()                   (bp_ini.h)
//   if (!Read_Setup()) return;  the settings row, the music database path, Run_Mode
//   if (st.Run_Mode != 1 && !Upkeep_Step(lock)) return;   restore, compaction, backups
//   ... the windows load ...
//   Make_Qrys();                (make_qrys.h) the stored query catalogue
//
// Remote use: a music database that is not on this machine's drive c: (any
// other drive letter, a network path) lies on another computer. IsOnDriveC
// (paths.h) decides; a native absolute path counts as drive c:.

#include <QString>

namespace snv {

class DatabaseLock;
class InstanceLock;

// Whether the database path itself means remote use (an empty path means nothing).
bool PathMeansRemote(const QString& dbPath);
// A run mode set by the setup window, raised to 1 when DB_Path means remote
// use: remote use is never lowered by a box or a later write.
int RunModeNotBelowPath(int runMode);

// The message shown instead of "Your Database hase been changed to: " when
// the settings row cannot be written.
QString SettingsNotSavedText(const QString& dbPath);

// The question (or, without a backup, the message) when the music database
// is damaged: it reads as a database but holds no song table (a zero-byte
// or cut-short file).
QString DamagedDatabaseText(const QString& dbPath, const QString& backup);

// Start-up step 8, on frmSetup's datPrimaryRS (the window is loaded when it
// is not): hourglass; the window hidden; DB_Path from the settings row's
// column 1; while DB_Path names no usable database file (missing, or one of
// the upkeep's working copies, db_files.h) the operator is asked for one
// ("SNVMS DATABASE MISSING!!!"; "Ouch!" offers the default
// c:\ktrvsnv\dj1.mdb). A damaged file (LacksSongTable) is named first, once,
// with the newest backup offered (DamagedDatabaseText): on Yes the damaged
// file is kept as "<name>.damaged" and the backup copied in its place (only
// while no other copy has the database open); on No, or without a backup,
// the operator is asked as for a missing file. A path that exists is stored in column 1 with the
// message "Your Database hase been changed to: " (or, when the row cannot be
// written, SettingsNotSavedText: the path is used for this run and the next
// start asks again). Run_Mode from columns 2 and 7, Chart_Every and
// Chart_Cnt from column 9, TwoX_On, Ply7_On and Air_State from columns 8,
// 11 and 12; frmSetup unloaded (djbp.ini written); last, Run_Mode 1 when the
// path means remote use. A failing read is skipped (one line through Skip);
// a column that cannot be read counts as not True.
//
// An empty answer (or Cancel) ends the program: EndProgram() is called and
// false returned; start-up must return at once.
bool Read_Setup();

// What the operator is told when the restore ordered in the setup window
// (djrestore.mdb) is not applied at this start, and why.
QString RestorePendingText(const QString& why);
// What the log says at the start that applies it.
QString RestoreAppliedText(const QString& dbPath);

// Start-up step 9 (call it only when Run_Mode is not 1): the upkeep
// (db_upkeep.h). A pending restore that it applies is said in the log
// (RestoreAppliedText). A pending restore that it does not apply is said in the
// log and to the operator (RestorePendingText): in a box ("SNVMS DATABASE
// RESTORE PENDING"), or, at a start that runs the jukebox by itself
// (Run_Mode 2), which opens no box, through RestorePendingNotice for the
// setup window's note. When the database cannot be compacted, the message has been
// shown; the setup window is shown so the operator can change or restore the
// database, closing it ends the program, and false is returned: start-up
// ends here (no further window loads, no query catalogue). True otherwise,
// also when the upkeep did not run (another copy holds a lock, or the
// settings row does not name DB_Path because it could not be read or saved:
// no upkeep runs on a database the settings do not name).
bool Upkeep_Step(InstanceLock& lock, DatabaseLock& dbLock);
// The pending restore as this start's Upkeep_Step left it for the setup
// window's note; "" when there is nothing to tell there.
QString RestorePendingNotice();

}  // namespace snv
