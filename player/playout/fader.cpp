#include "player/playout/fader.h"

#include <cmath>

#include "platform/controls.h"
#include "platform/datetime.h"
#include "platform/errors.h"
#include "platform/media.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/playout/playout_tick.h"
#include "player/playout/status_line.h"
#include "player/settings/log_lines.h"
#include "player/state.h"

namespace snv {

RiseStep IntroRise(int volume, double introLength, double prevStep) {
    const double step = introLength != 0 ? volume / introLength : prevStep;
    return {step, volume - step};
}

bool QuietStartDue(bool fadeIn, int volume, double position, double mixIn, double end, double lead) {
    return fadeIn && volume < 0 && position > mixIn && (end <= 0 || position < end - lead);
}

int QuietStartVolume(int slVol) { return slVol > 1 ? 0 : slVol; }

bool InFadeOut(double end, double left, double lead) { return end > 0 && left < lead; }

FadeOutStep FadeOut(int volume, double left, double prevStep) {
    FadeOutStep s{};
    s.from = volume >= 0 ? -1 : volume;
    s.step = left != 0 ? (-kFadeFloor + s.from) / left : prevStep;
    s.vol = s.from - s.step;
    s.setVolume = s.vol > -2001 && s.vol < 2001;
    s.stop = s.vol <= kFadeStopAt || left < 0;
    return s;
}

int VolumeOf(double level) { return static_cast<int>(std::nearbyint(level)); }

bool Compose_Complete(int n) {
    Snv1State& st = state();
    if (st.Log_Mode != kLogIdle) return false;
    st.Log_Line = CompleteLine(Now(), n, st.Sl_Table.Sl_Title[PlayerSlot(n)]);
    st.Log_Mode = kLogWaiting;
    return true;
}

bool Compose_HandOver() {
    if (!Compose_Complete(6)) return false;
    state().Log_Six = 1;
    return true;
}

namespace {

// Step 1: a player that has stopped after its item was done reports the
// completion once: its status line no longer begins with "DJ" afterwards.
// Player 6's line is not composed again when its hand-over composed it; that
// mark ends once player 6 has stopped, whether or not it was reported here.
void reportCompletion(int n, MediaPlayer& p, Label& status) {
    Snv1State& st = state();
    const int slot = PlayerSlot(n);
    int playState = media::kPlaying;
    const bool done = Met("Amovie_fader: completion", [&] {
        playState = p.PlayState();
        return playState != media::kPlaying && st.Sl_Table.Sl_Done[slot] == 1 &&
               status.Caption().startsWith(QLatin1String("DJ"));
    });
    const bool composedAtHandOver = n == 6 && st.Log_Six == 1;
    if (n == 6 && playState != media::kPlaying && playState != media::kPaused) st.Log_Six = 0;
    if (!done) return;
    status.setCaption(CompleteStatus(Now()));
    if (!composedAtHandOver) Compose_Complete(n);
}

// Step 4: the status line and the progress bar of a player on the display.
// Returns the position in whole seconds.
double showProgress(int n, MediaPlayer& p, Label& status, ProgressBar& bar) {
    const double position = std::floor(p.CurrentPosition());
    double end = p.SelectionEnd();
    if (end < 0) end = p.Duration();
    int value = 0;
    if (ProgressValue(end, &value)) bar.setMax(value);
    if (ProgressValue(position, &value)) bar.setValue(value);
    status.setCaption(ProgressLine(n, position, end, p.PlayState()));
    return position;
}

void setVolume(MediaPlayer& p, int volume, const char* where) {
    Skip(where, [&] { p.setVolume(volume); });
}

// Step 5: the volume of an item of players 1 to 6 at a whole-second position.
void shapeVolume(int n, MediaPlayer& p, double position) {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    // The item's own lead bounds its fade (the one on air may have another).
    const double lead = BoundedLead(t.Sl_MixOut[n], t.Sl_End[n] - t.Sl_Start[n]);
    // A skipped item only fades, from the skip to its end: its lead (set to
    // the position at the skip, for the mix-out scan) says nothing of the
    // fade, and a rise through its intro would hold its level up.
    const bool skipped = t.Sl_Skipped[n];

    if (!skipped && QuietStartDue(t.Sl_FadeIn[n], p.Volume(), position, t.Sl_MixIn[n], t.Sl_End[n], lead)) {
        t.Sl_Vol[n] = QuietStartVolume(t.Sl_Vol[n]);
        setVolume(p, t.Sl_Vol[n], "Amovie_fader: quiet start");
    }

    if (!skipped && position < t.Sl_MixIn[n]) {
        const RiseStep r = IntroRise(p.Volume(), t.Sl_MixIn[n] - t.Sl_Start[n], st.Fade_Step[n]);
        st.Fade_Step[n] = r.step;
        st.Fade_Vol[n] = r.vol;
        setVolume(p, VolumeOf(r.vol), "Amovie_fader: intro");
    }

    if (!t.Sl_FadeOut[n]) return;
    const double left = t.Sl_End[n] - position;
    if (!skipped && !InFadeOut(t.Sl_End[n], left, lead)) return;
    const FadeOutStep f = FadeOut(p.Volume(), left, st.Fade_Step[n]);
    if (f.from != p.Volume()) setVolume(p, f.from, "Amovie_fader: fade start");
    st.Fade_Step[n] = f.step;
    st.Fade_Vol[n] = f.vol;
    if (f.setVolume) setVolume(p, VolumeOf(f.vol), "Amovie_fader: fade");
    if (f.stop) {
        Skip("Amovie_fader: stop", [&] { p.Stop(); });
        t.Sl_Done[n] = 1;
    }
}

}  // namespace

void Report_Completion(int n) { reportCompletion(n, Ply_Objs(n), frmViewer::instance().Label1(StatusLabelOf(n))); }

void Amovie_fader() {
    Snv1State& st = state();
    SlotTable& t = st.Sl_Table;
    frmViewer& viewer = frmViewer::instance();
    for (int n = 1; n <= 7; ++n) {
        st.Ply_Scan = n;
        MediaPlayer& p = Ply_Objs(n);
        Label& status = viewer.Label1(StatusLabelOf(n));
        ProgressBar& bar = viewer.ProgressBar1(n);

        reportCompletion(n, p, status);

        const int mode = DisplayMode(t.Sl_State[n], t.Sl_Done[n], st.Ply7_On, t.Sl_State[14], t.Sl_Done[14]);
        if (n == 7 && mode != 2) {
            const QString idle = SeventhIdleStatus(st.Ply7_On, t.Sl_State[14]);
            if (!idle.isEmpty()) status.setCaption(idle);
            if (st.Ply7_On == 1 && t.Sl_State[14] == kSlChosen) bar.setValue(0);
        }
        if (mode == 0) continue;

        const double position = showProgress(n, p, status, bar);
        if (n == 7) continue;
        if (Ply_Objs(7).PlayState() == media::kPlaying) status.setCaption(QStringLiteral(" Cue In Progress"));
        // A paused item (held at its start for a break, paused by File >
        // Pause) keeps its level: it neither rises through its intro nor fades
        // while it stands still.
        if (Met("Amovie_fader: playing", [&p] { return p.PlayState() == media::kPlaying; }))
            shapeVolume(n, p, position);
    }
}

}  // namespace snv
