#pragma once
// Bounds on the connections the relay node holds for peers it does not know yet. A connection is "unproven"
// from its arrival until its peer has shown a paired key or a valid pairing code; only unproven connections
// count and only they are ever closed here, so a paired phone is served whatever a stranger does.
// While its handshake runs, a connection's key is not known yet: it may be a paired phone's new connection,
// from the very address a stranger floods from. Such connections have bounds of their own, far above any
// flood's connections in flight; the `unproven` and `per_address` shares apply from the end of the handshake,
// once the peer's key shows it is not a paired phone. (The endpoint validates every peer's address first, so
// only a peer that answers from its address gets a handshake to count.)
// - At most `handshaking` connections in their handshake at once: the oldest is closed when one more arrives.
// - At most `handshaking_per_address` of those from one remote address: the oldest of that address is closed
//   first, so that a flood from a few addresses never pushes out the handshakes of any other.
// - At most `unproven` past their handshake at once: the oldest is closed when one more finishes it.
// - At most `per_address` of those from one remote address: the oldest of that address is closed first.
// - Each has `first_request` to send its first request (the handshake included), or it is closed.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace relay {

struct RelayConnectionLimits {
    std::size_t unproven = 64;
    std::size_t per_address = 8;
    std::chrono::milliseconds first_request{5000};
    std::size_t handshaking = 512;
    // An eighth of the handshakes: a flood needs more than eight addresses of its own to reach the total.
    std::size_t handshaking_per_address = 64;
};

class RelayConnectionBounds {
public:
    explicit RelayConnectionBounds(RelayConnectionLimits limits = {}) : limits_(limits) {}

    const RelayConnectionLimits& limits() const { return limits_; }

    // Counts a new connection from `address`, in its handshake; `close` closes it (from any thread). Closes
    // the handshakes the bounds no longer leave room for (never the new one) and returns the new one's number.
    std::uint64_t arrive(const std::string& address, std::function<void()> close);
    // The connection's handshake ended with a key that is not a paired phone's: it counts against the shares
    // of unproven connections from now on. Closes the ones they no longer leave room for (never this one).
    // Does nothing for a connection that no longer counts.
    void handshake_done(std::uint64_t number);
    // The connection no longer counts: its peer is proven, or it has ended. Repeating it does nothing.
    void leave(std::uint64_t number);

private:
    struct Entry {
        std::string address;
        std::function<void()> close;
    };
    using Closers = std::vector<std::function<void()>>;

    // The connections of one stage (in their handshake, or past it), by arrival and per remote address.
    class Stage {
    public:
        // Makes room for one more from `address` within `share` per address and `total` in all, handing back
        // the closers of the oldest ones taken out for it (of that address first), then counts it.
        void admit(std::uint64_t number, Entry entry, std::size_t share, std::size_t total, Closers& closing);
        // Takes the connection out; none when it is not counted here.
        std::optional<Entry> take(std::uint64_t number);

    private:
        std::map<std::uint64_t, Entry> by_arrival_;
        std::map<std::string, std::set<std::uint64_t>> by_address_;
    };

    // Runs the closers, after the lock is released: closing only dispatches onto the connection's strand.
    static void close_all(Closers& closing);

    RelayConnectionLimits limits_;
    std::mutex mutex_;
    std::uint64_t next_ = 0;
    Stage handshaking_;
    Stage unproven_;
};

}  // namespace relay
