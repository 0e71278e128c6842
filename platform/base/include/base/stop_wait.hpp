#pragma once
// The one way the program waits on anything outside it (a pipe, a socket, a queue a reader thread fills,
// a lock another process holds): in slices, asking the caller's stop before every slice and ending at
// the caller's deadline. Every read and write to a peer and every lock wait goes through it, so a Stop
// ends each of them within one slice, whatever the peer does.

#include <algorithm>
#include <chrono>
#include <functional>

namespace vantorel_core {

using WaitClock = std::chrono::steady_clock;
// True gives the wait up. Empty: never.
using StopCheck = std::function<bool()>;

// The longest slice of a wait that has a stop, and so the longest a stop goes unseen.
inline constexpr std::chrono::milliseconds kStopLookInterval{100};

struct WaitBounds {
    WaitClock::time_point deadline = WaitClock::time_point::max();
    StopCheck stop;
    // The clock the deadline is read on; empty: the steady clock. Tests give one that moves as they say.
    std::function<WaitClock::time_point()> now = {};

    bool stopped() const { return stop && stop(); }
    WaitClock::time_point current_time() const { return now ? now() : WaitClock::now(); }
};

enum class WaitEnd { Ready, TimedOut, Stopped };

// Waits until `ready_within(slice)` says the wait is over: it waits at most `slice` for what the caller
// waits for and gives true once that came (or failed, which the caller records itself). The stop is
// asked before every slice, also when the last one ended early on a wake-up that was not what was
// waited for, so a peer that chatters without end never hides it. Past the deadline: TimedOut.
template <class ReadyWithin>
WaitEnd wait_in_slices(const WaitBounds& bounds, ReadyWithin&& ready_within) {
    // A wait without a stop still wakes now and then, so that an int of milliseconds never overflows.
    constexpr std::chrono::milliseconds longest_unstoppable{std::chrono::hours(1)};
    for (;;) {
        if (bounds.stopped())
            return WaitEnd::Stopped;
        const auto now = bounds.current_time();
        if (now >= bounds.deadline)
            return WaitEnd::TimedOut;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(bounds.deadline - now);
        const auto slice = std::min(left, bounds.stop ? kStopLookInterval : longest_unstoppable);
        if (ready_within(slice))
            return WaitEnd::Ready;
    }
}

// Takes a lock another thread may hold for long (a peer's call, a start-up) through the same wait: a stop or
// the deadline gives the wait up. `Lockable` is a timed mutex; on Ready the caller holds it and unlocks it.
template <class Lockable>
WaitEnd lock_in_slices(Lockable& lock, const WaitBounds& bounds) {
    return wait_in_slices(bounds, [&lock](std::chrono::milliseconds slice) { return lock.try_lock_for(slice); });
}

}  // namespace vantorel_core
