#pragma once
// A lock-guarded growable list that producers append to and a consumer empties in one step. A writer that
// fails while it holds the lock leaves the list broken: from then on appends are refused and takes hand out
// nothing, and whatever was queued stays where it is.

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace vantorel {

template <class T>
class GuardedList {
public:
    // False when the list is broken; the item is dropped.
    bool append(T item) {
        return write([&](std::vector<T>& items) { items.push_back(std::move(item)); });
    }

    // Everything queued, in append order, leaving the list empty; none when the list is broken.
    std::optional<std::vector<T>> take() {
        std::vector<T> taken;
        {
            std::lock_guard lock(mutex_);
            if (broken_) return std::nullopt;
            taken.swap(items_);
        }
        return taken;
    }

    // Runs `change` on the items under the lock. An exception escaping it breaks the list (and propagates):
    // the change may have stopped halfway. False, and nothing run, when the list is already broken.
    template <class Change>
    bool write(Change&& change) {
        std::lock_guard lock(mutex_);
        if (broken_) return false;
        try {
            change(items_);
        } catch (...) {
            broken_ = true;
            throw;
        }
        return true;
    }

    bool broken() const {
        std::lock_guard lock(mutex_);
        return broken_;
    }

    // How many items are queued, broken or not.
    std::size_t queued() const {
        std::lock_guard lock(mutex_);
        return items_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<T> items_;
    bool broken_ = false;
};

}  // namespace vantorel
