#pragma once
// The answer a window gives to one phone's send. The relay thread that queued the send waits on it; the
// window that took the send says whether it reached a conversation. A send no window took within the
// waiting limit is withdrawn from the inbox by the waiting side, so it can never be sent after the phone
// was told it was not.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <algorithm>

namespace vantorel {

// What the phone is told when the session it named is no stored session (any more): it was deleted, or the
// id never named one, so the phone's list is out of date.
inline constexpr std::string_view relay_send_session_changed = "session changed — list again";
// What the phone is told when the session it named is stored but no window shows it: a phone's text goes
// only into a conversation that a window shows, and listing again would name the same session.
inline constexpr std::string_view relay_send_not_open = "session not open on the computer — open it there first";
// What the phone is told when no window answered within the waiting limit (no window is open, or none
// takes its sends).
inline constexpr std::string_view relay_send_unanswered = "the computer did not answer — nothing sent";
// A send without any text besides white space.
inline constexpr std::string_view relay_send_empty = "empty message — nothing sent";

class SendReceipt {
public:
    // The window's answer: none when the text reached a conversation, else the error text for the phone.
    // Only the first answer counts.
    void settle(std::optional<std::string> error) {
        {
            std::lock_guard lock(mutex_);
            if (settled_) return;
            settled_ = true;
            error_ = std::move(error);
        }
        changed_.notify_all();
    }

    // Waits until the send is settled or `now()` passed `deadline`; true when settled. The wait looks at
    // `now` at least every `slice`, so a test's clock moved forward is seen without a real time-out.
    using Clock = std::chrono::steady_clock;
    bool wait_until(const std::function<Clock::time_point()>& now, Clock::time_point deadline,
                    std::chrono::milliseconds slice) {
        std::unique_lock lock(mutex_);
        while (!settled_) {
            const auto at = now();
            if (at >= deadline) return false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - at);
            changed_.wait_for(lock, std::min(slice, std::max(left, std::chrono::milliseconds(1))));
        }
        return true;
    }

    bool settled() const {
        std::lock_guard lock(mutex_);
        return settled_;
    }
    std::optional<std::string> error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool settled_ = false;
    std::optional<std::string> error_;
};

}  // namespace vantorel
