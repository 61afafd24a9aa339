/*
 * Converts between twips and pixels, and remembers the twips last set for each coordinate of a
 * widget. A setter stores the twips with their rounded pixels and gives those pixels to the
 * widget; a getter compares the widget's present pixels with the stored ones to choose between the
 * stored twips and a fresh conversion. The DPI is looked up at each conversion, so nothing here
 * caches a scale. The test DPI and the busy flag are shared by the whole process.
 */
#include "platform/screen.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace snv {

namespace {
double g_dpiOverride = 0;
bool g_busy = false;

constexpr double kTwipsPerInch = 1440.0;
constexpr double kFallbackDpi = 96.0;

double dpi(bool horizontal) {
    // The override replaces both axes at once and works without any screen.
    if (g_dpiOverride > 0) return g_dpiOverride;
    const QScreen* s = QGuiApplication::primaryScreen();
    if (!s) return kFallbackDpi;
    const double d = horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY();
    return d > 0 ? d : kFallbackDpi;
}
}  // namespace

double twipsPerPixelX() { return kTwipsPerInch / dpi(true); }
double twipsPerPixelY() { return kTwipsPerInch / dpi(false); }
// lround takes halves away from zero: at 96 DPI 100 twips are 6.67 pixels and become 7, which
// alone would convert back to 105.
int twipsToPixelsX(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixelY())); }
double pixelsToTwipsX(int px) { return px * twipsPerPixelX(); }
double pixelsToTwipsY(int px) { return px * twipsPerPixelY(); }

void setScreenDpiForTests(double d) { g_dpiOverride = d; }

double TwipsValue::read(int currentPx, bool horizontal) const {
    // With 100 twips written as 7 pixels at 96 DPI, this gives 100 while the widget stays at 7 and
    // 120 once it is at 8.
    if (set_ && currentPx == px_) return twips_;
    return horizontal ? pixelsToTwipsX(currentPx) : pixelsToTwipsY(currentPx);
}

int TwipsValue::write(double twips, bool horizontal) {
    twips_ = twips;
    px_ = horizontal ? twipsToPixelsX(twips) : twipsToPixelsY(twips);
    set_ = true;
    return px_;
}

// The origin is taken off before the comparison because the setters record pixels without it.
double TwipsGeometry::left(const QWidget& w, int origin) const { return left_.read(w.x() - origin, true); }
double TwipsGeometry::top(const QWidget& w, int origin) const { return top_.read(w.y() - origin, false); }
double TwipsGeometry::width(const QWidget& w) const { return width_.read(w.width(), true); }
double TwipsGeometry::height(const QWidget& w) const { return height_.read(w.height(), false); }
void TwipsGeometry::setLeft(QWidget& w, double twips, int origin) { w.move(origin + left_.write(twips, true), w.y()); }
void TwipsGeometry::setTop(QWidget& w, double twips, int origin) { w.move(w.x(), origin + top_.write(twips, false)); }
void TwipsGeometry::setWidth(QWidget& w, double twips) { w.resize(width_.write(twips, true), w.height()); }
void TwipsGeometry::setHeight(QWidget& w, double twips) { w.resize(w.width(), height_.write(twips, false)); }

void TwipsGeometry::move(QWidget& w, double left, double top, double width, double height, QPoint origin) {
    setLeft(w, left, origin.x());
    setTop(w, top, origin.y());
    if (width >= 0) setWidth(w, width);
    if (height >= 0) setHeight(w, height);
}

namespace Screen {

double Width() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? pixelsToTwipsX(s->geometry().width()) : 0.0;
}

double Height() {
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? pixelsToTwipsY(s->geometry().height()) : 0.0;
}

double TwipsPerPixelX() { return twipsPerPixelX(); }
double TwipsPerPixelY() { return twipsPerPixelY(); }

void SetBusy(bool on) {
    // Qt stacks override cursors, so a repeated call must stop here to keep one push matched by
    // one restore.
    if (on == g_busy) return;
    g_busy = on;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (on) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

bool Busy() { return g_busy; }

}  // namespace Screen

}  // namespace snv
