// The status files of the jukebox page (Stat_Out) and the song-change step
// of its tick.
#include "player/requests/status_out.h"

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/media.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/player_set.h"
#include "player/requests/request.h"

namespace snv {

namespace requests {

QString StatusLineText(const QString& caption, const Snv1State& st) {
    if (st.Req_Pend != 0)
        return caption + QStringLiteral(" ** We have ") + Str(st.Req_Cnt) +
               QStringLiteral(" Requests in our cue. We Are Playing Back your request right now!");
    if (st.TwoFor_On)
        return caption + QStringLiteral(" ** We are in the middle of a SNVMS Exclusive Block Party playing ") +
               Str(st.Blk_Songs) + QStringLiteral(" in a row by your favorite artist!");
    return caption;
}

StatusList TakeStartedSong(Snv1State& st, const QString& caption, const QString& timeOfDay) {
    StatusList list;
    list.statusLine = StatusLineText(caption, st);
    for (int i = 1; i <= kStatusPlayed; ++i) {
        st.Hist_Lines[static_cast<size_t>(i)] = st.Hist_Lines[static_cast<size_t>(i + 1)];
        list.played[static_cast<size_t>(i - 1)] = st.Hist_Lines[static_cast<size_t>(i)];
    }
    st.Hist_Lines[11] = st.Sl_Table.Sl_Title[static_cast<size_t>(st.Stat_Player)];
    // The seventh player's song: written from the next file on.
    if (st.Ply7_On == 1 && st.Stat_Player == 1)
        st.Hist_Lines[10] = st.Sl_Table.Sl_Title[14] + QStringLiteral(" - ") + timeOfDay;
    list.nowPlaying = st.Hist_Lines[11];
    list.timeOfDay = timeOfDay;
    return list;
}

bool SongChangeWatched(const Snv1State& st) { return st.Ld_Pend <= 0 && st.Ld_End <= 0 && st.Short_Sel != 1; }

bool NewSongStarted(const Snv1State& st, int onAirPlayState) {
    return onAirPlayState == media::kPlaying && st.Ply_Now != st.Stat_Player;
}

StatusCaption TickStatusCaption(double qLen, double qAhead, int reqHold) {
    if (reqHold == 1) return {QString::fromLatin1(kHoldNotice), kHoldYellow};
    const QString a = ClockHHMMSS(qLen);
    const QString b = ClockHHMMSS(qAhead);
    QString text = QStringLiteral("Wait For Next Request Is: ") + a;
    if (a != b) text += QStringLiteral(" to: ") + b;
    return {text, kGreen};
}

}  // namespace requests

namespace {

// The play state of the player on air; stopped while no player 1 to 7 is.
int onAirPlayState(const Snv1State& st) {
    if (st.Ply_Now < 1 || st.Ply_Now > 7) return media::kStopped;
    return Ply_Objs(st.Ply_Now).PlayState();
}

}  // namespace

void Request::Stat_Out() {
    Snv1State& st = state();
    Command9.setBackColor(st.Ovr_On != 0 ? kGreen : vbButtonFace);
    Screen::SetBusy(true);
    st.Stat_Player = 0;
    if (ReqBrowser1.Tag() == QLatin1String("1")) ReqBrowser1.setVisible(true);
    if (onAirPlayState(st) == media::kPlaying) st.Stat_Player = st.Ply_Now;
    // Nothing plays (at start-up, for one): no files.
    if (st.Stat_Player != 0) {
        const double now = Now();
        const StatusList list = requests::TakeStartedSong(st, Label15.Caption(), CDateText(TimePart(now)));
        // A file that cannot be written (held open, disk full) waits for the
        // next song; the page goes on.
        Skip("Request: status files", [&] {
            QString error;
            if (!WriteStatusFiles(list, CDateText(now), &error)) Fail(error);
        });
    }
    requests::idleTurn(st);
    Show_Page();
}

void Request::songChange() {
    Snv1State& st = state();
    if (!requests::SongChangeWatched(st)) return;
    if (requests::NewSongStarted(st, onAirPlayState(st))) Stat_Out();
    const requests::StatusCaption line = requests::TickStatusCaption(st.Q_Len, st.Q_Ahead, st.Req_Hold);
    Label15.setCaption(line.text);
    Label15.setForeColor(line.color);
}

}  // namespace snv
