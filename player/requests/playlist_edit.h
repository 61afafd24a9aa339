#pragma once
// A playlist edit in progress, as the music database knows it.
//
// Entering playlist mode clears every open request; from then on a song's
// Sel holds its order number in the playlist being edited, and only the save
// takes the numbers off again. The edit is marked in the one-row table
// PlaylistEdit of the music database, in the same transaction that clears
// the requests, and the mark goes in the transaction that saves the
// playlist. An edit that never ended (the program ended by a signal, a
// crash, a power cut) leaves its mark: the next start clears every Sel, as a
// take-back with Cancel clears a song's number, so that no order number is
// taken for a request; the requests cleared on entry stay cleared, as they
// would after the edit.

#include <QString>
#include <optional>

#include "platform/database.h"

namespace snv {

class DatabaseLock;

namespace requests {

// The one-row table of the mark.
bool EnsurePlaylistEditTable(Database& db);
// Every song's Sel to 0 and the edit marked, in one transaction. False (the
// reason in db.lastError()) leaves both as they were.
bool BeginPlaylistEdit(Database& db);
// The mark goes; a statement for the caller's own transaction (the save's).
bool RemovePlaylistEditMark(Database& db);
// Whether an edit is marked; nothing when the table cannot be read.
std::optional<bool> PlaylistEditMarked(Database& db);
// An edit marked and never ended: every Sel to 0 and the mark removed, in one
// transaction. The number of songs whose number was cleared (0 without a
// mark), nothing on a failure (the reason in db.lastError()).
std::optional<long long> UndoUnsavedPlaylistEdit(Database& db);

// Start-up: the music database at dbPath undoes an edit a run before this
// one left unsaved. A mark found while another copy of the program has the
// database open (the lock cannot be had exclusively) may be that copy's own
// edit: it is left alone. Says in the log what it did.
void UndoUnsavedPlaylistEditAtStart(const QString& dbPath, DatabaseLock& lock);

}  // namespace requests
}  // namespace snv
