#pragma once
// A value shared under a mutex between a window (on the UI thread) and one of its background threads.
// A writer that fails midway leaves the slot poisoned: from then on every write is dropped and every read
// comes back empty, so nobody acts on a half-written value.

#include <mutex>
#include <optional>
#include <utility>

namespace updater {

template <class T>
class SharedSlot {
  public:
    SharedSlot() = default;
    explicit SharedSlot(T initial) : value_(std::move(initial)) {}
    SharedSlot(const SharedSlot&) = delete;
    SharedSlot& operator=(const SharedSlot&) = delete;

    // Replaces the value; false (and the value kept) when the slot is poisoned.
    bool replace(T value) {
        std::lock_guard lock(mutex_);
        if (poisoned_) return false;
        value_ = std::move(value);
        return true;
    }

    // A copy of the value; none when the slot is poisoned.
    std::optional<T> copy() const {
        std::lock_guard lock(mutex_);
        if (poisoned_) return std::nullopt;
        return value_;
    }

    // Runs `change` on the value under the lock; false when the slot is poisoned and nothing ran. When
    // `change` throws, the slot is poisoned and the exception goes on to the caller.
    template <class Change>
    bool update(Change&& change) {
        std::lock_guard lock(mutex_);
        if (poisoned_) return false;
        try {
            std::forward<Change>(change)(value_);
        } catch (...) {
            poisoned_ = true;
            throw;
        }
        return true;
    }

    bool poisoned() const {
        std::lock_guard lock(mutex_);
        return poisoned_;
    }

  private:
    mutable std::mutex mutex_;
    T value_{};
    bool poisoned_ = false;
};

}  // namespace updater
