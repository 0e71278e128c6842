#pragma once
// A value that one background job writes and the window reads, behind one mutex. A write that fails midway
// leaves the slot broken, and a broken slot reads as empty until the next complete write.

#include <mutex>
#include <utility>

namespace vantorel::dashboard {

template <class T>
class GuardedSlot {
  public:
    // Replaces the whole content; the old content is released.
    void store(T value) {
        std::lock_guard lock(mutex_);
        broken_ = true;
        value_ = std::move(value);
        broken_ = false;
    }

    // Calls `read(const T&)` while the lock is held; false (without calling it) when the slot is broken.
    template <class Read>
    bool read(Read&& read) const {
        std::lock_guard lock(mutex_);
        if (broken_)
            return false;
        std::forward<Read>(read)(value_);
        return true;
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
    bool broken_ = false;
};

}  // namespace vantorel::dashboard
