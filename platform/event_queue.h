#pragma once
// The queue through which platform objects (the media players, the transfer
// control) hand events to the program's handlers. An event runs later on the
// user-interface thread, between handlers, never inside the call that raised
// it.
//
// In the program each posted event schedules one queued invocation on the Qt
// event loop, which runs the oldest waiting event; so events keep their order
// and interleave with timers and input as Qt delivers them. Under the virtual
// scheduler (scheduler.h) delivery is manual: nothing runs until the
// scheduler (or a test) calls deliverNext()/deliverAll().
//
// Any thread may post (the transfer control's own thread does); the events
// of one thread run in the order it posted them. Only the user-interface
// thread delivers, discards or switches the delivery.

#include <cstddef>
#include <functional>

namespace snv {

class EventQueue {
public:
    using Event = std::function<void()>;

    // Queues an event raised by source (used to discard it if the source goes away).
    static void post(const void* source, Event event);
    // Drops every waiting event of a source (its destructor calls this).
    static void discard(const void* source);
    // Runs the oldest waiting event; false when none waits.
    static bool deliverNext();
    // Runs waiting events, oldest first, including those posted meanwhile,
    // until none waits; returns how many ran. Throws std::runtime_error after
    // `limit` events, which means handlers keep raising events without end.
    static int deliverAll(int limit = 100000);
    static std::size_t pending();
    // How many waiting events a source raised.
    static std::size_t pendingFrom(const void* source);
    // Runs, oldest first, the waiting events whose source `from` accepts,
    // including those posted meanwhile; other events keep their places.
    // Returns how many ran (the same limit as deliverAll).
    static int deliverFrom(const std::function<bool(const void*)>& from, int limit = 100000);

    // Manual delivery (true) for the virtual scheduler; false returns to the
    // Qt event loop, which then delivers whatever waits.
    static void setManualDelivery(bool on);
    static bool manualDelivery();
};

}  // namespace snv
