#pragma once
// The jukebox page's status rules, apart from its window: the status list
// that the page writes for each newly started song (the history of the last
// ten songs, the song on air, the status line with its note on queued
// requests or a Block Party) and the page's status line on each tick. The
// files themselves are written by shared/status_files.h.

#include <QString>

#include "platform/color.h"
#include "player/state.h"
#include "shared/status_files.h"

namespace snv::requests {

// The status line's colours and the hold notice.
constexpr Color kQueueGreen = kGreen;
constexpr Color kHoldYellow = RGB(255, 255, 0);
constexpr const char* kHoldNotice = "A L L  R E Q U E S T S  A R E  O N  H O L D";

// Line 1 of the status list: the page's status caption, then the note on
// the open requests (while the selection engine sees some) or else on the
// Block Party (while it is on), then, for an hour after it, the word on each
// request whose song could not be played (the last three), with the words
// of the request: " ** Sorry, we could not play your request for 'Title':
// its file cannot be played". `now` is the current date-time.
QString StatusLineText(const QString& caption, const Snv1State& st, double now);
// How long the status page says a request could not be played, in days.
constexpr double kUnplayedShownDays = 1.0 / 24;
constexpr int kUnplayedShown = 3;

// The request intake window's line on a request whose song could not be
// played: its words, " - CANNOT BE PLAYED - " and the date and time.
QString UnplayedRequestLine(const QString& title, double now);

// The player whose item the status list shows as on air: player 7 while
// the seventh item plays after player 6 (Ply_Now stays 6 meanwhile), else
// the player on air.
int StatusOnAirPlayer(const Snv1State& st, bool seventhPlaying);

// The item that st.Stat_Player has started: the history moves on by one (the
// oldest entry drops out, entry 11 becomes the item on air: slot 14's for
// player 7). A seventh item that started since the last write without one of
// its own (st.Stat_Seventh) is taken in first, before the item on air. The
// seventh item, once another item follows it, reads its title followed by
// " - " and the time of day `timeOfDay`. `previousPlayer` is the player the
// last write was for. Gives the status list to write, with `caption` as the
// page's status caption.
StatusList TakeStartedSong(Snv1State& st, const QString& caption, const QString& timeOfDay, int previousPlayer);

// Whether the page tick looks for a newly started song: no fill of the next
// set is due or running and the song on air is long enough for a fill.
bool SongChangeWatched(const Snv1State& st);
// Whether the item on air (its player and play state given) started since
// the last status write.
bool NewSongStarted(const Snv1State& st, int onAirPlayer, int onAirPlayState);

// The page's status line on a tick: the queue time (one time when both
// queue times agree, else both), or the hold notice while requests are held.
struct StatusCaption {
    QString text;
    Color color = kGreen;
};
StatusCaption TickStatusCaption(double qLen, double qAhead, int reqHold);

}  // namespace snv::requests
