/*
 * Combines Qt's window events with the X server's visibility reports into one yes/no answer. A
 * single native event filter maps window ids to their sights and passes each report to setCovered,
 * while the sight's own event filter hears shows, hides, state changes and reparenting. Both ways
 * end in update, which calls back only when the answer differs from the last one. attach moves the
 * filters and the map entry along when the widget lands in another window.
 */
#include "platform/window_sight.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>
#include <map>
#include <xcb/xcb.h>

namespace snv {

namespace {

// The X11 connection of the application; nullptr on other platforms.
xcb_connection_t* x11() {
    auto* app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->connection() : nullptr;
}

// Hands the X server's visibility reports to the sights of their windows.
class VisibilityReports : public QAbstractNativeEventFilter {
public:
    static VisibilityReports& instance() {
        // Made on first use and never deleted, so a sight destroyed late can still call forget.
        // The application object must exist by then.
        static auto* reports = [] {
            auto* r = new VisibilityReports;
            QCoreApplication::instance()->installNativeEventFilter(r);
            return r;
        }();
        return *reports;
    }
    // Asks the server to report the window's visibility (added to the events
    // the toolkit selected on it) and sends the reports to `sight`.
    void watch(xcb_connection_t* c, xcb_window_t window, WindowSight* sight) {
        watched_[window] = sight;
        xcb_get_window_attributes_reply_t* attrs = xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, window), nullptr);
        if (!attrs) return;
        // Setting the event mask replaces this client's whole selection on the window, so the
        // present mask is read and kept; otherwise Qt would stop getting its own events.
        const uint32_t mask = attrs->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        free(attrs);
        xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
        // Requests wait in a local buffer until flushed.
        xcb_flush(c);
    }
    void forget(xcb_window_t window, const WindowSight* sight) {
        const auto it = watched_.find(window);
        // The entry may already belong to a later sight on the same window, which must keep its
        // reports.
        if (it != watched_.end() && it->second == sight) watched_.erase(it);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks an event sent by another client, so it is masked off before the
        // type is compared.
        if ((event->response_type & 0x7f) != XCB_VISIBILITY_NOTIFY) return false;
        auto* v = reinterpret_cast<xcb_visibility_notify_event_t*>(event);
        const auto it = watched_.find(v->window);
        if (it != watched_.end()) it->second->setCovered(v->state == XCB_VISIBILITY_FULLY_OBSCURED);
        // The report is only looked at; false lets Qt handle it as usual.
        return false;
    }

private:
    std::map<xcb_window_t, WindowSight*> watched_;
};

}  // namespace

WindowSight::WindowSight(QWidget* widget, std::function<void(bool)> changed)
    : QObject(widget), widget_(widget), changed_(std::move(changed)) {
    widget_->installEventFilter(this);
    attach();
    // The first answer is stored without a callback, so the owner reads it from inSight(). A
    // window without a native handle yet is judged by its visible and minimised state alone.
    inSight_ = window_->isVisible() && !window_->isMinimized() && (!handle_ || handle_->isExposed());
}

WindowSight::~WindowSight() {
    // The map holds plain pointers, so the entry must go before the sight does.
    if (nativeId_) VisibilityReports::instance().forget(static_cast<xcb_window_t>(nativeId_), this);
}

void WindowSight::attach() {
    QWidget* window = widget_ ? widget_->window() : nullptr;
    if (window != window_) {
        // When the widget is its own window, the filter the constructor put on it must stay.
        if (window_ && window_ != widget_) window_->removeEventFilter(this);
        window_ = window;
        if (window_ && window_ != widget_) window_->installEventFilter(this);
    }
    QWindow* handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (nativeId_) VisibilityReports::instance().forget(static_cast<xcb_window_t>(nativeId_), this);
    nativeId_ = 0;
    // A new native window has sent no report yet, so the old one's covered state must not carry
    // over.
    covered_ = false;
    if (!handle_) return;
    handle_->installEventFilter(this);
    if (xcb_connection_t* c = x11()) {
        nativeId_ = static_cast<unsigned long>(handle_->winId());
        VisibilityReports::instance().watch(c, static_cast<xcb_window_t>(nativeId_), this);
    }
}

bool WindowSight::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
    case QEvent::WinIdChange:
        // A native handle may first exist, or be replaced, at these events, so attach runs before
        // the answer is worked out.
        if (watched == widget_ || watched == window_) attach();
        update();
        break;
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::Expose: update(); break;
    default: break;
    }
    return false;
}

void WindowSight::setCovered(bool covered) {
    covered_ = covered;
    update();
}

void WindowSight::update() {
    const bool now = window_ && window_->isVisible() && !window_->isMinimized() && !covered_ &&
                     (!handle_ || handle_->isExposed());
    if (now == inSight_) return;
    // Stored before the call, so a callback that asks inSight() gets the new answer.
    inSight_ = now;
    if (changed_) changed_(now);
}

}  // namespace snv
