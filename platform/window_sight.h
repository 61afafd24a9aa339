#pragma once
// Whether a window is in sight: shown, not minimised, mapped by the display
// (exposed) and, on an X11 display, not fully covered by other windows (the
// server's visibility reports). What draws only for the eye (a scrolling
// marquee) stops while its window is out of sight.
//
//     WindowSight sight(view, [](bool inSight) { ... });
//
// watches the top-level window of `widget` and calls `changed` each time the
// answer changes. On platforms without visibility reports (offscreen,
// Wayland) a window counts as uncovered.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace snv {

class WindowSight : public QObject {
public:
    WindowSight(QWidget* widget, std::function<void(bool inSight)> changed);
    ~WindowSight() override;
    WindowSight(const WindowSight&) = delete;
    WindowSight& operator=(const WindowSight&) = delete;

    bool inSight() const { return inSight_; }
    // The display's report that the window is fully covered (true) or at least
    // partly seen again (false); the X11 reports come here.
    void setCovered(bool covered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Follows the widget's window (it may be placed in another after the
    // sight is made) and that window's handle.
    void attach();
    void update();

    QPointer<QWidget> widget_;
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    std::function<void(bool)> changed_;
    bool covered_ = false;
    bool inSight_ = false;
    unsigned long nativeId_ = 0;
};

}  // namespace snv
