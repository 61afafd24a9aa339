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
