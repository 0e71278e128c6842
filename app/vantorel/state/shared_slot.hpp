#pragma once
// A value that the UI thread shares with one background thread (or a few), behind one mutex. Every writer
// builds its new value first and then replaces the slot's value whole under the lock, so a failing writer
// can never leave a slot half-written and readers need no "broken slot" case.

#include <memory>
#include <mutex>
#include <utility>

namespace vantorel::shell {

template <class T>
struct SharedSlot {
    std::mutex mutex;
    T value{};

    // A copy of the value, taken under the lock.
    T load() {
        std::lock_guard lock(mutex);
        return value;
    }
    void store(T next) {
        std::lock_guard lock(mutex);
        value = std::move(next);
    }
};

}  // namespace vantorel::shell
