#pragma once
// The item file loader: opens the item of slot Ply_Ld in its player,
// replacing missing files by other selections. The load cycle, the set
// change and the background fill call it; the main window's Load_Wavs
// forwards here.

#include <QString>

namespace snv {

// Missing files in one call after which the loader gives up the start.
constexpr int kMaxMisses = 10;

// Opens the item of slot Ply_Ld in its player (slot 14 in player 7). False
// when ten files in a row were missing: the start is then given up and the
// caller stops at once.
bool Load_Wavs();

// A player's error event (an item that cannot be played): a daily log line
// names the slot's file, the playout window's status line of the player
// shows the player's text, and when the load cycle waits for that player it
// takes another item for the slot at once. No box opens.
void Item_Failed(int player, const QString& description);

// Slot `slot`'s item was chosen for a request and cannot be played (its file
// is missing, could not be opened, was lost, held no sound, or was passed
// over while it was still opening): the request counts as not played. It is
// said with the listener's words (Req_Asked; the slot's title for a request
// of the page) in the log, on the status page (Req_Unplayed) and in the
// request intake window. Nothing for an item chosen otherwise, or said so
// before.
void requestNotPlayed(int slot);

// Player n (1..6) is passed over: its slot counts as done and is not played.
// An item still opening (slow to open) is named in a daily log line and
// the player's status line, and a request it was chosen for is said not
// played; one that could not be opened was named by its error already.
void passOverSlowItem(int player);

// The main window's caption while the start is given up.
QString PlayersStoppedMessage();

}  // namespace snv
