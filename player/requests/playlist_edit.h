#pragma once
// A playlist edit in progress, as the music database knows it.
//
// Entering playlist mode clears every open request; from then on a song's
// Sel holds its order number in the playlist being edited, and only the save
// takes the numbers off again. Several copies of the program, on one
// computer or on several, may share the music database, so each edit is
// marked with its owner and its numbers:
//  - PlaylistEdits: one row per edit in progress: when it began, the
//    computer and process of the copy editing (its number, program and
//    start, platform/process_identity.h), and whether that copy holds the
//    edit's slot lock (platform/db_lock.h, slot = the row's ID) for as long
//    as it lives. On the computer of the mark its process answers for the
//    copy, whatever the slot lock's file says; elsewhere the slot lock does.
//  - PlaylistEditSongs: each song the edit numbered and the number it set,
//    written in the same transaction that sets the song's Sel.
// The mark goes in the transaction that saves the playlist. An edit whose
// owner is gone (ended by a signal, a crash, a power cut) is undone at the
// next start of any copy, by the one copy that takes its mark: each of its
// songs loses the number the edit set (down to 0 at most) and keeps what
// requests added after it. A save finds its own mark first: an edit undone
// under its owner saves nothing. Entering playlist mode clears
// every open request but the numbers of another copy's live edit, and a save
// takes only its own edit's songs and removes only its own mark.

#include <QString>
#include <optional>
#include <set>

#include "platform/database.h"
#include "platform/db_lock.h"

namespace snv {

namespace requests {

// The tables of the marks, made on a database that lacks them.
bool EnsurePlaylistEditTables(Database& db);
// Whether any edit is marked; nothing when the tables cannot be read.
std::optional<bool> PlaylistEditMarked(Database& db);

// This copy's own edit.
class PlaylistEditOwner {
public:
    // Every Sel to 0 but those another copy's live edit set, the marks of
    // edits whose owner is gone removed (the clear took their numbers off),
    // and this edit marked, in one transaction; an edit of this copy left
    // before is given up first. False (the reason in db.lastError()) leaves
    // the database as it was.
    bool begin(Database& db);
    // Notes the number this edit left a song with (0 or less: none); a
    // statement for the transaction that sets the song's Sel. Nothing is
    // noted on a database this copy edits no playlist on.
    bool note(Database& db, long long songRecId, long long sel);
    // The songs this edit numbered; nothing when they cannot be read.
    std::optional<std::set<long long>> songs(Database& db) const;
    // The songs other copies' edits numbered (never a header this copy
    // requested); nothing when they cannot be read.
    std::optional<std::set<long long>> othersSongs(Database& db) const;
    // Whether this edit's mark is still in the music database: another
    // copy that took this edit for one whose owner is gone (its slot lock
    // file was removed, or a share keeps locks per computer) has undone it.
    // False on a database this copy edits no playlist on; nothing when it
    // cannot be read.
    std::optional<bool> markStands(Database& db) const;
    // After the mark went: the numbers this edit set since are taken off
    // and forgotten; statements for the caller's transaction.
    bool undoLeftovers(Database& db);
    // The minute's check (and the one before a save) of the slot lock's
    // file (DatabaseSlotLock::keep); true when nothing is held. A slot that
    // cannot be held again is tried at each check: said once in the log,
    // and again when it is held.
    bool keepLock();
    // The mark and its songs go; a statement for the caller's own
    // transaction (the save's). Nothing to do without an edit.
    bool removeMark(Database& db);
    // The edit is over for this copy: the slot lock goes, the mark is
    // forgotten (what an ended process leaves).
    void release();

    bool active() const { return id_ > 0; }
    // Whether this copy edits a playlist on the database of db.
    bool owns(const Database& db) const;
    long long id() const { return id_; }

private:
    long long id_ = 0;
    QString dbPath_;
    DatabaseSlotLock lock_;
};

// The edit of this copy of the program.
PlaylistEditOwner& ownPlaylistEdit();

// Start-up: on the music database at dbPath, every edit whose owner is gone
// is undone, whatever other copies have the database open; an edit whose
// owner lives (or cannot be asked) is left to it. A mark of an older form
// (no owner, no numbers) is undone as before, by clearing every Sel, only
// while no other copy has the database open (the lock can be had
// exclusively). Says in the log what it did.
void UndoUnsavedPlaylistEditAtStart(const QString& dbPath, DatabaseLock& lock);

}  // namespace requests
}  // namespace snv
