#pragma once
// Approval of state-changing tool calls. One gate per main window, shared by the turns of all its
// built-in panes and by the UI: a turn that needs the user's answer puts its summary into the gate and
// waits; the UI (or a paired phone) answers through the gate. Requests of several panes are served one
// after the other, and a stopped turn stops waiting within one wait slice.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace agent {

// What the approval said, and who said it.
enum class ApprovalDecision : std::uint8_t { Allowed, RefusedByMode, RefusedByUser, Stopped };

class ApprovalHook {
  public:
    virtual ~ApprovalHook() = default;
    // True when the tool may run. Asked only for "bash", "edit_file" and "write_file".
    virtual bool approve(std::string_view tool_name, std::string_view summary) = 0;
    // The same answer with who gave it; a hook that cannot tell counts every refusal as the user's.
    virtual ApprovalDecision decide(std::string_view tool_name, std::string_view summary) {
        return approve(tool_name, summary) ? ApprovalDecision::Allowed : ApprovalDecision::RefusedByUser;
    }
};

// The window's permission mode for the built-in agent.
enum class ApprovalMode : std::uint8_t { AcceptEdits = 0, Plan = 1, Bypass = 2 };

class ApprovalGate {
  public:
    // How often a waiting request looks at its turn's stop flag.
    static constexpr std::chrono::milliseconds wait_slice{100};

    explicit ApprovalGate(ApprovalMode mode = ApprovalMode::AcceptEdits) : mode_(mode) {}

    // The turn's side. Plan refuses and Bypass allows at once; AcceptEdits allows file edits at once and
    // asks the user for everything else, waiting first for an earlier request to be settled. A set
    // `cancel` flag ends either wait with a refusal.
    bool approve(std::string_view tool_name, std::string_view summary, const std::atomic<bool>& cancel);
    // The same, saying who refused: the mode, the user, or the stop.
    ApprovalDecision decide(std::string_view tool_name, std::string_view summary, const std::atomic<bool>& cancel);

    // The UI's side.
    std::optional<std::string> pending() const;
    // The waiting request together with the stop flag of the turn that asked, which tells the UI whose
    // request it is, and its id (a number no earlier request of this gate had); none when nothing waits.
    struct Request {
        std::string summary;
        const std::atomic<bool>* asker = nullptr;
        std::uint64_t id = 0;
    };
    std::optional<Request> pending_request() const;
    // How many requests wait behind the shown one for their turn.
    std::size_t queued() const;
    // Answers the waiting request; ignored when none waits.
    void answer(bool allow);
    // Answers the request with that id; ignored unless it is the one waiting, so an answer given to a
    // request that has been settled or replaced never reaches the next one.
    void answer(std::uint64_t request, bool allow);
    void set_mode(ApprovalMode mode);
    ApprovalMode mode() const;

  private:
    enum : std::uint8_t { Refused = 0, Allowed = 1, NoAnswer = 2 };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<std::string> pending_;
    const std::atomic<bool>* asker_ = nullptr;
    std::uint8_t answer_ = NoAnswer;
    std::uint64_t request_id_ = 0;  // the id of the waiting request, or of the last one
    std::size_t queued_ = 0;
    ApprovalMode mode_;
};

// The hook a turn is given: the window's gate together with the pane's stop flag.
class PaneApproval : public ApprovalHook {
  public:
    PaneApproval(std::shared_ptr<ApprovalGate> gate, std::shared_ptr<std::atomic<bool>> cancel)
        : gate_(std::move(gate)), cancel_(std::move(cancel)) {}
    bool approve(std::string_view tool_name, std::string_view summary) override {
        return gate_->approve(tool_name, summary, *cancel_);
    }
    ApprovalDecision decide(std::string_view tool_name, std::string_view summary) override {
        return gate_->decide(tool_name, summary, *cancel_);
    }
    const std::shared_ptr<ApprovalGate>& gate() const { return gate_; }
    const std::shared_ptr<std::atomic<bool>>& cancel() const { return cancel_; }

  private:
    std::shared_ptr<ApprovalGate> gate_;
    std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace agent
