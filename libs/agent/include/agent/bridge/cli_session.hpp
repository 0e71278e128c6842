#pragma once
// One command-line agent session bound to a pane. Claude runs as one long-lived child driven by JSON
// lines on its standard input; Codex runs one "codex exec" process per user turn. The agents' output
// arrives through the session's event channel, which the UI thread drains with drain_events. Every
// operation runs on the UI thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/bridge_event.hpp"
#include "base/result.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace agent {

// How much the agent may do by itself; one set of values shared by both agents.
enum class PermissionMode : std::uint8_t {
    Default = 0,
    AcceptEdits = 1,
    BypassPermissions = 2,
    Plan = 3,
    ReadOnly = 4,
    WorkspaceWrite = 5,
    DangerFullAccess = 6,
};

// The "--permission-mode" value for Claude ("default", "acceptEdits", "bypassPermissions", "plan").
std::string_view claude_permission_mode(PermissionMode mode);
// The "--sandbox" value for Codex ("workspace-write", "read-only", "danger-full-access").
std::string_view codex_sandbox(PermissionMode mode);
// The text the window shows for the mode, in its language.
std::string_view permission_mode_label(PermissionMode mode, vantorel_core::Language language);
// The mode after `current` in the agent's Shift+Tab cycle (Claude: plan, default, accept edits, bypass;
// Codex: read-only, workspace write, full access); a mode outside the cycle moves to its second entry.
PermissionMode next_permission_mode(vantorel_core::CliKind kind, PermissionMode current);

struct CliSessionState;

class CliSession {
  public:
    // Builds the session; a Claude session also starts its child, and fails when it cannot.
    static vantorel_core::Result<std::unique_ptr<CliSession>> start(vantorel_core::CliKind kind,
                                                                    std::filesystem::path cwd,
                                                                    std::optional<std::string> model,
                                                                    PermissionMode mode,
                                                                    std::optional<std::string> resume_id);
    // Stops the session first: a running child and its descendants are killed.
    ~CliSession();
    CliSession(const CliSession&) = delete;
    CliSession& operator=(const CliSession&) = delete;

    // One user turn: Claude gets a line on its input (its child restarted first when it died); Codex
    // starts the turn's process.
    void send_user_turn(std::string_view text, const std::vector<std::filesystem::path>& images);
    // Everything queued, oldest first, without blocking; each turn's end is passed on once.
    BridgeEvents drain_events();

    // Claude only: allows or denies a permission request, an allowed one with its input unchanged.
    void answer_permission(const BridgeEvent::PermissionRequest& request, bool allow);
    // Claude only: the answer to an AskUserQuestion call, as its tool result.
    void answer_question(std::string_view tool_use_id, std::string_view answer, bool is_error);

    void set_permission_mode(PermissionMode mode);
    // Claude only: stores the model (none clears it) and the resume id (when given), then replaces the
    // child; while a turn is open, only once that turn has ended (drain_events does it then,
    // before the end is handed on), so the turn is never lost. The channel stays, but the replaced
    // child's end never ends a later turn.
    void set_claude_model(std::optional<std::string> model, std::optional<std::string> resume_id);
    // Codex only: the model of later turns; "default" clears it.
    void set_codex_model(std::string model);
    // The chosen model, else the short name of the model the agent reported, else none.
    std::optional<std::string> model_label() const;

    // Ends the running turn at once. Codex: the kill. Claude: the interrupt request, and the kill when it
    // cannot be sent, or when the agent has not ended the turn itself a short grace time later (it does
    // not read its input, or goes on printing); drain_events carries out that kill. Only the stopped
    // turn's own end takes the deadline away, and a second stop keeps the first one's deadline.
    void interrupt();
    // How a stop came to its end: the agent ended the stopped turn itself (it reads its input), or its
    // process was killed (Codex at once; Claude when the interrupt could not be written, when the grace
    // time ran out, or when the child was replaced or stopped meanwhile).
    enum class StopEnd : std::uint8_t { TurnEnded, AgentKilled };
    // Claude: a stop waits for the stopped turn's own end or the kill.
    bool stopping() const;
    // The end of the latest stop, given once; none while the stop is still waiting or after no stop.
    std::optional<StopEnd> take_stop_end();
    // Kills the running child's process tree; a later Claude turn starts a new child.
    void stop();
    // Claude: something sent has not gone into the agent's input yet (it is not reading it).
    bool input_waiting() const;
    // The clock of the stop's grace time; tests give their own.
    void set_clock(std::function<std::chrono::steady_clock::time_point()> clock);
    // Claude: replaces the child and the event channel; the notice, when given, is the first event.
    vantorel_core::Status restart(std::optional<std::string> notice);

    vantorel_core::CliKind kind() const;
    PermissionMode permission_mode() const;
    bool turn_open() const;
    // A turn is open, or a stop still waits (`stopping`): a message sent now would not be read in time.
    bool busy() const;
    const std::optional<std::string>& model() const;
    const std::optional<std::string>& resume_id() const;
    // The application keeps the first id the agent reports.
    void set_resume_id(std::optional<std::string> id);
    const std::optional<std::string>& reported_model() const;
    void set_reported_model(std::optional<std::string> model);
    // The process id of the last child started; none before the first.
    std::optional<int> child_id() const;

  private:
    explicit CliSession(std::unique_ptr<CliSessionState> state);
    void replace_child_for_model(std::optional<std::string> resume_id);
    std::unique_ptr<CliSessionState> state_;
};

}  // namespace agent
