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
// Block Party (while it is on).
QString StatusLineText(const QString& caption, const Snv1State& st);

// The song that st.Stat_Player has started: the history moves on by one
// (the oldest entry drops out, entry 11 becomes the song on air); when the
// seventh player is used and player 1 starts, entry 10 (the song on air
// before, taken from slot 7 while the seventh player played) becomes the
// seventh player's song with the time of day `timeOfDay`. Gives the status
// list to write, with `caption` as the page's status caption.
StatusList TakeStartedSong(Snv1State& st, const QString& caption, const QString& timeOfDay);

// Whether the page tick looks for a newly started song: no fill of the next
// set is due or running and the song on air is long enough for a fill.
bool SongChangeWatched(const Snv1State& st);
// Whether the player on air (its play state given) started since the last
// status write.
bool NewSongStarted(const Snv1State& st, int onAirPlayState);

// The page's status line on a tick: the queue time (one time when both
// queue times agree, else both), or the hold notice while requests are held.
struct StatusCaption {
    QString text;
    Color color = kGreen;
};
StatusCaption TickStatusCaption(double qLen, double qAhead, int reqHold);

}  // namespace snv::requests
