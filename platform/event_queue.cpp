#include "platform/event_queue.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <deque>
#include <stdexcept>

namespace snv {

namespace {

struct Waiting {
    const void* source;
    EventQueue::Event event;
};

std::deque<Waiting>& queue() {
    static std::deque<Waiting> q;
    return q;
}

bool g_manual = false;

// One queued invocation per posted event: it runs the oldest waiting event.
void scheduleQtDelivery() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [] {
            if (!g_manual) EventQueue::deliverNext();
        },
        Qt::QueuedConnection);
}

}  // namespace

void EventQueue::post(const void* source, Event event) {
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
    queue().push_back({source, std::move(event)});
    if (!g_manual) scheduleQtDelivery();
}

void EventQueue::discard(const void* source) {
    auto& q = queue();
    for (auto it = q.begin(); it != q.end();) {
        if (it->source == source) {
            it = q.erase(it);
        } else {
            ++it;
        }
    }
}

bool EventQueue::deliverNext() {
    auto& q = queue();
    if (q.empty()) return false;
    // Taken off the queue before it runs: the handler may post or discard events.
    Event e = std::move(q.front().event);
    q.pop_front();
    if (e) e();
    return true;
}

int EventQueue::deliverAll(int limit) {
    int n = 0;
    while (!queue().empty()) {
        if (n >= limit) throw std::runtime_error("event handlers keep raising events");
        deliverNext();
        ++n;
    }
    return n;
}

int EventQueue::deliverFrom(const std::function<bool(const void*)>& from, int limit) {
    int n = 0;
    while (true) {
        auto& q = queue();
        auto it = std::find_if(q.begin(), q.end(), [&](const Waiting& w) { return from(w.source); });
        if (it == q.end()) return n;
        if (n >= limit) throw std::runtime_error("event handlers keep raising events");
        // Taken off the queue before it runs, as deliverNext does. The Qt
        // invocation scheduled for it later finds another event or none.
        Event e = std::move(it->event);
        q.erase(it);
        if (e) e();
        ++n;
    }
}

std::size_t EventQueue::pending() { return queue().size(); }

void EventQueue::setManualDelivery(bool on) {
    if (on == g_manual) return;
    g_manual = on;
    if (!on) {
        // Invocations scheduled before manual delivery may already have been
        // spent; one per waiting event keeps the count right (extra ones find
        // the queue empty and do nothing).
        for (std::size_t i = 0; i < queue().size(); ++i) scheduleQtDelivery();
    }
}

bool EventQueue::manualDelivery() { return g_manual; }

}  // namespace snv
