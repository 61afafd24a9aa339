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

namespace {

// The word on the requests that could not be played within the last hour.
QString unplayedNote(const Snv1State& st, double now) {
    QStringList titles;
    for (auto it = st.Req_Unplayed.rbegin(); it != st.Req_Unplayed.rend() && titles.size() < kUnplayedShown; ++it)
        if (now - it->at <= kUnplayedShownDays && !titles.contains(it->title)) titles << it->title;
    if (titles.isEmpty()) return QString();
    for (QString& t : titles) t = QLatin1Char('\'') + t + QLatin1Char('\'');
    return (titles.size() == 1 ? QStringLiteral(" ** Sorry, we could not play your request for %1: its file cannot "
                                                "be played")
                               : QStringLiteral(" ** Sorry, we could not play your requests for %1: their files "
                                                "cannot be played"))
        .arg(titles.join(QStringLiteral(", ")));
}

}  // namespace

QString StatusLineText(const QString& caption, const Snv1State& st, double now) {
    QString line = caption;
    if (st.Req_Pend != 0) {
        line += QStringLiteral(" ** We have ") + Str(st.Req_Cnt) +
                QStringLiteral(" Requests in our cue. We Are Playing Back your request right now!");
    } else if (st.TwoFor_On) {
        line += QStringLiteral(" ** We are in the middle of a SNVMS Exclusive Block Party playing ") +
                Str(st.Blk_Songs) + QStringLiteral(" in a row by your favorite artist!");
    }
    return line + unplayedNote(st, now);
}

QString UnplayedRequestLine(const QString& title, double now) {
    return title + QStringLiteral(" - CANNOT BE PLAYED - ") + CDateText(now);
}

int StatusOnAirPlayer(const Snv1State& st, bool seventhPlaying) {
    return st.Ply_Now == 6 && seventhPlaying ? 7 : st.Ply_Now;
}

namespace {

// The history moves on by one: the oldest entry drops out, `entry` is the item on air.
void moveOn(Snv1State& st, const QString& entry) {
    for (int i = 1; i <= kStatusPlayed; ++i)
        st.Hist_Lines[static_cast<size_t>(i)] = st.Hist_Lines[static_cast<size_t>(i + 1)];
    st.Hist_Lines[11] = entry;
}

}  // namespace

StatusList TakeStartedSong(Snv1State& st, const QString& caption, const QString& timeOfDay, int previousPlayer) {
    StatusList list;
    list.statusLine = StatusLineText(caption, st, Now());
    // The seventh item that started since the last write: taken here, whether
    // it is on air now or another item followed it before a write could.
    const QString seventh = st.Stat_Seventh;
    st.Stat_Seventh.clear();
    if (st.Stat_Player == 7) {
        moveOn(st, seventh.isEmpty() ? st.Sl_Table.Sl_Title[14] : seventh);
    } else {
        bool afterSeventh = previousPlayer == 7;
        if (!seventh.isEmpty()) {
            moveOn(st, seventh);
            afterSeventh = true;
        }
        moveOn(st, st.Sl_Table.Sl_Title[static_cast<size_t>(st.Stat_Player)]);
        // The seventh item that played before this one, with the time it ended.
        if (afterSeventh) st.Hist_Lines[10] += QStringLiteral(" - ") + timeOfDay;
    }
    for (int i = 1; i <= kStatusPlayed; ++i)
        list.played[static_cast<size_t>(i - 1)] = st.Hist_Lines[static_cast<size_t>(i)];
    list.nowPlaying = st.Hist_Lines[11];
    list.timeOfDay = timeOfDay;
    return list;
}

bool SongChangeWatched(const Snv1State& st) { return st.Ld_Pend <= 0 && st.Ld_End <= 0 && st.Short_Sel != 1; }

bool NewSongStarted(const Snv1State& st, int onAirPlayer, int onAirPlayState) {
    return onAirPlayState == media::kPlaying && onAirPlayer != st.Stat_Player;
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

// The player whose item is on air for the status list (player 7 while the
// seventh item plays after player 6), 0 when none is.
int statusOnAir(const Snv1State& st) {
    if (st.Ply_Now < 1 || st.Ply_Now > 7) return 0;
    const bool seventh = st.Ply_Now == 6 &&
                         Met("Request: player 7 playing", [] { return Ply_Objs(7).PlayState() == media::kPlaying; });
    return requests::StatusOnAirPlayer(st, seventh);
}

// The play state of that player; stopped while none is.
int playStateOf(int player) {
    if (player < 1 || player > 7) return media::kStopped;
    return Ply_Objs(player).PlayState();
}

}  // namespace

void Request::Stat_Out() {
    Snv1State& st = state();
    Command9.setBackColor(st.Ovr_On != 0 ? kGreen : vbButtonFace);
    Screen::SetBusy(true);
    const int previousPlayer = st.Stat_Player;
    st.Stat_Player = 0;
    if (ReqBrowser1.Tag() == QLatin1String("1")) ReqBrowser1.setVisible(true);
    const int onAir = statusOnAir(st);
    if (playStateOf(onAir) == media::kPlaying) st.Stat_Player = onAir;
    // Nothing plays (at start-up, for one): no files.
    if (st.Stat_Player != 0) {
        const double now = Now();
        const StatusList list = requests::TakeStartedSong(st, Label15.Caption(), CDateText(TimePart(now)),
                                                          previousPlayer);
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
    const int onAir = statusOnAir(st);
    if (requests::NewSongStarted(st, onAir, playStateOf(onAir))) Stat_Out();
    const requests::StatusCaption line = requests::TickStatusCaption(st.Q_Len, st.Q_Ahead, st.Req_Hold);
    Label15.setCaption(line.text);
    Label15.setForeColor(line.color);
}

}  // namespace snv
