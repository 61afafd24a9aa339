#pragma once
// What the CD player window reaches of the playout window `frmViewer` and
// the main window `DJMain`: the playout window's visibility, the "Next Set"
// heading (its Label1 element 0), its CD button CDButt, its playout tick
// TimerViewer, its seventh-player button Cmd7th, and the main window's
// caption. By default these reach the program's own windows; while the
// playout window is not loaded it counts as not shown and the calls to it
// change nothing. Tests set stand-ins (platform/hooks.h); setting {} restores
// the default. The CD window makes the calls where the program makes them.

#include <QString>

#include "platform/color.h"
#include "platform/hooks.h"

namespace snv {

struct CdPlayoutHooks {
    // frmViewer is loaded and visible.
    std::function<bool()> viewerVisible;
    // Caption of frmViewer.Label1(0), the heading of the next set.
    std::function<QString()> nextSetCaption;
    std::function<void(const QString& caption)> setNextSetCaption;
    // frmViewer.CDButt: back colour (0xFF8080 light blue "View CD", 0x80FF80 light green "Hide CD") and caption.
    std::function<Color()> cdButtBackColor;
    std::function<void(Color backColor, const QString& caption)> setCdButt;
    // frmViewer.TimerViewer, the playout tick.
    std::function<bool()> tickEnabled;
    std::function<void(bool on)> setTickEnabled;
    // frmViewer.Cmd7th_Click. The CD window calls it only while the seventh
    // player is off (Ply7_On 0), to switch it on.
    std::function<void()> Cmd7th_Click;
    // The main window's caption (set when the main window is loaded).
    std::function<void(const QString& caption)> setMainCaption;

    auto tie() {
        return std::tie(viewerVisible, nextSetCaption, setNextSetCaption, cdButtBackColor, setCdButt, tickEnabled,
                        setTickEnabled, Cmd7th_Click, setMainCaption);
    }
};

// The hooks in use.
CdPlayoutHooks cdPlayoutHooks();
void setCdPlayoutHooks(CdPlayoutHooks hooks);
using CdPlayoutHooksGuard = ScopedHooks<CdPlayoutHooks, cdPlayoutHooks, setCdPlayoutHooks>;

}  // namespace snv
