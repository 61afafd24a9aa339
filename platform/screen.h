#pragma once
// Screen units and the screen as the windows see it.
//
// Window and control positions and sizes are given in twips, 1/1440 inch, the
// unit the settings files store. This file is the one conversion point between
// twips and the toolkit's device-independent pixels: 1440 twips make one inch
// at the primary screen's logical DPI, so at 96 DPI one pixel is 15 twips.
// Pixels are whole; a twip value is rounded to the nearest pixel.
//
// TwipsValue keeps a value the code set so it reads back exactly as set for as
// long as the widget keeps the pixel size it was given; once the operator (or
// the window manager) moves or resizes it, it reads the pixels converted back.
// TwipsGeometry holds the four of them for a widget's position and size.

#include <QPoint>

class QWidget;

namespace snv {

// Twips per pixel across (X) and down (Y).
double twipsPerPixelX();
double twipsPerPixelY();
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int px);
double pixelsToTwipsY(int px);

// Tests may fix the DPI (e.g. 120 to check rounding); 0 goes back to the screen's own.
void setScreenDpiForTests(double dpi);

// One coordinate in twips as the code set it, tied to the pixels it became.
class TwipsValue {
public:
    // Reads the coordinate given the widget's current pixels on this axis.
    double read(int currentPx, bool horizontal) const;
    // Records a value set by the code; returns the pixels to give the widget.
    int write(double twips, bool horizontal);

private:
    double twips_ = 0;
    int px_ = 0;
    bool set_ = false;
};

// A widget's position and size in twips (the Left, Top, Width, Height and
// Move of windows and controls), each coordinate a TwipsValue.
class TwipsGeometry {
public:
    // Left and top count from `origin` pixels (a window placed inside another's area).
    double left(const QWidget& w, int origin = 0) const;
    double top(const QWidget& w, int origin = 0) const;
    double width(const QWidget& w) const;
    double height(const QWidget& w) const;
    void setLeft(QWidget& w, double twips, int origin = 0);
    void setTop(QWidget& w, double twips, int origin = 0);
    void setWidth(QWidget& w, double twips);
    void setHeight(QWidget& w, double twips);
    // Negative width or height leaves that size as it is.
    void move(QWidget& w, double left, double top, double width, double height, QPoint origin = {});

private:
    TwipsValue left_, top_, width_, height_;
};

namespace Screen {
// Size of the primary screen in twips.
double Width();
double Height();
double TwipsPerPixelX();
double TwipsPerPixelY();
// The hourglass pointer as one on/off state for the whole program (not a stack):
// switching it on twice and off once leaves the normal pointer.
void SetBusy(bool on);
bool Busy();
}  // namespace Screen

// The hourglass for the length of a scope (a handler), restored on every path.
struct BusyPointer {
    BusyPointer() { Screen::SetBusy(true); }
    ~BusyPointer() { Screen::SetBusy(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

}  // namespace snv
