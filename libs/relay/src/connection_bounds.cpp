#include "relay/connection_bounds.hpp"

#include <utility>
#include <vector>

namespace relay {

std::function<void()> RelayConnectionBounds::take(std::map<std::uint64_t, Entry>::iterator entry) {
    auto same_address = by_address_.find(entry->second.address);
    same_address->second.erase(entry->first);
    if (same_address->second.empty()) by_address_.erase(same_address);
    std::function<void()> close = std::move(entry->second.close);
    unproven_.erase(entry);
    return close;
}

std::uint64_t RelayConnectionBounds::arrive(const std::string& address, std::function<void()> close) {
    std::vector<std::function<void()>> closing;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        number = next_++;
        for (auto same = by_address_.find(address);
             same != by_address_.end() && same->second.size() >= limits_.per_address;
             same = by_address_.find(address))
            closing.push_back(take(unproven_.find(*same->second.begin())));
        while (!unproven_.empty() && unproven_.size() >= limits_.unproven) closing.push_back(take(unproven_.begin()));
        unproven_.emplace(number, Entry{address, std::move(close)});
        by_address_[address].insert(number);
    }
    // Closing only dispatches onto the connection's own strand; it never runs while the lock is held.
    for (auto& close_one : closing)
        if (close_one) close_one();
    return number;
}

void RelayConnectionBounds::leave(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    if (auto entry = unproven_.find(number); entry != unproven_.end()) (void)take(entry);
}

}  // namespace relay
