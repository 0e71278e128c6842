#pragma once
// A value that the UI thread shares with one background thread (or a few), behind one mutex. Every writer
// builds its new value first and then replaces the slot's value whole under the lock, so a failing writer
// can never leave a slot half-written and readers need no "broken slot" case. Each write is counted, and the
// count is read without the lock: the window's update step, which looks at its slots 20 times a second,
// takes a slot's lock only when a write came since it last looked.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

namespace vantorel::shell {

// The slot's mutex, counting how often it was taken, so a test can tell that a step left it alone.
class SlotMutex {
  public:
    void lock() {
        taken_.fetch_add(1, std::memory_order_relaxed);
        mutex_.lock();
    }
    bool try_lock() {
        taken_.fetch_add(1, std::memory_order_relaxed);
        return mutex_.try_lock();
    }
    void unlock() { mutex_.unlock(); }
    std::uint64_t times_taken() const { return taken_.load(std::memory_order_relaxed); }

  private:
    std::mutex mutex_;
    std::atomic<std::uint64_t> taken_{0};
};

template <class T>
struct SharedSlot {
    SlotMutex mutex;
    T value{};  // a writer that locks the mutex itself says so with `wrote()` after the unlock

    // A copy of the value, taken under the lock.
    T load() {
        std::lock_guard lock(mutex);
        return value;
    }
    void store(T next) {
        {
            std::lock_guard lock(mutex);
            value = std::move(next);
        }
        wrote();
    }
    // Changes the value in place under the lock (a list that grows by one), counted as a write.
    template <class F>
    void modify(F&& change) {
        {
            std::lock_guard lock(mutex);
            change(value);
        }
        wrote();
    }
    void wrote() { writes_.fetch_add(1, std::memory_order_release); }

    // Whether a write came since the reader's count `seen`, which it brings up to date; read without the
    // lock. A reader that then takes the value under the lock has every write counted up to `seen`.
    bool written_since(std::uint64_t& seen) const {
        const std::uint64_t now = writes_.load(std::memory_order_acquire);
        if (now == seen) return false;
        seen = now;
        return true;
    }

  private:
    std::atomic<std::uint64_t> writes_{0};
};

}  // namespace vantorel::shell
