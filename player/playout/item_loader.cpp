#include "player/playout/item_loader.h"

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/logging.h"
#include "platform/media.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/playout/playout_link.h"
#include "player/playout/status_line.h"
#include "player/settings/log_lines.h"
#include "player/schedule/main_window_calls.h"
#include "player/selection/selection_call.h"
#include "player/state.h"

namespace snv {

namespace {

// The source of the deferred teardown of the playout window on the event queue.
const int kTeardown = 0;

bool isStream(const QString& file) { return file.startsWith(QLatin1String("http")); }

bool itemExists(const QString& file) {
    if (isStream(file)) return true;  // a stream is never tested
    // Anything there but a folder: a pipe that a program feeds plays too.
    const QFileInfo info(MapPath(file));
    return !file.isEmpty() && info.exists() && !info.isDir();
}

// Ten missing files in a row: the start is given up cleanly. The players stop
// and the tick goes off now; the playout window is unloaded once the handler
// that called the loader (possibly the window's own tick) has returned. No box
// waits for an answer: the main window's caption says what happened until
// play resumes, and the start is tried again once a minute (a music share
// that dropped out may come back).
void giveUp() {
    Snv1State& st = state();
    Warning(
        QStringLiteral("Load_Wavs: %1 selections in a row were not found; the players are stopped").arg(kMaxMisses));
    Skip("Load_Wavs: log", [] { Log_Now(PlayersStoppedLine(Now(), kMaxMisses)); });
    st.Ld_Busy = 0;
    if (frmViewer::isLoaded()) frmViewer::instance().TimerViewer.setEnabled(false);
    for (int n = 1; n <= 7; ++n) Skip("Load_Wavs: stop", [n] { Ply_Objs(n).Stop(); });
    Screen::SetBusy(false);
    Skip("Load_Wavs: message", [] { SetMainCaption(PlayersStoppedMessage()); });
    Skip("Load_Wavs: retry", [] { ArmStartRetry(); });
    EventQueue::post(&kTeardown, [] {
        if (!frmViewer::isLoaded()) return;
        frmViewer& viewer = frmViewer::instance();
        // Hidden, the window unloads without asking again; its players are already stopped.
        viewer.Hide();
        Forms::unload<frmViewer>();
    });
}

}  // namespace

QString PlayersStoppedMessage() {
    return QStringLiteral("The Players Have Been Stopped! ") + NumText(kMaxMisses) +
           QStringLiteral(" Selections In A Row Were Not Found. Check The Song Files In The Program Director.");
}

bool Load_Wavs() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const int n = st.Ply_Ld;
    int misses = 0;
    while (!itemExists(t.Sl_File[n])) {
        // Every miss is logged, also while a finished item's line waits; a log
        // that cannot be written must not keep the music from starting.
        Skip("Load_Wavs: log", [&] { Log_Now(MissingFileLine(Now(), t.Sl_File[n], t.Sl_Title[n])); });
        Skip("Load_Wavs: count", [] { SetStatusPanelText(7, Str(Val(StatusPanelText(7)) + 1)); });
        requestNotPlayed(n);
        if (++misses >= kMaxMisses) {
            giveUp();
            return false;
        }
        Skip("Load_Wavs: selection", [] { FillSlot(); });
        st.Ply_Ld = n;
    }
    const int player = n == 14 ? 7 : n;
    if (st.Ld_Failed == player) st.Ld_Failed = 0;
    // A path in the program's Windows form opens where it lies on this machine.
    const QString& file = t.Sl_File[n];
    Ply_Objs(player).Open(isStream(file) ? file : MapPath(file));
    return true;
}

void requestNotPlayed(int slot) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    if (slot < 1 || slot > SlotTable::kSlots || !t.Sl_Req[slot]) return;
    t.Sl_Req[slot] = false;
    const QString title = st.Req_Asked.value(t.Sl_RecId[slot], t.Sl_Title[slot]);
    st.Req_Unplayed.push_back({title, Now()});
    if (st.Req_Unplayed.size() > Snv1State::kUnplayedKept) st.Req_Unplayed.erase(st.Req_Unplayed.begin());
    Notice("Requests", QStringLiteral("the request for \"%1\" could not be played: its file %2 cannot be played")
                           .arg(title, t.Sl_File[slot]));
    Skip("Requests: intake window", [&title] { playoutLinkHooks().requestNotPlayed(title); });
}

void passOverSlowItem(int player) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    if (player < 1 || player > 6) return;
    st.Cue_Late[player] = false;
    t.Sl_Done[player] = 1;
    const bool opening = Met("Pass over: opening", [player] {
        const int ready = Ply_Objs(player).ReadyState();
        return ready != media::kReadyUninitialized && ready != media::kReadyComplete;
    });
    if (!opening) return;
    requestNotPlayed(player);
    Notice("Load cycle", QStringLiteral("player %1 is still opening %2; it is passed over")
                             .arg(QString::number(player), t.Sl_File[player]));
    Skip("Pass over: log", [&] { Log_Now(SlowFileLine(Now(), t.Sl_File[player], t.Sl_Title[player])); });
    if (frmViewer::isLoaded())
        frmViewer::instance().Label1(StatusLabelOf(player)).setCaption(QStringLiteral("Passed over: still opening"));
}

void Item_Failed(int player, const QString& description) {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const int slot = PlayerSlot(player);
    Warning(QStringLiteral("Player %1: %2").arg(QString::number(player), description));
    Skip("Item_Failed: log", [&] { Log_Now(UnplayableFileLine(Now(), t.Sl_File[slot], t.Sl_Title[slot])); });
    requestNotPlayed(slot);
    st.Ld_Failed = player;
    if (frmViewer::isLoaded()) frmViewer::instance().Label1(StatusLabelOf(player)).setCaption(description);
}

}  // namespace snv
