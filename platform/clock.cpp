/*
 * Hands out the clock in use through a global pointer, with the system clock as the fallback.
 */
#include "platform/clock.h"

#include <QDateTime>
#include <chrono>

namespace snv {

namespace {
SystemClock g_system;
Clock* g_clock = &g_system;

// 30 Dec 1899 is day 0; 1 Jan 1970 is day 25569.
constexpr double kUnixEpochDays = 25569.0;
}  // namespace

double SystemClock::now() const {
    const QDateTime local = QDateTime::currentDateTime();
    // The UTC offset is in seconds; adding it before the division makes the day number local, so
    // 3600 s moves it by 1/24 day.
    const qint64 msLocal = local.toMSecsSinceEpoch() + static_cast<qint64>(local.offsetFromUtc()) * 1000;
    return kUnixEpochDays + static_cast<double>(msLocal) / 86400000.0;
}

long long SystemClock::monotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

Clock& clock() { return *g_clock; }

void setClock(Clock* c) { g_clock = c ? c : &g_system; }

}  // namespace snv
