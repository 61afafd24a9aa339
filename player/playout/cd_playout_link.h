#pragma once
// What the CD player window reaches of the playout window `frmViewer` and
// the main window `DJMain`: the playout window's visibility, the "Next Set"
// heading (its Label1 element 0), its CD button CDButt, its playout tick
// TimerViewer, its seventh-player button Cmd7th, and the main window's
// caption. The playout window installs a link that reaches its own
// controls:
//
//     class ViewerCdLink : public CdPlayoutLink { ... frmViewer::instance().Label1(0) ... };
//     setCdPlayoutLink(&link);
//
// Without an installed link the playout window counts as not shown and the
// calls to it change nothing; the main window's caption is reached directly. The CD window makes the calls where the program
// makes them; the link decides how to reach a window that is not loaded.

#include <QString>

#include "platform/color.h"

namespace snv {

class CdPlayoutLink {
public:
    virtual ~CdPlayoutLink() = default;

    // frmViewer is loaded and visible.
    virtual bool viewerVisible() const { return false; }
    // Caption of frmViewer.Label1(0), the heading of the next set.
    virtual QString nextSetCaption() const { return {}; }
    virtual void setNextSetCaption(const QString& caption) {}
    // frmViewer.CDButt: back colour (0xFF8080 light blue "View CD", 0x80FF80 light green "Hide CD") and caption.
    virtual Color cdButtBackColor() const { return 0; }
    virtual void setCdButt(Color backColor, const QString& caption) {}
    // frmViewer.TimerViewer, the playout tick.
    virtual bool tickEnabled() const { return false; }
    virtual void setTickEnabled(bool on) {}
    // frmViewer.Cmd7th_Click. The CD window calls it only while the seventh
    // player is off (Ply7_On 0), to switch it on.
    virtual void Cmd7th_Click() {}
    // The main window's caption (set when the main window is loaded).
    virtual void setMainCaption(const QString& caption);
};

// The link in use (one that reaches nothing unless another was installed).
CdPlayoutLink& cdPlayoutLink();
// Installs a link; nullptr restores the one that reaches nothing. The caller keeps ownership.
void setCdPlayoutLink(CdPlayoutLink* link);

}  // namespace snv
