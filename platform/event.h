#pragma once
// Running event handlers that the operator started (a click, a choice, the
// close box, a menu item). A failure that escapes such a handler is reported
// as a warning and ends only that handler: it must not unwind through the
// toolkit's event loop or end the program. Handlers that code calls directly
// (setting a value, pressing a button from code) are not run through here, so
// their failures reach the calling code.

#include <functional>

namespace snv {

void runEvent(const std::function<void()>& handler);

// Whether the code running serves the operator: a handler run through
// runEvent, and neither a tick (Timer) nor anything run while a box is open.
// What the operator must be told may then go into a box; anything else is
// logged.
bool operatorEvent();

// A scope in which nothing serves the operator (a tick, the loop of an open
// box): operatorEvent() is false within it, also inside handlers it runs.
class NotForOperator {
public:
    NotForOperator();
    ~NotForOperator();
    NotForOperator(const NotForOperator&) = delete;
    NotForOperator& operator=(const NotForOperator&) = delete;

private:
    bool was_;
};

// Keeps a handler (a tick) from running inside itself while a box it opened
// is open: the flag is set for the scope and cleared when it ends.
//     if (busy_) return;
//     BusyFlag busy(busy_);
class BusyFlag {
public:
    explicit BusyFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyFlag() { flag_ = false; }
    BusyFlag(const BusyFlag&) = delete;
    BusyFlag& operator=(const BusyFlag&) = delete;

private:
    bool& flag_;
};

}  // namespace snv
