#pragma once
// A window's cache of built render values under 64-bit keys, swept mark-and-sweep: an insert that finds the
// map at its threshold first removes every entry neither looked up nor inserted since the previous sweep.
// The key is already a hash of the source; the sources themselves are not kept. UI thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace vantorel::conversation {

template <class Value>
class RenderCache {
public:
    using Shared = std::shared_ptr<const Value>;

    explicit RenderCache(std::size_t sweep_threshold) : sweep_threshold_(sweep_threshold) {}

    // The value under `key`, marked used; null on a miss.
    Shared get(std::uint64_t key) {
        auto found = entries_.find(key);
        if (found == entries_.end()) return nullptr;
        found->second.used = true;
        return found->second.value;
    }

    // Stores `value` under `key`, marked used, replacing an entry with the same key. At the threshold the
    // entries unused since the previous sweep go first, and the survivors' marks are cleared.
    void insert(std::uint64_t key, Shared value) {
        if (!entries_.empty() && entries_.size() >= sweep_threshold_) sweep();
        Entry& entry = entries_[key];
        entry.value = std::move(value);
        entry.used = true;
    }

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    std::size_t sweep_threshold() const { return sweep_threshold_; }

private:
    struct Entry {
        Shared value;
        bool used = false;
    };
    // The keys are hashes already; spreading them again would buy nothing.
    struct KeyHash {
        std::size_t operator()(std::uint64_t key) const { return static_cast<std::size_t>(key); }
    };

    void sweep() {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.used) {
                it->second.used = false;
                ++it;
            } else {
                it = entries_.erase(it);
            }
        }
    }

    std::unordered_map<std::uint64_t, Entry, KeyHash> entries_;
    std::size_t sweep_threshold_;
};

}  // namespace vantorel::conversation
