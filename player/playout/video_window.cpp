#include "player/playout/video_window.h"

#include <algorithm>

#include "platform/controls.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/media.h"
#include "platform/text.h"
#include "player/playout/frm_on_air.h"
#include "player/playout/frm_viewer.h"
#include "player/playout/player_set.h"
#include "player/library/frm_sonvare_db.h"
#include "player/playout/playout_link.h"
#include "player/state.h"
#include "player/version.h"
#include "player/schedule/main_window_calls.h"

namespace snv {

QString NextUpCaption(const QString& nextTitle) { return QStringLiteral("Next: ") + nextTitle; }

QString OnAirMainCaption(const QString& title) {
    return title + QStringLiteral("   Sonvare Music System Ver. ") + NumText(kVersionMajor) + QStringLiteral(".") +
           NumText(kVersionMinor);
}

bool HeldForBreak(const Snv1State& st) { return st.Ply_Pause > 0 && st.Ply_Pause == st.Ply_Now; }

void NameLetGoPlayer(frmViewer& viewer) {
    const Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const int now = std::clamp(st.Ply_Now, 1, SlotTable::kSlots - 1);
    Skip("Resume: main caption", [&] { SetMainCaption(OnAirMainCaption(t.Sl_Title[now])); });
    Skip("Resume: playout caption", [&] { viewer.setCaption(NextUpCaption(t.Sl_Title[now + 1])); });
}

QString VideoWindowCaption(int player, const QString& title) {
    return QStringLiteral("DJ") + Str(player) + QStringLiteral(" ") + title;
}

int NextVidSize(int size) {
    switch (size) {
    case 2: return 0;
    case 0: return 1;
    case 1: return 6;
    default: return kVidSizeDone;
    }
}

TwipsRect VideoCorner(int player, const TwipsRect& page, double windowWidth, double windowHeight) {
    TwipsRect r;
    r.width = windowWidth;
    r.height = windowHeight;
    const bool rightSide = player == 2 || player == 4 || player == 6;
    const bool bottom = player == 3 || player == 4 || player == 7;
    r.left = rightSide ? page.left + page.width - windowWidth : page.left + kVideoMargin;
    r.top = bottom ? page.top + page.height - windowHeight - kVideoTitleBar : kVideoTopLine;
    if (r.left < 5) r.left = kVideoMargin;
    if (r.top < kVideoTopLine) r.top = kVideoTopLine;
    if (windowHeight > page.height - kVideoTopLine) r.top = kVideoTopLine;
    return r;
}

bool TooWideBeside(double windowWidth, double viewerWidth, double pageWidth) {
    return windowWidth > viewerWidth + pageWidth;
}

namespace {

bool onAirShown() { return FrmOnAir::isLoaded() && FrmOnAir::instance().Visible(); }

// The video button is lit unless it shows the light blue of "Video Off".
bool videoOn(frmViewer& viewer) { return viewer.VidButt.BackColor() != frmViewer::kLightBlue; }

// The request page beside which the window goes, when it is on the screen in
// its normal state; a page that was never loaded is not on the screen.
Form* pageBeside() {
    Form* page = playoutLinkHooks().requestPage();
    if (!page) return nullptr;
    return page->WindowState() == vbNormal && page->Visible() ? page : nullptr;
}

// The player control shows only the picture, the display panel and the status bar.
void prepareControl(MediaPlayer& p) {
    Skip("P_view: control hidden", [&] { p.setVisible(false); });
    Skip("P_view: controls", [&] { p.setShowControls(false); });
    Skip("P_view: position controls", [&] { p.setShowPositionControls(false); });
    Skip("P_view: tracker", [&] { p.setShowTracker(false); });
    Skip("P_view: position controls enabled", [&] { p.setEnablePositionControls(false); });
    Skip("P_view: tracker enabled", [&] { p.setEnableTracker(false); });
    Skip("P_view: go-to bar", [&] { p.setShowGotoBar(false); });
    Skip("P_view: audio controls", [&] { p.setShowAudioControls(false); });
    Skip("P_view: status bar", [&] { p.setShowStatusBar(true); });
    Skip("P_view: display", [&] { p.setShowDisplay(true); });
}

// One pass of the size search: the window at display size vidSize, placed.
// Returns the size to try next, or kVidSizeDone.
int placeAtSize(frmViewer& viewer, int now, const QString& title, int vidSize) {
    Form& window = Ply_Forms(now);
    MediaPlayer& p = Ply_Objs(now);
    Skip("P_view: window caption", [&] { window.setCaption(VideoWindowCaption(now, title)); });
    Skip("P_view: display size", [&] { p.setDisplaySize(vidSize); });
    Skip("P_view: window size", [&] {
        window.Hide();
        window.setWindowState(vbNormal);
        window.setHeight(p.Height() + kVideoTitleBar);
        window.setWidth(p.Width());
    });
    int next = kVidSizeDone;
    if (Form* page = pageBeside()) {
        Skip("P_view: place beside the page", [&] {
            const TwipsRect pageRect{page->Left(), page->Top(), page->Width(), page->Height()};
            const TwipsRect r = VideoCorner(now, pageRect, window.Width(), window.Height());
            window.Move(r.left, r.top);
        });
        Skip("P_view: page notice", [] { playoutLinkHooks().showNotice(); });
        if (Met("P_view: too wide", [&] { return TooWideBeside(window.Width(), viewer.Width(), page->Width()); }))
            next = NextVidSize(vidSize);
    } else {
        Skip("P_view: top left", [&] { window.Move(kVideoMargin, kVideoMargin); });
    }
    Skip("P_view: window repaint", [&] { window.Refresh(); });
    return next;
}

}  // namespace

void P_view(frmViewer& viewer) {
    Snv1State& st = state();
    const SlotTable& t = st.Sl_Table;
    const int now = st.Ply_Now;
    // Without a player on air there is nothing to tell.
    if (now < 1 || now > 7) return;
    const QString title = t.Sl_Title[now];

    // A player held for a break is what comes next, and not yet on the air.
    const bool held = HeldForBreak(st);
    Skip("P_view: playout caption", [&] { viewer.setCaption(NextUpCaption(t.Sl_Title[held ? now : now + 1])); });
    if (!held) Skip("P_view: main caption", [&] { SetMainCaption(OnAirMainCaption(title)); });
    Skip("P_view: title line", [&] { viewer.Label1(now).setCaption(title); });

    if (!videoOn(viewer)) {
        if (!onAirShown()) viewer.Refresh();
        return;
    }

    Skip("P_view: control", [&] { prepareControl(Ply_Objs(now)); });
    st.Vid_Size = kVidSizeDouble;
    Skip("P_view: window hidden", [&] { Ply_Forms(now).Hide(); });
    // The size search ends after one pass at each size at most.
    while (st.Vid_Size != kVidSizeDone) st.Vid_Size = placeAtSize(viewer, now, title, st.Vid_Size);

    Skip("P_view: window shown", [&] { Ply_Forms(now).Show(); });
    Skip("P_view: control shown", [&] { Ply_Objs(now).setVisible(true); });
    if (!onAirShown()) viewer.Refresh();
    // The video window must not keep the focus from the library editor.
    Skip("P_view: editor focus", [] {
        if (frmSonvareDb::isLoaded() && frmSonvareDb::instance().Visible()) frmSonvareDb::instance().SetFocus();
    });
}

}  // namespace snv
