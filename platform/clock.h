#pragma once
// The one source of the current date and time. The program uses the system
// clock; tests install a virtual clock they move by hand, so nothing ever
// waits on the wall clock.

namespace snv {

class Clock {
public:
    virtual ~Clock() = default;
    // Now as a date-time value: days since 30 Dec 1899 00:00, local time.
    virtual double now() const = 0;
    // Milliseconds on a monotonic scale, for timers and intervals.
    virtual long long monotonicMs() const = 0;
};

class SystemClock : public Clock {
public:
    double now() const override;
    long long monotonicMs() const override;
};

class VirtualClock : public Clock {
public:
    explicit VirtualClock(double start = 45000.0) : now_(start) {}
    double now() const override { return now_; }
    long long monotonicMs() const override { return ms_; }
    void set(double days) { now_ = days; }
    // Moves both scales forward by the given milliseconds.
    void advanceMs(long long ms) {
        ms_ += ms;
        now_ += static_cast<double>(ms) / 86400000.0;
    }

private:
    double now_;
    long long ms_ = 0;
};

// The clock in use (the system clock unless a test installed another).
Clock& clock();
// Installs a clock; nullptr restores the system clock. The caller keeps ownership.
void setClock(Clock* c);

}  // namespace snv
