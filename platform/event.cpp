#include "platform/event.h"

#include <QtDebug>
#include <exception>

namespace snv {

void runEvent(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        qWarning("An event handler failed: %s", e.what());
    } catch (...) {
        qWarning("An event handler failed");
    }
}

}  // namespace snv
