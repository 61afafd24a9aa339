/*
 * Turns a player number known only at run time into one of seven distinct window types. One switch
 * does this for both accessors, so a number outside 1 to 7 throws std::out_of_range from either.
 */
#include "player/playout/player_set.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/event_queue.h"
#include "platform/media.h"
#include "player/playout/mp_fm.h"

namespace snv {

namespace {
template <class F>
decltype(auto) onWindow(int n, F&& f) {
    switch (n) {
    case 1: return f(MpFm1::instance());
    case 2: return f(MpFm2::instance());
    case 3: return f(MpFm3::instance());
    case 4: return f(MpFm4::instance());
    case 5: return f(MpFm5::instance());
    case 6: return f(MpFm6::instance());
    case 7: return f(MpFm7::instance());
    default: throw std::out_of_range("there is no player " + std::to_string(n));
    }
}
}  // namespace

MediaPlayer& Ply_Objs(int n) {
    return onWindow(n, [](auto& w) -> MediaPlayer& { return w.MediaPly(); });
}

Form& Ply_Forms(int n) {
    return onWindow(n, [](auto& w) -> Form& { return w; });
}

bool HoldsItem(MediaPlayer& p) {
    return p.PlayState() != media::kClosed && p.ReadyState() != media::kReadyUninitialized;
}

void DeliverPlayerEvents() {
    const void* players[6];
    // Reads all six states before delivering anything, so that changes posted by the last player
    // are queued too. Player 7 is left out.
    for (int n = 1; n <= 6; ++n) {
        MediaPlayer& p = Ply_Objs(n);
        // Reading the state lets a real player post the changes it has seen.
        p.PlayState();
        players[n - 1] = &p;
    }
    // Picks events by the address of the player that sent them; those from other sources are not
    // selected.
    EventQueue::deliverFrom([&](const void* source) { return std::find(players, players + 6, source) != players + 6; });
}

void LoadPlayerWindows() {
    for (int n = 1; n <= 7; ++n) Ply_Forms(n);
}

}  // namespace snv
