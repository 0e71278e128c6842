/*
 * Decides whether a tool call may run, either at once from the mode or by blocking the calling
 * thread until another thread answers. One request at a time occupies pending_; later callers wait
 * for that slot on the same condition variable. The mutex guards the shared state, and the asking
 * thread itself frees the slot after reading its answer.
 */
#include "agent/tools/approval.hpp"

namespace agent {

// Refusals and a stop all become false here; decide tells them apart.
bool ApprovalGate::approve(std::string_view tool_name, std::string_view summary,
                           const std::atomic<bool>& cancel) {
    return decide(tool_name, summary, cancel) == ApprovalDecision::Allowed;
}

ApprovalDecision ApprovalGate::decide(std::string_view tool_name, std::string_view summary,
                                      const std::atomic<bool>& cancel) {
    std::unique_lock lock(mutex_);
    switch (mode_) {
        case ApprovalMode::Plan:
            return ApprovalDecision::RefusedByMode;
        case ApprovalMode::Bypass:
            return ApprovalDecision::Allowed;
        case ApprovalMode::AcceptEdits:
            if (tool_name == "edit_file" || tool_name == "write_file")
                return ApprovalDecision::Allowed;
            break;
    }
    auto stopped = [&] { return cancel.load(); };

    // Another pane's request goes first.
    if (pending_) {
        ++queued_;
        // Waiting in slices lets a cancel flag that is set without notifying changed_ still be
        // noticed.
        while (pending_ && !stopped())
            changed_.wait_for(lock, wait_slice);
        --queued_;
        if (pending_)
            return ApprovalDecision::Stopped;
    }
    if (stopped())
        return ApprovalDecision::Stopped;

    pending_ = std::string(summary);
    asker_ = &cancel;
    ++request_id_;
    answer_ = NoAnswer;
    changed_.notify_all();
    while (answer_ == NoAnswer && !stopped())
        changed_.wait_for(lock, wait_slice);

    // An answer that came together with a stop is still the user's answer.
    const ApprovalDecision decision = answer_ == Allowed   ? ApprovalDecision::Allowed
                                      : answer_ == Refused ? ApprovalDecision::RefusedByUser
                                                           : ApprovalDecision::Stopped;
    pending_.reset();
    asker_ = nullptr;
    answer_ = NoAnswer;
    // Wakes queued callers too; whichever finds the slot free first takes it, so arrival order is
    // not guaranteed.
    changed_.notify_all();
    return decision;
}

std::size_t ApprovalGate::queued() const {
    std::lock_guard lock(mutex_);
    return queued_;
}

std::optional<std::string> ApprovalGate::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::optional<ApprovalGate::Request> ApprovalGate::pending_request() const {
    std::lock_guard lock(mutex_);
    if (!pending_) return std::nullopt;
    return Request{*pending_, asker_, request_id_};
}

void ApprovalGate::answer(bool allow) {
    {
        std::lock_guard lock(mutex_);
        if (!pending_)
            return;
        answer_ = allow ? Allowed : Refused;
    }
    changed_.notify_all();
}

// The id ties an answer to its request: with request 5 pending, a late answer for 4 is ignored
// instead of deciding 5.
void ApprovalGate::answer(std::uint64_t request, bool allow) {
    {
        std::lock_guard lock(mutex_);
        if (!pending_ || request != request_id_)
            return;
        answer_ = allow ? Allowed : Refused;
    }
    changed_.notify_all();
}

void ApprovalGate::set_mode(ApprovalMode mode) {
    std::lock_guard lock(mutex_);
    mode_ = mode;
}

ApprovalMode ApprovalGate::mode() const {
    std::lock_guard lock(mutex_);
    return mode_;
}

}  // namespace agent
