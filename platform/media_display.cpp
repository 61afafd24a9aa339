#include "platform/media_display.h"

#include <algorithm>
#include <cmath>

namespace snv {

namespace {

QSize scaled(QSize v, double f) {
    return QSize(static_cast<int>(std::lround(v.width() * f)), static_cast<int>(std::lround(v.height() * f)));
}

// The largest size of v's aspect that fits into box.
QSize fitted(QSize v, double boxW, double boxH) {
    const double f = std::min(boxW / v.width(), boxH / v.height());
    return scaled(v, f);
}

}  // namespace

QSize scaledVideoSize(QSize video, int displaySize, QSize screen) {
    if (video.width() <= 0 || video.height() <= 0) return QSize(0, 0);
    const double sw = screen.width();
    const double sh = screen.height();
    switch (displaySize) {
    case 1: return scaled(video, 0.5);
    case 2: return scaled(video, 2.0);
    case 3: return fitted(video, sw, sh);
    case 5: return fitted(video, sw / 4.0, sh / 4.0);
    case 6: return fitted(video, sw / 2.0, sh / 2.0);
    case 7: return fitted(video, sw / std::sqrt(2.0), sh / std::sqrt(2.0));
    default: return video;
    }
}

QSize mediaControlSize(QSize video, int displaySize, QSize screen, const MediaPanels& p) {
    const QSize v = scaledVideoSize(video, displaySize, screen);
    int panels = 0;
    if (p.controls) panels += 26 + (p.tracker ? 18 : 0);
    if (p.gotoBar) panels += 26;
    if (p.display) panels += 52;
    if (p.statusBar) panels += 22;
    int w = v.width();
    if (panels > 0) w = std::max(w, 240);
    return QSize(w, v.height() + panels);
}

}  // namespace snv
