#include "relay/connection_bounds.hpp"

#include <utility>

namespace relay {

std::function<void()> RelayConnectionBounds::take(std::map<std::uint64_t, Entry>::iterator entry) {
    auto same_address = by_address_.find(entry->second.address);
    same_address->second.erase(entry->first);
    if (same_address->second.empty()) by_address_.erase(same_address);
    std::function<void()> close = std::move(entry->second.close);
    unproven_.erase(entry);
    return close;
}

void RelayConnectionBounds::close_all(Closers& closing) {
    for (auto& close_one : closing)
        if (close_one) close_one();
}

std::uint64_t RelayConnectionBounds::arrive(const std::string& address, std::function<void()> close) {
    Closers closing;
    std::uint64_t number = 0;
    {
        std::lock_guard lock(mutex_);
        number = next_++;
        while (!handshaking_.empty() && handshaking_.size() >= limits_.handshaking) {
            closing.push_back(std::move(handshaking_.begin()->second.close));
            handshaking_.erase(handshaking_.begin());
        }
        handshaking_.emplace(number, Entry{address, std::move(close)});
    }
    close_all(closing);
    return number;
}

void RelayConnectionBounds::handshake_done(std::uint64_t number) {
    Closers closing;
    {
        std::lock_guard lock(mutex_);
        auto found = handshaking_.find(number);
        if (found == handshaking_.end()) return;
        Entry entry = std::move(found->second);
        handshaking_.erase(found);
        for (auto same = by_address_.find(entry.address);
             same != by_address_.end() && same->second.size() >= limits_.per_address;
             same = by_address_.find(entry.address))
            closing.push_back(take(unproven_.find(*same->second.begin())));
        while (!unproven_.empty() && unproven_.size() >= limits_.unproven) closing.push_back(take(unproven_.begin()));
        by_address_[entry.address].insert(number);
        unproven_.emplace(number, std::move(entry));
    }
    close_all(closing);
}

void RelayConnectionBounds::leave(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    handshaking_.erase(number);
    if (auto entry = unproven_.find(number); entry != unproven_.end()) (void)take(entry);
}

}  // namespace relay
