#pragma once
// A lock clock whose sleeps pass at once (with a moment of real time for the other threads): a way out's
// bound of seconds for the planner file is over in a blink, however long a live holder keeps the lock.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "vantorel_core/store/file_lock.hpp"

namespace vantorel::testing {

class FastLockClock final : public vantorel_core::LockClock {
  public:
    std::chrono::steady_clock::time_point monotonic_now() const override {
        return start_ + std::chrono::nanoseconds(slept_.load());
    }
    void sleep(std::chrono::milliseconds duration) const override {
        slept_ += std::chrono::nanoseconds(duration).count();
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }

  private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    mutable std::atomic<std::int64_t> slept_{0};
};

}  // namespace vantorel::testing
