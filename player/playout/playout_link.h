#pragma once
// What the playout reaches above it: the request page (the jukebox window
// `Request`: its Break / Resume and Hold buttons, its stand-by title line,
// its list, its notice and its place on the screen), the request intake
// window's settings and its word on a request that could not be played, and
// the setup window's seventh-player box. Start-up
// installs the program's windows (startup/subsystem_hooks.h); tests may set
// stand-ins (platform/hooks.h). Until start-up installs them there is no
// request page (not loaded) and the calls change nothing.

#include <QString>

#include "platform/hooks.h"

namespace snv {

class Form;

struct PlayoutLinkHooks {
    // The request page when it is loaded, else nullptr (this never loads it).
    std::function<Form*()> requestPage;
    // Presses Break / Resume (loads the page); whether a Break stands is
    // the program's state (Brk_Pressed), which the button shows.
    std::function<void()> pressBreak;
    // The Break / Resume button shows Brk_Pressed as it stands now (on a
    // loaded page; this never loads it).
    std::function<void()> showBreak;
    // The Hold button Command8: lit yellow while requests are held, else the
    // button face (loads the page).
    std::function<void(bool lit)> setHoldLit;
    // While the page is shown: the next-set fill's stand-by title in place
    // of the marquee (on), and the marquee and title back after it (off).
    std::function<void(bool on)> setStandby;
    // While the page is shown: its request list read again.
    std::function<void()> refreshList;
    // The notice beside a video window on the loaded page: shown, or hidden
    // while the page is shown.
    std::function<void()> showNotice;
    std::function<void()> hideNotice;
    // The request intake window's settings saved while it is shown.
    std::function<void()> saveIntakeSettings;
    // The setup window's seventh-player box follows the button; setting it
    // runs the box's click handler there, as the operator's click does.
    std::function<void(bool ticked)> setSeventhPlayerBox;
    // A request whose song could not be played, said in the request intake
    // window while it is loaded (this never loads it), with the words it is
    // said with (the listener's).
    std::function<void(const QString& title)> requestNotPlayed;

    auto tie() {
        return std::tie(requestPage, pressBreak, showBreak, setHoldLit, setStandby, refreshList, showNotice, hideNotice,
                        saveIntakeSettings, setSeventhPlayerBox, requestNotPlayed);
    }
};

// The hooks in use.
PlayoutLinkHooks playoutLinkHooks();
void setPlayoutLinkHooks(PlayoutLinkHooks hooks);
using PlayoutLinkHooksGuard = ScopedHooks<PlayoutLinkHooks, playoutLinkHooks, setPlayoutLinkHooks>;

}  // namespace snv
