#pragma once
// The player set: the seven media players and their windows, by player
// number 1 to 7 (player n plays slot n, player 7 slot 14). Reaching a player
// loads its window when it is not loaded yet.

namespace snv {

class Form;
class MediaPlayer;

// The media player control of window MpFm n; throws std::out_of_range for a
// number outside 1..7.
MediaPlayer& Ply_Objs(int n);
// The window MpFm n.
Form& Ply_Forms(int n);

// Runs now the waiting events of players 1 to 6 (their windows' handlers
// mark the slots playing or done), oldest first, after reading each player's
// state so that a change it has just seen is among them; other events keep
// waiting.
void DeliverPlayerEvents();

// Loads the seven player windows (start-up).
void LoadPlayerWindows();

// Whether the player holds an item it can play: one has opened, and it has
// not been refused or lost since (a player whose item could not be opened
// stays closed; one whose item was lost reads stopped with nothing open).
bool HoldsItem(MediaPlayer& p);

// The slot a player plays: n for players 1 to 6, 14 for player 7.
inline int PlayerSlot(int n) { return n == 7 ? 14 : n; }

}  // namespace snv
