#include "platform/event_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace snv {

namespace {

struct Waiting {
    const void* source;
    EventQueue::Event event;
};

// The queue and the delivery mode, shared by every thread that posts; only
// the user-interface thread takes events off and runs them.
struct Shared {
    std::mutex mutex;
    std::deque<Waiting> queue;
    bool manual = false;
};

Shared& shared() {
    static Shared s;
    return s;
}

// One queued invocation per posted event: it runs the oldest waiting event.
// Qt takes it from any thread and runs it on the application's thread.
void scheduleQtDelivery() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            if (!EventQueue::manualDelivery()) EventQueue::deliverNext();
        },
        Qt::QueuedConnection);
}

// Takes the first waiting event whose source `from` accepts off the queue; false when there is none.
bool take(const std::function<bool(const void*)>& from, EventQueue::Event& event) {
    Shared& s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    auto it = from ? std::find_if(s.queue.begin(), s.queue.end(), [&](const Waiting& w) { return from(w.source); })
                   : s.queue.begin();
    if (it == s.queue.end()) return false;
    event = std::move(it->event);
    s.queue.erase(it);
    return true;
}

}  // namespace

void EventQueue::post(const void* source, Event event) {
    Shared& s = shared();
    bool schedule = false;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        s.queue.push_back({source, std::move(event)});
        schedule = !s.manual;
    }
    if (schedule) scheduleQtDelivery();
}

void EventQueue::discard(const void* source) {
    Shared& s = shared();
    const std::lock_guard<std::mutex> lock(s.mutex);
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(), [&](const Waiting& w) { return w.source == source; }),
                  s.queue.end());
}

bool EventQueue::deliverNext() {
    // Taken off the queue before it runs, outside the lock: the handler may post or discard events.
    Event e;
    if (!take({}, e)) return false;
    if (e) e();
    return true;
}

int EventQueue::deliverAll(int limit) {
    int n = 0;
    while (pending() > 0) {
        if (n >= limit) throw std::runtime_error("event handlers keep raising events");
        deliverNext();
        ++n;
    }
    return n;
}

int EventQueue::deliverFrom(const std::function<bool(const void*)>& from, int limit) {
    int n = 0;
    while (true) {
        if (n >= limit) {
            const std::lock_guard<std::mutex> lock(shared().mutex);
            const auto& q = shared().queue;
            if (std::none_of(q.begin(), q.end(), [&](const Waiting& w) { return from(w.source); })) return n;
            throw std::runtime_error("event handlers keep raising events");
        }
        // Taken off the queue before it runs, as deliverNext does. The Qt
        // invocation scheduled for it later finds another event or none.
        Event e;
        if (!take(from, e)) return n;
        if (e) e();
        ++n;
    }
}

std::size_t EventQueue::pending() {
    const std::lock_guard<std::mutex> lock(shared().mutex);
    return shared().queue.size();
}

std::size_t EventQueue::pendingFrom(const void* source) {
    const std::lock_guard<std::mutex> lock(shared().mutex);
    const auto& q = shared().queue;
    return static_cast<std::size_t>(
        std::count_if(q.begin(), q.end(), [&](const Waiting& w) { return w.source == source; }));
}

void EventQueue::setManualDelivery(bool on) {
    Shared& s = shared();
    std::size_t waiting = 0;
    {
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (on == s.manual) return;
        s.manual = on;
        waiting = s.queue.size();
    }
    // Invocations scheduled before manual delivery may already have been
    // spent; one per waiting event keeps the count right (extra ones find the
    // queue empty and do nothing). An event posted from here on schedules its own.
    if (!on)
        for (std::size_t i = 0; i < waiting; ++i) scheduleQtDelivery();
}

bool EventQueue::manualDelivery() {
    const std::lock_guard<std::mutex> lock(shared().mutex);
    return shared().manual;
}

}  // namespace snv
