#include "player/startup/startup_db.h"

#include <QFile>

#include "platform/database.h"
#include "platform/db_lock.h"
#include "platform/dialogs.h"
#include "platform/end.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "player/startup/db_files.h"
#include "player/startup/db_upkeep.h"
#include "player/startup/frm_setup.h"
#include "player/requests/placement.h"
#include "player/settings/setup_schema.h"
#include "player/state.h"

namespace snv {

bool PathMeansRemote(const QString& dbPath) { return !dbPath.isEmpty() && !IsOnDriveC(dbPath); }

int RunModeNotBelowPath(int runMode) { return PathMeansRemote(state().DB_Path) && runMode != 1 ? 1 : runMode; }

QString SettingsNotSavedText(const QString& dbPath) {
    return QStringLiteral("Your Database could not be saved in the settings! This run uses ") + dbPath +
           QStringLiteral(", and the next start will ask again.");
}

QString DamagedDatabaseText(const QString& dbPath, const QString& backup) {
    const QString head = QStringLiteral("The Database ") + dbPath +
                         QStringLiteral(" is damaged: it is empty or holds no song table.");
    if (backup.isEmpty()) return head + QStringLiteral(" No backup (djlast.mdb) holds a library either.");
    return head + QStringLiteral(" Do you want to put the newest backup ") + backup +
           QStringLiteral(" in its place? The damaged file is kept as ") + dbPath + QStringLiteral(".damaged");
}

QString RestorePendingText(const QString& why) {
    return QStringLiteral("The database restore you ordered was NOT applied at this start: ") + why +
           QStringLiteral(
               ". It stays pending and is applied at the first start that has the database to itself: "
               "close what holds it open, then start the program again.");
}

QString RestoreAppliedText(const QString& dbPath) {
    return QStringLiteral("The database restore you ordered was applied at this start: ") + dbPath +
           QStringLiteral(" now holds the restored library.");
}

namespace {

// Whether the settings row names DB_Path (read from it, or saved in it).
bool g_settingsNameDatabase = false;

// The pending restore as the setup window's note tells it at the end of an unattended start.
QString g_restoreNotice;

// A restore the operator ordered that this start does not apply: said in
// the log, and to the operator. A start that runs the jukebox by itself
// (Auto Start) may have nobody at the program, and a box would hold its
// start until someone answers: it shows the setup window with the note at
// the end of start-up instead. Any other start waits for the operator to
// press Run anyway, so the box holds nothing that would otherwise play.
void tellRestorePending(const QString& why) {
    const QString text = RestorePendingText(why);
    Notice("Upkeep_Step", text);
    if (state().Run_Mode == 2) {
        g_restoreNotice = text;
        return;
    }
    MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("SNVMS DATABASE RESTORE PENDING"));
}

// A damaged music database: named, and the newest backup offered in its
// place. True when the backup is now at dbPath.
bool offerNewestBackup(const QString& dbPath) {
    const QString backup = NewestMusicBackup();
    Notice("Read_Setup", dbPath + QStringLiteral(" is damaged: it holds no song table"));
    if (backup.isEmpty()) {
        MsgBox(DamagedDatabaseText(dbPath, backup), vbExclamation);
        return false;
    }
    if (MsgBox(DamagedDatabaseText(dbPath, backup), vbYesNo + vbExclamation) != vbYes) return false;
    return Skip("Read_Setup: newest backup", [&] {
        DatabaseLock lock;
        lock.setDatabase(dbPath);
        if (!lock.lockExclusive()) Fail(lock.lastError());
        const QString damaged = MapPath(dbPath);
        const QString kept = damaged + QStringLiteral(".damaged");
        CloseConnections(dbPath);
        QFile::remove(kept);
        if (!QFile::rename(damaged, kept)) Fail(QStringLiteral("cannot rename %1 to %2").arg(damaged, kept));
        QString why;
        if (!ReplaceDatabaseFile(backup, dbPath, &why)) {
            QFile::rename(kept, damaged);
            Fail(why);
        }
    });
}

// A column of the settings row; throws when there is no row to read.
Value column(Recordset& rs, int ordinal) {
    if (!rs.hasCurrentRow()) Fail(QStringLiteral("no settings row: ") + rs.lastError());
    if (ordinal >= rs.fieldCount()) Fail(QStringLiteral("the settings row has no column %1").arg(ordinal + 1));
    return rs.value(ordinal);
}

bool columnTrue(Recordset& rs, int ordinal, const char* where) {
    return Met(where, [&] { return column(rs, ordinal).toBool(); });
}

}  // namespace

bool Read_Setup() {
    Snv1State& st = state();
    g_restoreNotice.clear();
    Screen::SetBusy(true);
    frmSetup& setup = frmSetup::instance();
    setup.setVisible(false);
    Recordset& rs = setup.datPrimaryRS.Recordset();
    Skip("Read_Setup: last row", [&] {
        if (!rs.MoveLast()) Fail(rs.lastError());
    });
    Skip("Read_Setup: first row", [&] {
        if (!rs.MoveFirst()) Fail(rs.lastError());
    });
    g_settingsNameDatabase = Skip("Read_Setup: Active Database",
                                  [&] { st.DB_Path = column(rs, setupcol::ActiveDatabase).toText(); });

    QString named;  // the damaged file already named to the operator
    while (!UsableDatabasePath(st.DB_Path)) {
        if (named != st.DB_Path && LacksSongTable(st.DB_Path)) {
            named = st.DB_Path;
            if (offerNewestBackup(st.DB_Path)) continue;
        }
        const QString answer = InputBox(
            QStringLiteral("Enter the EXACT path and file name of your database Ex(c:\\ktrvsnv\\dj1.mdb): "),
            QStringLiteral("SNVMS DATABASE MISSING!!!"), st.DB_Path);
        if (answer.isEmpty()) {
            EndProgram();
            return false;
        }
        // A native path to a file on a drive of the drive table is kept under its letter.
        st.DB_Path = ProgramPath(answer);
        if (!UsableDatabasePath(st.DB_Path) &&
            MsgBox(QStringLiteral("THAT Didn't Work! Do you want to try the default (c:\\ktrvsnv\\dj1.mdb)?"),
                   vbYesNo + vbQuestion, QStringLiteral("Ouch!")) == vbYes)
            st.DB_Path = defaultActiveDatabase();
        if (UsableDatabasePath(st.DB_Path)) {
            const bool saved = Skip("Read_Setup: save the path", [&] {
                if (!rs.hasCurrentRow()) Fail(QStringLiteral("no settings row: ") + rs.lastError());
                if (!rs.Edit() || !rs.setValue(setupcol::ActiveDatabase, Value(st.DB_Path)) || !rs.Update()) {
                    const QString why = rs.lastError();
                    rs.CancelUpdate();
                    Fail(why);
                }
            });
            g_settingsNameDatabase = saved;
            if (saved) {
                MsgBox(QStringLiteral("Your Database hase been changed to: ") + st.DB_Path);
            } else {
                MsgBox(SettingsNotSavedText(st.DB_Path), vbExclamation);
            }
        }
    }

    st.Run_Mode = columnTrue(rs, setupcol::UsePlaylist, "Read_Setup: Use Playlist") ? 1 : 0;
    if (columnTrue(rs, setupcol::UseSchedule, "Read_Setup: Use Schedule")) st.Run_Mode = 2;
    Skip("Read_Setup: Default Mix Out", [&] {
        st.Chart_Every = static_cast<int>(column(rs, setupcol::DefaultMixOut).toInt());
        st.Chart_Cnt = st.Chart_Every;
    });
    if (columnTrue(rs, setupcol::MorS, "Read_Setup: MorS")) st.TwoX_On = 1;
    if (columnTrue(rs, setupcol::UseWeekdayFilter, "Read_Setup: Use Weekday Filter")) st.Ply7_On = 1;
    if (columnTrue(rs, setupcol::UseMaxPlays, "Read_Setup: Use Max Plays")) st.Air_State = 1;

    Screen::SetBusy(true);
    Forms::unload<frmSetup>();
    // Last: a database on another computer always means remote use.
    if (PathMeansRemote(st.DB_Path)) st.Run_Mode = 1;
    return true;
}

QString RestorePendingNotice() { return g_restoreNotice; }

bool Upkeep_Step(InstanceLock& lock, DatabaseLock& dbLock) {
    g_restoreNotice.clear();
    if (!g_settingsNameDatabase) {
        const QString why = QStringLiteral("the settings row does not name ") + state().DB_Path;
        Skip("Upkeep_Step", [&] { Fail(why + QStringLiteral("; no restore, compaction or backup at this start")); });
        if (DatabaseFileExists(dbfile::Restore())) tellRestorePending(why);
        return true;
    }
    QString restoreWaits;
    bool restored = false;
    const UpkeepResult result = DB_Upkeep(lock, dbLock, &restoreWaits, &restored);
    if (restored) Notice("Upkeep_Step", RestoreAppliedText(state().DB_Path));
    if (!restoreWaits.isEmpty()) tellRestorePending(restoreWaits);
    if (result != UpkeepResult::CompactionFailed) return true;
    frmSetup& setup = frmSetup::instance();
    setup.StartupStopped = true;
    PlaceStandard(setup);
    setup.Show();
    return false;
}

}  // namespace snv
