#include "platform/timer.h"

#include <QTimer>
#include <algorithm>

#include "platform/clock.h"
#include "platform/event.h"

namespace snv {

namespace {
bool g_virtual = false;
long long g_serial = 0;
// Every live timer, in creation order.
std::vector<Timer*>& registry() {
    static std::vector<Timer*> timers;
    return timers;
}
}  // namespace

Timer::Timer(std::function<void()> handler) : handler_(std::move(handler)), serial_(++g_serial) {
    registry().push_back(this);
}

Timer::~Timer() {
    auto& r = registry();
    r.erase(std::remove(r.begin(), r.end(), this), r.end());
    stopQt();
    delete qt_;
}

void Timer::setInterval(int ms) {
    if (ms < 0) ms = 0;
    if (ms == interval_) return;
    interval_ = ms;
    if (enabled_) restart();
}

void Timer::setEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (on) {
        restart();
    } else {
        stopQt();
    }
}

void Timer::fire() {
    if (enabled_) restart();
    // A tick runs for nobody, also when it comes while the operator's handler waits on a box.
    NotForOperator tick;
    if (handler_) handler_();
}

void Timer::restart() {
    dueAt_ = clock().monotonicMs() + interval_;
    if (g_virtual || interval_ <= 0) {
        stopQt();
        return;
    }
    if (!qt_) {
        qt_ = new QTimer();
        QObject::connect(qt_, &QTimer::timeout, [this] {
            // The handler may switch this timer off, change its interval or destroy windows;
            // a fresh countdown is started before the handler runs, as a periodic timer does.
            runEvent([this] { fire(); });
        });
    }
    qt_->start(interval_);
}

void Timer::stopQt() {
    if (qt_) qt_->stop();
}

void Timer::useVirtualDriver(bool on) {
    g_virtual = on;
    for (Timer* t : registry()) {
        if (t->enabled_) t->restart();
    }
}

bool Timer::virtualDriver() { return g_virtual; }

std::vector<Timer*> Timer::enabledTimers() {
    std::vector<Timer*> out;
    for (Timer* t : registry()) {
        if (t->enabled_ && t->interval_ > 0) out.push_back(t);
    }
    return out;
}

}  // namespace snv
