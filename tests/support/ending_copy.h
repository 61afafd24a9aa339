#pragma once
// A copy of a program killed just before the next start, as its install
// folder sees it: its lock is still held when the start looks, and let go
// a moment later, once the system has ended it.

#include <chrono>
#include <thread>

#include <QString>

#include "platform/paths.h"

namespace snv::testing {

class EndingCopy {
public:
    explicit EndingCopy(const QString& program) : lock_(program) {
        held_ = lock_.tryLock();
        if (held_)
            end_ = std::thread([this] {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                lock_.unlock();
            });
    }
    ~EndingCopy() {
        if (end_.joinable()) end_.join();
    }
    EndingCopy(const EndingCopy&) = delete;
    EndingCopy& operator=(const EndingCopy&) = delete;
    // True when it held the lock to begin with.
    bool held() const { return held_; }

private:
    InstanceLock lock_;
    bool held_ = false;
    std::thread end_;
};

}  // namespace snv::testing
