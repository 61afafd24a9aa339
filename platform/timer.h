#pragma once
// The timer control: an interval in milliseconds, an on/off switch and a
// handler. Switching it on when it was off starts a new countdown; switching
// it on when it is already on changes nothing. An interval of 0 keeps it from
// firing.
//
// Two drivers exist. In the program each enabled timer runs on a Qt timer on
// the UI thread. In tests the virtual driver is installed: no Qt timer runs,
// and the virtual scheduler (or a test) fires timers whose due time on the
// virtual clock has come, or calls fire() directly.

#include <QString>
#include <functional>
#include <vector>

class QTimer;

namespace snv {

class Timer {
public:
    explicit Timer(std::function<void()> handler = {});
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void setHandler(std::function<void()> handler) { handler_ = std::move(handler); }
    int Interval() const { return interval_; }
    void setInterval(int ms);
    bool Enabled() const { return enabled_; }
    void setEnabled(bool on);
    // A text the program keeps with the timer.
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }

    // Runs the handler once, as an elapsed interval would, and starts the next countdown.
    void fire();
    // Monotonic milliseconds (clock()) at which the timer is next due; meaningful while enabled.
    long long dueAtMs() const { return dueAt_; }

    // Switches every timer created afterwards, and every existing one, to the
    // virtual driver (true) or to Qt timers (false).
    static void useVirtualDriver(bool on);
    static bool virtualDriver();
    // Enabled timers in creation order (the virtual scheduler's view).
    static std::vector<Timer*> enabledTimers();

private:
    void restart();
    void stopQt();

    std::function<void()> handler_;
    QString tag_;
    int interval_ = 0;
    bool enabled_ = false;
    long long dueAt_ = 0;
    long long serial_ = 0;
    QTimer* qt_ = nullptr;
};

}  // namespace snv
