#include "player/requests/playlist_edit.h"

#include <signal.h>
#include <unistd.h>

#include <QScopeGuard>
#include <QSysInfo>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/logging.h"
#include "platform/process_identity.h"
#include "player/library/schema.h"
#include "player/library/song_table.h"

namespace snv::requests {

namespace {

// The one-row mark of the older form: no owner, no numbers.
const QString kOldMarkTable = QStringLiteral("PlaylistEdit");

QString sel() { return songColumnSql(song::Sel); }
QString recId() { return songColumnSql(song::RecID); }

// Every Sel to 0: each value but 0 is either below or above it, so both
// ranges and the empty values are found through the Sel index. `except` is
// a condition on the row that keeps its value.
bool clearEverySel(Database& db, const QString& except = QString()) {
    QString sql = QStringLiteral("UPDATE \"Recordings1\" SET %1 = 0 WHERE (%1 IS NULL OR %1 < 0 OR %1 > 0)").arg(sel());
    if (!except.isEmpty()) sql += QStringLiteral(" AND NOT (") + except + QStringLiteral(")");
    return db.executeNative(sql);
}

QString thisComputer() { return QSysInfo::machineHostName(); }

struct Mark {
    long long id = 0;
    QString host;
    long long pid = 0;
    bool locked = false;
    QString began;
    ProcessIdentity owner;  // empty on a mark of an earlier version
};

std::optional<std::vector<Mark>> marksOf(Database& db) {
    QueryRows rows;
    if (!rows.open(db, QStringLiteral("SELECT \"ID\", \"Host\", \"Pid\", \"Locked\", \"Began\", \"Program\", "
                                      "\"Started\" FROM \"PlaylistEdits\" ORDER BY \"ID\"")))
        return std::nullopt;
    std::vector<Mark> out;
    while (rows.next())
        out.push_back({rows.value(0).toInt(),
                       rows.value(1).toText(),
                       rows.value(2).toInt(),
                       rows.value(3).toInt() != 0,
                       rows.value(4).toText(),
                       {rows.value(5).toText(), rows.value(6).toText()}});
    if (!rows.lastError().isEmpty()) return std::nullopt;
    return out;
}

// The edits this process has in progress, by slot lock file and mark.
std::set<std::pair<QString, long long>>& editsOfThisProcess() {
    static std::set<std::pair<QString, long long>> edits;
    return edits;
}

enum class Owner { Lives, Gone, Unknown };

// Whether the copy that made a mark still runs. A slot lock held answers
// for any computer that reaches the database. A mark of this computer names
// its process: while that very process of that program runs, the edit is
// its own whatever the lock file says (a tool that wrote a copy of the file
// over it leaves the holder's lock on the old file until its minute's
// check, and the copy's bytes say the slot was held and let go); when it
// has ended (its number free or another process's), the edit is gone. A
// mark of this very process is alive only while it has the edit in
// progress (an earlier process had the number). Otherwise the lock answers,
// and without it a mark of an earlier version is asked by its process
// number; one of another computer cannot be asked.
Owner ownerOf(const QString& dbPath, const Mark& m) {
    const DatabaseSlotLock::Holder holder = m.locked ? DatabaseSlotLock::holderOf(dbPath, m.id)
                                                     : DatabaseSlotLock::Holder::Unknown;
    if (holder == DatabaseSlotLock::Holder::Someone) return Owner::Lives;
    const bool here = m.host == thisComputer() && m.pid > 0;
    if (here && m.pid == static_cast<long long>(::getpid()))
        return editsOfThisProcess().count({DatabaseSlotLock::slotFileOf(dbPath), m.id}) ? Owner::Lives : Owner::Gone;
    if (here) {
        switch (matchProcess(m.pid, m.owner)) {
        case ProcessMatch::Same: return Owner::Lives;
        case ProcessMatch::Other: return Owner::Gone;
        case ProcessMatch::Unknown: break;
        }
    }
    if (holder == DatabaseSlotLock::Holder::Nobody) return Owner::Gone;
    if (!here) return Owner::Unknown;
    if (::kill(static_cast<pid_t>(m.pid), 0) == 0 || errno == EPERM) return Owner::Lives;
    return errno == ESRCH ? Owner::Gone : Owner::Unknown;
}

// The statements that remove marks (and their songs) named by a condition on "ID".
bool removeMarks(Database& db, const QString& which, const QList<Value>& params) {
    return db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEditSongs\" WHERE \"EditID\" IN (SELECT \"ID\" FROM "
                                           "\"PlaylistEdits\" WHERE %1)")
                                .arg(which),
                            params) &&
           db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEdits\" WHERE %1").arg(which), params);
}

// The songs of edit `id` lose the number it set; what requests added to a
// song since stays as those requests. A song whose Sel went below the number
// (its "request" played or taken back meanwhile) goes to 0. The mark is
// taken first, in the transaction that undoes it: of two copies starting
// together only one finds it, and only that one undoes the edit. The number
// of songs that changed, 0 with `found` false when another copy took the
// mark first; nothing on a failure.
std::optional<long long> undoEdit(Database& db, long long id, bool& found) {
    found = false;
    Transaction tx(db);
    if (!tx.active()) return std::nullopt;
    if (!db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEdits\" WHERE \"ID\" = ?1"), {Value(id)}))
        return std::nullopt;
    const std::optional<Value> taken = db.scalar(QStringLiteral("SELECT changes()"));
    if (!taken) return std::nullopt;
    if (taken->toInt() == 0) return 0;  // the transaction ends without a change
    found = true;
    const QString ofEdit = QStringLiteral(
                               "(SELECT e.\"PlayOrder\" FROM \"PlaylistEditSongs\" e WHERE e.\"EditID\" = ?1 AND "
                               "e.\"SongRecID\" = \"Recordings1\".%1)")
                               .arg(recId());
    const QString numbered = QStringLiteral(
                                 "%1 IN (SELECT \"SongRecID\" FROM \"PlaylistEditSongs\" WHERE \"EditID\" = "
                                 "?1 AND \"PlayOrder\" > 0) AND %2 > 0")
                                 .arg(recId(), sel());
    const std::optional<Value> count = db.scalar(
        QStringLiteral("SELECT COUNT(*) FROM \"Recordings1\" WHERE ") + numbered, {Value(id)});
    if (!count) return std::nullopt;
    if (!db.executeNative(
            QStringLiteral("UPDATE \"Recordings1\" SET %1 = MAX(%1 - %2, 0) WHERE %3").arg(sel(), ofEdit, numbered),
            {Value(id)}))
        return std::nullopt;
    if (!db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEditSongs\" WHERE \"EditID\" = ?1"), {Value(id)}) ||
        !tx.commit())
        return std::nullopt;
    return count->toInt();
}

// The mark of the older form: while no other copy has the database open,
// every Sel to 0 and the mark removed.
void undoOldMark(Database& db, DatabaseLock& lock) {
    if (!db.isTable(kOldMarkTable)) return;
    const std::optional<Value> n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"PlaylistEdit\""));
    if (!n) {
        Warning(QStringLiteral("Start: unsaved playlist edit: ") + db.lastError());
        return;
    }
    if (n->toInt() == 0) return;
    if (!lock.lockExclusive()) {
        Notice(
            QStringLiteral("Start: a playlist edit of an older form is marked in the music database while another "
                           "copy of the program has it open; its order numbers are left to that copy"));
        return;
    }
    bool done = false;
    {
        Transaction tx(db);
        done = tx.active() && clearEverySel(db) && db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEdit\"")) &&
               tx.commit();
    }
    lock.lockShared();
    if (!done) {
        Warning(QStringLiteral("Start: unsaved playlist edit: the order numbers cannot be cleared: ") + db.lastError());
        return;
    }
    Notice(QStringLiteral("Start: a playlist edit of an older form an earlier run left unsaved was undone"));
}

}  // namespace

bool EnsurePlaylistEditTables(Database& db) {
    if (!db.executeNative(
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"PlaylistEdits\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "\"Began\" TEXT, \"Host\" TEXT, \"Pid\" INTEGER, \"Locked\" INTEGER NOT NULL DEFAULT 0, "
                           "\"Program\" TEXT, \"Started\" TEXT)")))
        return false;
    // The owner's program and start, on a table an earlier version made.
    for (const QString& column : {QStringLiteral("Program"), QStringLiteral("Started")})
        if (!db.columnInfo(QStringLiteral("PlaylistEdits"), column) &&
            !db.executeNative(QStringLiteral("ALTER TABLE \"PlaylistEdits\" ADD COLUMN \"%1\" TEXT").arg(column)))
            return false;
    return db.executeNative(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"PlaylistEditSongs\" (\"EditID\" INTEGER NOT NULL, "
                       "\"SongRecID\" INTEGER NOT NULL, \"PlayOrder\" INTEGER NOT NULL, "
                       "PRIMARY KEY (\"EditID\", \"SongRecID\"))"));
}

std::optional<bool> PlaylistEditMarked(Database& db) {
    long long marks = 0;
    for (const QString& table : {QStringLiteral("PlaylistEdits"), kOldMarkTable}) {
        if (!db.isTable(table)) continue;
        const std::optional<Value> n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
        if (!n) return std::nullopt;
        marks += n->toInt();
    }
    return marks > 0;
}

bool PlaylistEditOwner::begin(Database& db) {
    release();
    if (!EnsurePlaylistEditTables(db)) return false;
    const QString path = db.path();
    const std::optional<std::vector<Mark>> marks = marksOf(db);
    if (!marks) return false;
    QList<Value> gone;
    QStringList placeholders;
    for (const Mark& m : *marks) {
        if (ownerOf(path, m) != Owner::Gone) continue;
        gone << Value(m.id);
        placeholders << QStringLiteral("?%1").arg(gone.size());
    }

    Transaction tx(db);
    if (!tx.active()) return false;
    if (!gone.isEmpty() &&
        !removeMarks(db, QStringLiteral("\"ID\" IN (%1)").arg(placeholders.join(QLatin1Char(','))), gone))
        return false;
    // The songs left in PlaylistEditSongs are those of live edits.
    if (!clearEverySel(db, QStringLiteral("%1 IN (SELECT \"SongRecID\" FROM \"PlaylistEditSongs\")").arg(recId())))
        return false;
    const long long pid = ::getpid();
    const ProcessIdentity self = processIdentity(pid);
    if (!db.executeNative(QStringLiteral("INSERT INTO \"PlaylistEdits\" (\"Began\", \"Host\", \"Pid\", \"Locked\", "
                                         "\"Program\", \"Started\") VALUES (datetime('now', 'localtime'), ?1, ?2, 0, "
                                         "?3, ?4)"),
                          {Value(thisComputer()), Value(pid), Value(self.program), Value(self.started)}))
        return false;
    const std::optional<Value> id = db.scalar(QStringLiteral("SELECT last_insert_rowid()"));
    if (!id) return false;
    // The slot is held before the mark can be seen: no other copy ever finds
    // this edit without its owner. An edit that is not begun lets it go.
    auto letGo = qScopeGuard([this] { lock_.release(); });
    if (lock_.hold(path, id->toInt())) {
        if (!db.executeNative(QStringLiteral("UPDATE \"PlaylistEdits\" SET \"Locked\" = 1 WHERE \"ID\" = ?1"), {*id}))
            return false;
    } else {
        Notice(QStringLiteral("Request: playlist edit: ") + lock_.lastError() +
               QStringLiteral("; the edit is known by this computer and process only"));
    }
    if (!tx.commit()) return false;
    letGo.dismiss();
    id_ = id->toInt();
    dbPath_ = path;
    editsOfThisProcess().insert({DatabaseSlotLock::slotFileOf(dbPath_), id_});
    return true;
}

bool PlaylistEditOwner::owns(const Database& db) const { return active() && db.path() == dbPath_; }

bool PlaylistEditOwner::note(Database& db, long long songRecId, long long sel) {
    if (!owns(db)) return true;
    if (sel <= 0)
        return db.executeNative(
            QStringLiteral("DELETE FROM \"PlaylistEditSongs\" WHERE \"EditID\" = ?1 AND \"SongRecID\" = ?2"),
            {Value(id_), Value(songRecId)});
    return db.executeNative(QStringLiteral("INSERT OR REPLACE INTO \"PlaylistEditSongs\" (\"EditID\", \"SongRecID\", "
                                           "\"PlayOrder\") VALUES (?1, ?2, ?3)"),
                            {Value(id_), Value(songRecId), Value(sel)});
}

std::optional<std::set<long long>> PlaylistEditOwner::songs(Database& db) const {
    std::set<long long> out;
    if (!owns(db)) return out;
    QueryRows rows;
    if (!rows.open(db, QStringLiteral("SELECT \"SongRecID\" FROM \"PlaylistEditSongs\" WHERE \"EditID\" = ?1"),
                   {Value(id_)}))
        return std::nullopt;
    while (rows.next()) out.insert(rows.value(0).toInt());
    if (!rows.lastError().isEmpty()) return std::nullopt;
    return out;
}

std::optional<std::set<long long>> PlaylistEditOwner::othersSongs(Database& db) const {
    std::set<long long> out;
    if (!db.isTable(QStringLiteral("PlaylistEditSongs"))) return out;
    QueryRows rows;
    if (!rows.open(db, QStringLiteral("SELECT \"SongRecID\" FROM \"PlaylistEditSongs\" WHERE \"EditID\" <> ?1"),
                   {Value(owns(db) ? id_ : 0)}))
        return std::nullopt;
    while (rows.next()) out.insert(rows.value(0).toInt());
    if (!rows.lastError().isEmpty()) return std::nullopt;
    return out;
}

std::optional<bool> PlaylistEditOwner::markStands(Database& db) const {
    if (!owns(db)) return false;
    const std::optional<Value> n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"PlaylistEdits\" WHERE \"ID\" = ?1"),
                                             {Value(id_)});
    if (!n) return std::nullopt;
    return n->toInt() > 0;
}

bool PlaylistEditOwner::undoLeftovers(Database& db) {
    if (!owns(db)) return true;
    // The copy that took the mark took the numbers noted until then; those
    // noted since are this edit's to take off.
    return db.executeNative(
               QStringLiteral("UPDATE \"Recordings1\" SET %1 = MAX(%1 - (SELECT e.\"PlayOrder\" FROM "
                              "\"PlaylistEditSongs\" e WHERE e.\"EditID\" = ?1 AND e.\"SongRecID\" = "
                              "\"Recordings1\".%2), 0) WHERE %2 IN (SELECT \"SongRecID\" FROM \"PlaylistEditSongs\" "
                              "WHERE \"EditID\" = ?1 AND \"PlayOrder\" > 0) AND %1 > 0")
                   .arg(sel(), recId()),
               {Value(id_)}) &&
           db.executeNative(QStringLiteral("DELETE FROM \"PlaylistEditSongs\" WHERE \"EditID\" = ?1"), {Value(id_)});
}

bool PlaylistEditOwner::keepLock() {
    if (!lock_.held() && !lock_.lost()) return true;
    const bool wasLost = lock_.lost();
    const bool held = lock_.keep();
    if (!held && !wasLost)
        Warning(QStringLiteral("Request: playlist edit: its slot lock cannot be held again (%1); tried again each "
                               "minute. Until it is, the edit is not protected: a copy of the program on another "
                               "computer that starts may take it for an edit left unsaved and undo it")
                    .arg(lock_.lastError()));
    if (held && wasLost)
        Notice(QStringLiteral("Request: playlist edit: its slot lock is held again on %1; the edit is protected again")
                   .arg(DatabaseSlotLock::slotFileOf(dbPath_)));
    return held;
}

bool PlaylistEditOwner::removeMark(Database& db) {
    if (!owns(db)) return true;
    return removeMarks(db, QStringLiteral("\"ID\" = ?1"), {Value(id_)});
}

void PlaylistEditOwner::release() {
    lock_.release();
    if (active()) editsOfThisProcess().erase({DatabaseSlotLock::slotFileOf(dbPath_), id_});
    id_ = 0;
    dbPath_.clear();
}

PlaylistEditOwner& ownPlaylistEdit() {
    static PlaylistEditOwner owner;
    return owner;
}

void UndoUnsavedPlaylistEditAtStart(const QString& dbPath, DatabaseLock& lock) {
    QString why;
    Database db = Database::open(dbPath, &why, Database::Sharing::Separate);
    if (!db.isOpen()) {
        Warning(QStringLiteral("Start: unsaved playlist edit: the music database cannot be opened: ") + why);
        return;
    }
    undoOldMark(db, lock);
    if (!db.isTable(QStringLiteral("PlaylistEdits"))) return;
    const std::optional<std::vector<Mark>> marks = marksOf(db);
    if (!marks) {
        Warning(QStringLiteral("Start: unsaved playlist edit: ") + db.lastError());
        return;
    }
    for (const Mark& m : *marks) {
        const QString whose = QStringLiteral("begun %1 by process %2 on %3")
                                  .arg(m.began, QString::number(m.pid),
                                       m.host.isEmpty() ? QStringLiteral("?") : m.host);
        switch (ownerOf(dbPath, m)) {
        case Owner::Lives:
            Notice(QStringLiteral("Start: a playlist edit %1 is in progress; its order numbers are left to it")
                       .arg(whose));
            break;
        case Owner::Unknown:
            Notice(QStringLiteral("Start: a playlist edit %1 is marked and its owner cannot be asked; its order "
                                  "numbers are left to it")
                       .arg(whose));
            break;
        case Owner::Gone: {
            bool found = false;
            const std::optional<long long> undone = undoEdit(db, m.id, found);
            if (!undone) {
                Warning(QStringLiteral("Start: unsaved playlist edit: the order numbers cannot be taken off: ") +
                        db.lastError());
                break;
            }
            if (!found) break;  // another copy starting meanwhile undid it, and says so
            Notice(QStringLiteral("Start: a playlist edit %1 was left unsaved and is undone; %2 songs lost their "
                                  "order number")
                       .arg(whose)
                       .arg(*undone));
            break;
        }
        }
    }
}

}  // namespace snv::requests
