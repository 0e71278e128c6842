#pragma once
// A process-wide slot that is set at most once and never cleared; what it holds lives until the slot goes.
// Readers need no lock: they see the complete value or nothing.

#include <atomic>
#include <memory>

namespace vantorel {

template <class T>
class OnceSlot {
public:
    OnceSlot() = default;
    OnceSlot(const OnceSlot&) = delete;
    OnceSlot& operator=(const OnceSlot&) = delete;
    ~OnceSlot() { delete value_.load(); }

    T* get() const { return value_.load(std::memory_order_acquire); }
    // True when this call filled the slot; otherwise the new value is discarded and the old one stays.
    bool set(std::unique_ptr<T> value) {
        T* expected = nullptr;
        if (!value_.compare_exchange_strong(expected, value.get(), std::memory_order_acq_rel)) return false;
        value.release();
        return true;
    }

private:
    std::atomic<T*> value_{nullptr};
};

}  // namespace vantorel
