/*
 * Carries out the operator's Pause on the seven players, with two shared fields as its memory:
 * Ply_Held marks the players a press paused, and Held_Tick keeps whether the playout tick ran
 * before it. PressPause chooses by the marks: none set leads to pausing, some set leads to playing
 * on, unless the chain stands. Both ways of letting go look at each marked player's real state
 * before acting on it, and both clear the two fields afterwards.
 */
#include "player/playout/operator_pause.h"

#include <QStringList>

#include "platform/errors.h"
#include "platform/media.h"
#include "player/playout/breaks.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/state.h"

namespace snv {

namespace {

bool plays(int n) {
    return Met("File > Pause: playing", [n] { return Ply_Objs(n).PlayState() == media::kPlaying; });
}

bool paused(int n) {
    return Met("File > Pause: paused", [n] { return Ply_Objs(n).PlayState() == media::kPaused; });
}

// "players 2 and 3" for the log.
QString playersText(const QList<int>& players) {
    // The list must not be empty, since takeLast needs an entry; both callers see to that. Players
    // 2, 3 and 5 give "players 2, 3 and 5", a single one gives "player 4".
    QStringList names;
    for (int n : players) names << QString::number(n);
    const QString last = names.takeLast();
    return (names.isEmpty() ? QStringLiteral("player ")
                            : QStringLiteral("players ") + names.join(QStringLiteral(", ")) + QStringLiteral(" and ")) +
           last;
}

// Marks and tick memory go together: a mark left behind would send the next press to playOn
// instead of pausing.
void clearHeld() {
    Snv1State& st = state();
    st.Ply_Held.fill(false);
    st.Held_Tick = false;
}

PauseDone pauseWhatPlays() {
    Snv1State& st = state();
    QList<int> players;
    for (int n = 1; n <= 7; ++n)
        if (plays(n)) players << n;
    // Returns before any mark or the tick is touched, so the next press starts afresh.
    if (players.isEmpty()) {
        Notice("File > Pause", ChainStands() ? QStringLiteral("nothing plays: the chain is held for a break or the "
                                                              "operator's hold until its end or Resume")
                                             : QStringLiteral("nothing plays: the operator's Pause changes nothing"));
        return PauseDone::NothingPlays;
    }
    Timer& tick = frmViewer::instance().TimerViewer;
    // A break or the operator's hold holds the chain: the tick runs on, so
    // the break still ends at its time and the hold is kept.
    const bool stands = ChainStands();
    // Must be read before the tick is switched off below, or playOn would find false and leave the
    // tick off.
    st.Held_Tick = tick.Enabled();
    if (!stands) tick.setEnabled(false);
    for (int n : players) {
        Skip("File > Pause: pause", [n] { Ply_Objs(n).pause(); });
        st.Ply_Held[static_cast<std::size_t>(n)] = true;
    }
    Notice("File > Pause", QStringLiteral("the operator's Pause paused ") + playersText(players) +
                               (stands ? QStringLiteral("; the chain is held, the tick runs on")
                                       : QStringLiteral("; the playout tick stops")));
    return PauseDone::Paused;
}

PauseDone playOn() {
    Snv1State& st = state();
    QList<int> players;
    for (int n = 1; n <= 7; ++n) {
        // A marked player that has stopped or was started again meanwhile is passed over. With 2
        // and 3 marked and 3 stopped since, only 2 plays on and is named in the log.
        if (!st.Ply_Held[static_cast<std::size_t>(n)] || !paused(n)) continue;
        Skip("File > Pause: play on", [n] { Ply_Objs(n).play(); });
        players << n;
    }
    // Copied first, because clearHeld wipes it.
    const bool tickRan = st.Held_Tick;
    clearHeld();
    // The tick is given back as it was: off while the seventh item held it.
    if (tickRan) frmViewer::instance().TimerViewer.setEnabled(true);
    Notice("File > Pause", players.isEmpty()
                               ? QStringLiteral("the operator's Pause is let go; nothing it paused is still paused")
                               : QStringLiteral("the operator's Pause plays on ") + playersText(players));
    return PauseDone::PlayedOn;
}

}  // namespace

bool PauseHolds() {
    const Snv1State& st = state();
    for (int n = 1; n <= 7; ++n)
        if (st.Ply_Held[static_cast<std::size_t>(n)]) return true;
    return false;
}

bool PausedByOperator() {
    const Snv1State& st = state();
    // The mark alone is not enough, since it outlasts the pause when the player is stopped or
    // played by other means.
    for (int n = 1; n <= 7; ++n)
        if (st.Ply_Held[static_cast<std::size_t>(n)] && paused(n)) return true;
    return false;
}

bool AnyPlayerPlays() {
    for (int n = 1; n <= 7; ++n)
        if (plays(n)) return true;
    return false;
}

PauseDone PressPause() {
    // The marks decide, not the players' states. If none of the marked players is still paused,
    // this press only clears the marks, and it takes another one to pause what plays now.
    if (!PauseHolds()) return pauseWhatPlays();
    // What it paused stays paused while the chain stands: the break's end or
    // the hold's Resume plays the next item.
    if (ChainStands()) {
        Notice("File > Pause",
               QStringLiteral("the chain is held for a break or the operator's hold: the operator's Pause plays "
                              "nothing; the break's end or Resume goes on"));
        return PauseDone::KeptPaused;
    }
    return playOn();
}

QString PauseDoneText(PauseDone done) {
    switch (done) {
    case PauseDone::Paused: return QStringLiteral("Paused (File > Pause)");
    case PauseDone::PlayedOn: return QStringLiteral("Playing on (File > Pause)");
    case PauseDone::KeptPaused: return QStringLiteral("Held: Resume goes on");
    case PauseDone::NothingPlays:
        // ChainStands is asked when the text is made, not when the press happened, so ask for the
        // text right after the press.
        return ChainStands() ? QStringLiteral("Held: Resume goes on") : QStringLiteral("Nothing plays to pause");
    }
    // Reached only by a value outside the enumeration. With no default label, the compiler can
    // warn when a new result has no text.
    return {};
}

void LetPauseGo() {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    for (int n = 1; n <= 7; ++n) {
        if (!st.Ply_Held[static_cast<std::size_t>(n)] || !paused(n)) continue;
        // Marks are kept by player but Sl_Skipped and Sl_Done by slot, and the two numbers differ
        // for player 7, which has slot 14.
        const int slot = PlayerSlot(n);
        // A faded item, or one over, is not played again from its middle.
        if (t.Sl_Skipped[slot] || t.Sl_Done[slot] == 1) {
            Skip("Resume: stop what File > Pause paused", [n] { Ply_Objs(n).Stop(); });
        } else {
            Skip("Resume: play on what File > Pause paused", [n] { Ply_Objs(n).play(); });
        }
    }
    clearHeld();
}

}  // namespace snv
