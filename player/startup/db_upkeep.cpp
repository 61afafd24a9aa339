#include "player/startup/db_upkeep.h"

#include "platform/worker.h"
#include "platform/database.h"
#include "platform/db_lock.h"
#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "player/startup/db_files.h"
#include "player/state.h"

namespace snv {

namespace {

// Copies src over dst as the rotation does; a failure is skipped with its reason.
void copyStep(const char* where, const QString& src, const QString& dst) {
    Skip(where, [&] {
        QString why;
        if (!ReplaceDatabaseFile(src, dst, &why)) Fail(why);
    });
}

}  // namespace

QString CompactionFailedText(const QString& dbPath) {
    return QStringLiteral("The Database ") + dbPath + QStringLiteral(" could not be compacted! Please replace ") +
           dbPath + QStringLiteral(" with one of the (djlast.mdb) backup files from your c:\\ktrvsnv folder");
}

UpkeepResult DB_Upkeep(InstanceLock& lock, DatabaseLock& dbLock, QString* restoreWaits, bool* restoreApplied) {
    Snv1State& st = state();
    if (restoreWaits) restoreWaits->clear();
    if (restoreApplied) *restoreApplied = false;
    // Why a pending restore is not applied at this start, for the caller to tell.
    const auto restoreWaitsFor = [&](const QString& why) {
        if (restoreWaits && DatabaseFileExists(dbfile::Restore())) *restoreWaits = why;
    };
    if (st.Run_Mode == 1) {
        restoreWaitsFor(QStringLiteral("the music database is used remotely from this computer"));
        return UpkeepResult::NotRun;
    }
    if (!lock.held() && !lock.tryLock()) {
        Skip("DB_Upkeep",
             [] { Fail(QStringLiteral("another instance holds the install folder; the database is left as it is")); });
        restoreWaitsFor(QStringLiteral("another copy of the program runs from this install folder"));
        return UpkeepResult::NotRun;
    }
    const QString active = st.DB_Path;
    if (IsWorkingCopyName(active)) {
        const QString why = active + QStringLiteral(" is a working copy of the upkeep, not an active database");
        Skip("DB_Upkeep", [&] { Fail(why); });
        restoreWaitsFor(why);
        return UpkeepResult::NotRun;
    }
    dbLock.setDatabase(active);
    if (!dbLock.lockExclusive()) {
        const QString why = dbLock.lastError();
        Skip("DB_Upkeep", [&] { Fail(why + QStringLiteral("; no restore, compaction or backup at this start")); });
        dbLock.lockShared();
        // The copy that holds the lock has the database open: SQLite's own locks name its process.
        const QString who = DatabaseUser(active);
        restoreWaitsFor(who.isEmpty() || who == QLatin1String("this program")
                            ? why
                            : who + QStringLiteral(" has ") + active + QStringLiteral(" open"));
        return UpkeepResult::NotRun;
    }
    // Every copy holds the database's lock shared while it has the file open.
    struct Lower {
        DatabaseLock& l;
        ~Lower() { l.lockShared(); }
    } lower{dbLock};
    // The lock tells of the copies that hold it on the file now at its path.
    // A copy still holding it on a lock file someone removed takes it again
    // only at its minute's check; the database's own locks tell of that copy
    // meanwhile. Asked before each step that replaces the database, with
    // this program's own connections to it closed ("" when the file is this
    // upkeep's alone).
    const auto otherUser = [&]() -> QString {
        if (!dbLock.keep() || !dbLock.exclusive())
            return QStringLiteral("the database's lock was taken by another copy after its lock file was replaced");
        CloseConnections(active);
        const QString who = DatabaseUser(active);
        return who.isEmpty() ? QString() : who + QStringLiteral(" has ") + active + QStringLiteral(" open");
    };
    if (const QString who = otherUser(); !who.isEmpty()) {
        Skip("DB_Upkeep", [&] { Fail(who + QStringLiteral("; no restore, compaction or backup at this start")); });
        restoreWaitsFor(who);
        return UpkeepResult::NotRun;
    }
    const QString target = CompactionTarget(active);

    // Working files of an upkeep that was cut short (a crash or a kill).
    int stale = 0;
    for (const QString& f :
         {active, target, dbfile::Last(), dbfile::Last1(), dbfile::Last2(), dbfile::Sunday(), dbfile::Friday()})
        stale += RemoveWorkingFiles(f);
    if (stale > 0)
        Notice("DB_Upkeep", QStringLiteral("removed %1 working files left by an interrupted upkeep").arg(stale));

    // 1. A pending restore replaces the active database; it is deleted only once it is in place.
    if (DatabaseFileExists(dbfile::Restore())) {
        QString notApplied;
        Skip("DB_Upkeep: restore", [&] {
            QString why;
            if (const QString who = otherUser(); !who.isEmpty()) {
                notApplied = who;
                Fail(who + QStringLiteral("; the restore waits"));
            }
            if (!ReplaceDatabaseFile(dbfile::Restore(), active, &why)) {
                notApplied = QStringLiteral("it cannot be copied over ") + active + QStringLiteral(": ") + why;
                Fail(why);
            }
            if (restoreApplied) *restoreApplied = true;
            if (!RemoveDatabaseFile(dbfile::Restore())) Fail(QStringLiteral("cannot delete ") + dbfile::Restore());
        });
        if (!notApplied.isEmpty()) restoreWaitsFor(notApplied);
    }

    // 2. Probe.
    st.DB_Copy = st.DB_Path;
    Skip("DB_Upkeep: open", [&] {
        QString why;
        Database db = Database::open(st.DB_Copy, &why, Database::Sharing::Separate);
        if (!db.isOpen()) Fail(why);
    });

    // 3. A leftover compaction target is never taken for a new one.
    if (DatabaseFileExists(target)) {
        Skip("DB_Upkeep: djbk.mdb", [&] {
            if (!RemoveDatabaseFile(target)) Fail(QStringLiteral("cannot delete ") + target);
        });
    }

    // 4. Compaction; 5. its failure stops the start-up. A file without the
    // song table is no music database: compacting and rotating it would
    // push an empty library over every backup. The compaction and the
    // check of its copy take a while on a large library: they run aside
    // while the windows shown so far keep painting.
    bool compacted = false;
    RunAside([&] {
        compacted = Skip("DB_Upkeep: compaction", [&] {
            QString why;
            if (LacksSongTable(active)) Fail(active + QStringLiteral(" holds no song table"));
            if (!CompactDatabase(active, target, &why)) Fail(why);
            if (!DatabaseHasTable(target, QStringLiteral("Recordings1")).value_or(false)) {
                RemoveDatabaseFile(target);
                Fail(QStringLiteral("the compacted copy ") + target + QStringLiteral(" holds no song table"));
            }
        });
    });
    if (!compacted || !DatabaseFileExists(target)) {
        MsgBox(CompactionFailedText(st.DB_Path), vbOKOnly);
        return UpkeepResult::CompactionFailed;
    }

    // 6. Rotation; the compacted file takes the active database's place in one step.
    if (const QString who = otherUser(); !who.isEmpty()) {
        // The compacted copy stays aside; the next upkeep removes it before compacting again.
        Skip("DB_Upkeep: replace", [&] { Fail(who + QStringLiteral("; the database is left as it is")); });
        return UpkeepResult::NotRun;
    }
    if (DatabaseFileExists(dbfile::Last1())) copyStep("DB_Upkeep: djlast2.mdb", dbfile::Last1(), dbfile::Last2());
    if (DatabaseFileExists(dbfile::Last())) copyStep("DB_Upkeep: djlast1.mdb", dbfile::Last(), dbfile::Last1());
    copyStep("DB_Upkeep: djlast.mdb", target, dbfile::Last());
    Skip("DB_Upkeep: replace", [&] {
        QString why;
        if (!RenameDatabaseOver(target, active, &why)) Fail(why);
    });

    // 7. Weekly copies, by the program's clock.
    const int weekday = Weekday(Now());
    if (weekday == 1) copyStep("DB_Upkeep: djbaksun.mdb", active, dbfile::Sunday());
    if (weekday == 6) copyStep("DB_Upkeep: djbakthu.mdb", active, dbfile::Friday());
    return UpkeepResult::Done;
}

}  // namespace snv
