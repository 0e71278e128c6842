/*
 * Keeps two stages of connections, those still in the handshake and those past it but not yet
 * proven, and makes room by closing others when a stage is full. A connection enters through
 * arrive(), moves on with handshake_done() and drops out with leave(). One mutex guards both
 * stages; the close functions of displaced connections are gathered under it and run after it is
 * released.
 */
#include "relay/connection_bounds.hpp"

#include <utility>

namespace relay {

// Makes room before inserting: with a share of 4 and 4 entries from the address, one is displaced
// and the newcomer makes 4 again.
void RelayConnectionBounds::Stage::admit(std::uint64_t number, Entry entry, std::size_t share, std::size_t total,
                                         Closers& closing) {
    // Looked up afresh each round, because take() erases the address's set with its last number
    // and would leave the iterator dangling.
    for (auto same = by_address_.find(entry.address); same != by_address_.end() && same->second.size() >= share;
         same = by_address_.find(entry.address))
        closing.push_back(std::move(take(*same->second.begin())->close));
    while (!by_arrival_.empty() && by_arrival_.size() >= total)
        closing.push_back(std::move(take(by_arrival_.begin()->first)->close));
    by_address_[entry.address].insert(number);
    by_arrival_.emplace(number, std::move(entry));
}

std::optional<RelayConnectionBounds::Entry> RelayConnectionBounds::Stage::take(std::uint64_t number) {
    auto found = by_arrival_.find(number);
    if (found == by_arrival_.end()) return std::nullopt;
    // Needs no check for a missing address, since both indexes are filled and emptied together.
    auto same_address = by_address_.find(found->second.address);
    same_address->second.erase(number);
    if (same_address->second.empty()) by_address_.erase(same_address);
    Entry entry = std::move(found->second);
    by_arrival_.erase(found);
    return entry;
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
        handshaking_.admit(number, Entry{address, std::move(close)}, limits_.handshaking_per_address,
                           limits_.handshaking, closing);
    }
    close_all(closing);
    return number;
}

void RelayConnectionBounds::handshake_done(std::uint64_t number) {
    Closers closing;
    {
        std::lock_guard lock(mutex_);
        auto entry = handshaking_.take(number);
        // The connection was displaced or has left already, so there is nothing to move on.
        if (!entry) return;
        unproven_.admit(number, std::move(*entry), limits_.per_address, limits_.unproven, closing);
    }
    close_all(closing);
}

void RelayConnectionBounds::leave(std::uint64_t number) {
    std::lock_guard lock(mutex_);
    (void)handshaking_.take(number);
    (void)unproven_.take(number);
}

}  // namespace relay
