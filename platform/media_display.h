#pragma once
// The extent of a media player control at a display size: the item's video
// scaled by DisplaySize, with the control's panels stacked under it. Plain
// arithmetic, shared by both player implementations.
//
// Video scale by DisplaySize: 0 as is, 1 half, 2 double, 3 the largest size
// that fits the screen, 4 as is, 5 fitted into a quarter of the screen's width
// and height (a sixteenth of the screen), 6 fitted into half the width and
// height (a quarter of the screen), 7 fitted into the screen scaled by 1/sqrt(2)
// (half of the screen); fitting keeps the aspect ratio.
// Panels, in pixels, each when shown: the control bar 26 (with the tracker
// 18 more), the go-to bar 26, the display panel 52, the status bar 22. With
// any panel shown the control is at least 240 pixels wide; with no video and
// no panel it has no extent.

#include <QSize>

namespace snv {

struct MediaPanels {
    bool controls = false;
    bool tracker = false;
    bool gotoBar = false;
    bool display = false;
    bool statusBar = false;
};

constexpr int kTwipsPerPixel = 15;

// The scaled video in pixels (empty for no video).
QSize scaledVideoSize(QSize video, int displaySize, QSize screen);
// The whole control in pixels.
QSize mediaControlSize(QSize video, int displaySize, QSize screen, const MediaPanels& panels);

}  // namespace snv
