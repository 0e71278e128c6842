#pragma once
// Bounds on the connections the relay node holds for peers it does not know yet. A connection is "unproven"
// from its arrival until its peer has shown a paired key or a valid pairing code; only unproven connections
// count and only they are ever closed here, so a paired phone is served whatever a stranger does.
// - At most `unproven` of them at once: the oldest is closed when one more arrives.
// - At most `per_address` of them from one remote address: the oldest of that address is closed first.
// - Each has `first_request` to send its first request (the handshake included), or it is closed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace relay {

struct RelayConnectionLimits {
    std::size_t unproven = 64;
    std::size_t per_address = 8;
    std::chrono::milliseconds first_request{5000};
};

class RelayConnectionBounds {
public:
    explicit RelayConnectionBounds(RelayConnectionLimits limits = {}) : limits_(limits) {}

    const RelayConnectionLimits& limits() const { return limits_; }

    // Counts a new unproven connection from `address`; `close` closes it (from any thread). Closes the
    // connections the bounds no longer leave room for (never the new one) and returns the new one's number.
    std::uint64_t arrive(const std::string& address, std::function<void()> close);
    // The connection no longer counts: its peer is proven, or it has ended. Repeating it does nothing.
    void leave(std::uint64_t number);

private:
    struct Entry {
        std::string address;
        std::function<void()> close;
    };

    // Removes the entry (lock held) and hands back its closer.
    std::function<void()> take(std::map<std::uint64_t, Entry>::iterator entry);

    RelayConnectionLimits limits_;
    std::mutex mutex_;
    std::uint64_t next_ = 0;
    std::map<std::uint64_t, Entry> unproven_;                   // by arrival
    std::map<std::string, std::set<std::uint64_t>> by_address_;  // the same, per remote address
};

}  // namespace relay
