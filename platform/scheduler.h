#pragma once
// The virtual scheduler: runs the program on virtual time, deterministically.
// While it exists the given virtual clock is the clock in use, timers use the
// virtual driver, events are delivered only by the scheduler, and the busy
// wait moves virtual time (busy_wait.h). Its destructor restores all four.
//
// Time moves from one due moment to the next; nothing happens between them.
// At each moment the scheduler settles, repeating these steps until nothing
// more is due at that moment:
//   1. the simulated players' own changes due by now (opening done, ready,
//      end of range), earliest first, ties in the players' creation order;
//      their events join the queue;
//   2. the queued events, oldest first, including events raised by the
//      handlers meanwhile, until the queue is empty;
//   3. one timer due by now: the earliest due, ties in creation order; it
//      fires (its next countdown starts at this moment) and the round begins
//      again at step 1, so the events it caused run before the next timer.
// Then the clock moves to the earliest of: the end of the run, the next
// timer due, the next change of a simulated player.
//
// That order (events before timers) is one the Qt event loop may take; it may
// as well run a timer due at the same moment first. In the timers-first order
// step 2 comes last instead: every timer due at the moment fires (one per
// round, each round starting again at step 1) before the queued events are
// delivered, so a timer handler reads a player that has reached its end while
// the player's event still waits.
//
// A timer whose due time passed during a busy wait fires once when the
// scheduler next settles, late, as a Qt timer does after a held thread.
//
// The scheduler also installs the watch of program stops (program_stops.h)
// for the stops it makes (stopProgram).

#include <functional>

#include "platform/program_stops.h"

namespace snv {

class VirtualClock;

class VirtualScheduler {
public:
    // What runs first at one moment when both are due: the queued events
    // (the default) or the timers.
    enum class Order { EventsFirst, TimersFirst };

    explicit VirtualScheduler(VirtualClock& clock);
    ~VirtualScheduler();
    VirtualScheduler(const VirtualScheduler&) = delete;
    VirtualScheduler& operator=(const VirtualScheduler&) = delete;

    // Settles the present moment without moving time.
    void settle();
    // Runs until the clock has moved by ms (settling at the end moment too).
    void runFor(long long ms);
    // Runs until the monotonic clock reads ms.
    void runUntil(long long ms);
    // Runs until done() holds (tested after each settled moment) or maxMs have
    // passed; returns whether done() held.
    bool runUntil(const std::function<bool()>& done, long long maxMs);

    long long nowMs() const;

    // The whole program stops for ms now (SIGSTOP and SIGCONT, a swap storm):
    // nothing runs, the simulated players stand still (media_sim.h), and the
    // watch of program stops learns of it. Timers due meanwhile fire once,
    // late, when the scheduler next settles.
    void stopProgram(long long ms);

    void setOrder(Order order) { order_ = order; }
    Order order() const { return order_; }

private:
    void moveTo(long long ms);
    // Moves to the next timer due or player change, or to limit when nothing
    // comes sooner, and settles there.
    void stepToward(long long limit);
    void busyWait(long long ms);

    VirtualClock& clock_;
    VirtualProgramStops stops_;
    bool running_ = false;
    Order order_ = Order::EventsFirst;
};

}  // namespace snv
