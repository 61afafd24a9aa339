#include "platform/memory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace snv {

namespace {
// Two areas keep allocation from the user-interface thread and the players'
// threads apart without giving every thread its own.
constexpr int kAllocationAreas = 2;
constexpr int kReturnIntervalMs = 5 * 60 * 1000;
}  // namespace

void LimitAllocationAreas() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, kAllocationAreas);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void StartReturningFreeMemory() {
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kReturnIntervalMs);
    QObject::connect(timer, &QTimer::timeout, [] { ReturnFreeMemory(); });
    timer->start();
}

}  // namespace snv
