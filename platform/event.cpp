#include "platform/event.h"

#include <exception>

#include "platform/logging.h"

namespace snv {

void runEvent(const std::function<void()>& handler) {
    if (!handler) return;
    try {
        handler();
    } catch (const std::exception& e) {
        Warning(QStringLiteral("An event handler failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Warning(QStringLiteral("An event handler failed"));
    }
}

}  // namespace snv
