#include "player/playout/item_loader.h"

#include <QFileInfo>

#include "platform/datetime.h"
#include "platform/dialogs.h"
#include "platform/errors.h"
#include "platform/event_queue.h"
#include "platform/media.h"
#include "platform/paths.h"
#include "platform/screen.h"
#include "platform/text.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/startup/log_lines.h"
#include "player/startup/main_window_calls.h"
#include "player/startup/selection_call.h"
#include "player/state.h"

namespace snv {

namespace {

// Missing files in one call after which the loader gives up.
constexpr int kMaxMisses = 10;

// The source of the deferred teardown of the playout window on the event queue.
const int kTeardown = 0;

bool isStream(const QString& file) { return file.startsWith(QLatin1String("http")); }

bool itemExists(const QString& file) {
    if (isStream(file)) return true;  // a stream is never tested
    return !file.isEmpty() && QFileInfo(MapPath(file)).isFile();
}

// Ten missing files in a row: the start is given up cleanly. The players stop
// and the tick goes off now; the playout window is unloaded once the handler
// that called the loader (possibly the window's own tick) has returned.
void giveUp() {
    Snv1State& st = state();
    qWarning("Load_Wavs: %d selections in a row were not found; the players are stopped", kMaxMisses);
    if (st.Log_Mode == 0) {
        st.Log_Line = QStringLiteral("ERROR PLAYERS STOPPED >> ") + LogTimeText(Now()) + QStringLiteral("  ") +
                      NumText(kMaxMisses) + QStringLiteral(" selections in a row not found");
        Skip("Load_Wavs: log", [] { Log_One(); });
    }
    st.Ld_Busy = 0;
    if (frmViewer::isLoaded()) frmViewer::instance().TimerViewer.setEnabled(false);
    for (int n = 1; n <= 7; ++n) Skip("Load_Wavs: stop", [n] { Ply_Objs(n).Stop(); });
    Screen::SetBusy(false);
    MsgBox(QStringLiteral("The Players Have Been Stopped! ") + NumText(kMaxMisses) +
               QStringLiteral(" Selections In A Row Were Not Found. Check The Song Files In The Program Director."),
           vbOKOnly + vbExclamation, QStringLiteral("SELECTIONS NOT FOUND!"));
    EventQueue::post(&kTeardown, [] {
        if (!frmViewer::isLoaded()) return;
        frmViewer& viewer = frmViewer::instance();
        // Hidden, the window unloads without asking again; its players are already stopped.
        viewer.Hide();
        Forms::unload<frmViewer>();
    });
}

}  // namespace

bool Load_Wavs() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    const int n = st.Ply_Ld;
    int misses = 0;
    while (!itemExists(t.Sl_File[n])) {
        if (st.Log_Mode == 0) {
            st.Log_Line = MissingFileLine(Now(), t.Sl_File[n], t.Sl_Title[n]);
            // A log that cannot be written must not keep the music from starting.
            Skip("Load_Wavs: log", [] { Log_One(); });
            SetStatusPanelText(7, Str(Val(StatusPanelText(7)) + 1));
        }
        if (++misses >= kMaxMisses) {
            giveUp();
            return false;
        }
        Skip("Load_Wavs: selection", [] { FillSlot(); });
        st.Ply_Ld = n;
    }
    // A path in the program's Windows form opens where it lies on this machine.
    const QString& file = t.Sl_File[n];
    Ply_Objs(n == 14 ? 7 : n).Open(isStream(file) ? file : MapPath(file));
    return true;
}

}  // namespace snv
