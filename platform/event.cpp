/*
 * Runs handlers behind a catch-all and keeps a per-thread flag telling whether they serve the
 * operator; both scope types restore the value they found, so they nest.
 */
#include "platform/event.h"

#include <exception>

#include "platform/logging.h"

namespace snv {

namespace {
// Handlers run on the UI thread; a worker thread never serves the operator.
thread_local bool g_operator = false;

struct OperatorScope {
    explicit OperatorScope(bool on) : was(g_operator) { g_operator = on; }
    ~OperatorScope() { g_operator = was; }
    bool was;
};
}  // namespace

bool operatorEvent() { return g_operator; }

NotForOperator::NotForOperator() : was_(g_operator) { g_operator = false; }
NotForOperator::~NotForOperator() { g_operator = was_; }

void runEvent(const std::function<void()>& handler) {
    if (!handler) return;
    // Stands outside the try block, so the flag is still set while a failure is being logged.
    OperatorScope scope(true);
    try {
        handler();
    } catch (const std::exception& e) {
        Warning(QStringLiteral("An event handler failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        Warning(QStringLiteral("An event handler failed"));
    }
}

}  // namespace snv
