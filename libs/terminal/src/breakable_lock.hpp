#pragma once
// A value behind a mutex that remembers a holder that failed: when an exception escapes while the lock
// is held, the value may be half-changed, so from then on the lock counts as broken and nobody works on
// the value again. The lock itself is always released normally.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>

namespace terminal::detail {

// Where change counts come from: one sequence for every lock, so no two locks ever report the same count.
inline std::atomic<std::uint64_t> next_change_count{1};

template <class T>
class BreakableLock {
  public:
    template <class... Args>
    explicit BreakableLock(Args&&... args) : value_(std::forward<Args>(args)...) {}

    // Runs `work(value)` under the lock and gives true, or gives false without running it when the
    // lock is broken. An exception from `work` breaks the lock and is passed on.
    template <class Work>
    bool with(Work&& work) {
        std::lock_guard lock(mutex_);
        if (broken_)
            return false;
        try {
            std::forward<Work>(work)(value_);
        } catch (...) {
            broken_ = true;
            changes_ = next_change_count.fetch_add(1);  // what the value showed is gone
            throw;
        }
        return true;
    }

    // As `with`, for work that changes the value: the count that changes() reports moves on.
    template <class Work>
    bool change(Work&& work) {
        return with([&](T& value) {
            changes_ = next_change_count.fetch_add(1);
            std::forward<Work>(work)(value);
        });
    }
    std::uint64_t changes() const {
        std::lock_guard lock(mutex_);
        return changes_;
    }

    bool broken() const {
        std::lock_guard lock(mutex_);
        return broken_;
    }

    // Runs `work(value)` under the lock whether broken or not; for tests that look at what is left.
    template <class Work>
    void inspect(Work&& work) {
        std::lock_guard lock(mutex_);
        std::forward<Work>(work)(value_);
    }

  private:
    mutable std::mutex mutex_;
    bool broken_ = false;
    std::uint64_t changes_ = next_change_count.fetch_add(1);
    T value_;
};

}  // namespace terminal::detail
