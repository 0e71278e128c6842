#include "agent/bridge/cli_session.hpp"

#include <array>
#include <chrono>
#include <utility>

#include "agent/bridge/claude_stream.hpp"
#include "agent/bridge/cli_permission.hpp"
#include "agent/bridge/cli_text.hpp"
#include "bridge/cli_process.hpp"
#include "bridge/cli_session_state.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent {

namespace log = vantorel_core::log;
using vantorel_core::CliKind;

namespace {

struct ModeRow {
    std::string_view claude;
    std::string_view label_key;  // of the text tables
};

constexpr std::array<ModeRow, 7> kModes = {{
    {"default", "perm.mode.default"},
    {"acceptEdits", "perm.mode.accept_edits"},
    {"bypassPermissions", "perm.mode.bypass"},
    {"plan", "perm.mode.plan"},
    {"acceptEdits", "perm.mode.read_only"},
    {"acceptEdits", "perm.mode.workspace_write"},
    {"acceptEdits", "perm.mode.full_access"},
}};

constexpr std::array<PermissionMode, 4> kClaudeCycle = {PermissionMode::Plan, PermissionMode::Default,
                                                        PermissionMode::AcceptEdits,
                                                        PermissionMode::BypassPermissions};
constexpr std::array<PermissionMode, 3> kCodexCycle = {
    PermissionMode::ReadOnly, PermissionMode::WorkspaceWrite, PermissionMode::DangerFullAccess};

template <std::size_t N>
PermissionMode next_in(const std::array<PermissionMode, N>& cycle, PermissionMode current) {
    for (std::size_t i = 0; i < N; ++i) {
        if (cycle[i] == current)
            return cycle[(i + 1) % N];
    }
    return cycle[1];
}

// What the agent does inside a turn: its output, and the requests it waits on. A request that comes
// while no turn is open opens one, so the agent's end (or its exit) still ends the turn it belongs to.
// A notice does not: the notices of the agent's error output come at any time, also between turns, and
// a turn they opened would never end (the pane would hold every message back).
bool is_turn_activity(const BridgeEvent& event) {
    return event.is<BridgeEvent::TextDelta>() || event.is<BridgeEvent::ThinkingDelta>() ||
           event.is<BridgeEvent::ToolResult>() ||
           event.is<BridgeEvent::ToolUse>() || event.is<BridgeEvent::PermissionRequest>() ||
           event.is<BridgeEvent::Question>();
}

// Whether the child is still running; a failed query counts as running, so no live child is replaced.
bool child_alive(CliChildSlot& slot) {
    std::lock_guard guard(slot.lock);
    if (!slot.child)
        return false;
    auto status = slot.child->try_wait();
    return !status.ok() || !status->has_value();
}

void kill_recorded_child(CliChildSlot& slot) {
    std::lock_guard guard(slot.lock);
    if (slot.child)
        kill_process_tree(*slot.child);
}

// Queues the line for Claude's input; false when the input is gone. `failure_key` names the turn end's
// error should the line not get through.
bool write_line(CliSessionState& state, std::string_view line, std::string_view failure_key = {}) {
    if (!state.input)
        return false;
    std::optional<std::string> failure;
    if (!failure_key.empty())
        failure = composed_cli_text(failure_key);
    return state.input->write(std::string(line), std::move(failure));
}

// How long a stopped Claude turn may take to end by itself before its agent is killed: the interrupt
// is answered at once by an agent that reads its input.
constexpr std::chrono::seconds kStopGrace{3};

// A waiting stop comes to its end; nothing when no stop waits.
void settle_stop(CliSessionState& state, CliSession::StopEnd end) {
    if (!state.stop_deadline)
        return;
    state.stop_deadline.reset();
    state.stop_end = end;
}

}  // namespace

std::string_view claude_permission_mode(PermissionMode mode) {
    return kModes[static_cast<std::size_t>(mode)].claude;
}

std::string_view codex_sandbox(PermissionMode mode) {
    switch (mode) {
        case PermissionMode::Default:
        case PermissionMode::AcceptEdits:
        case PermissionMode::WorkspaceWrite:
            return "workspace-write";
        case PermissionMode::Plan:
        case PermissionMode::ReadOnly:
            return "read-only";
        default:
            return "danger-full-access";
    }
}

std::string_view permission_mode_label(PermissionMode mode, vantorel_core::Language language) {
    return vantorel_core::i18n_lookup(language, kModes[static_cast<std::size_t>(mode)].label_key);
}

PermissionMode next_permission_mode(CliKind kind, PermissionMode current) {
    return kind == CliKind::Claude ? next_in(kClaudeCycle, current) : next_in(kCodexCycle, current);
}

CliSession::CliSession(std::unique_ptr<CliSessionState> state) : state_(std::move(state)) {}

CliSession::~CliSession() {
    stop();
}

vantorel_core::Result<std::unique_ptr<CliSession>> CliSession::start(CliKind kind, std::filesystem::path cwd,
                                                                     std::optional<std::string> model,
                                                                     PermissionMode mode,
                                                                     std::optional<std::string> resume_id) {
    auto state = std::make_unique<CliSessionState>();
    state->kind = kind;
    state->cwd = std::move(cwd);
    state->model = std::move(model);
    state->permission_mode = mode;
    state->resume_id = std::move(resume_id);
    if (kind == CliKind::Claude) {
        vantorel_core::Status started = spawn_claude_process(*state);
        if (!started.ok())
            return started.error();
    }
    return std::unique_ptr<CliSession>(new CliSession(std::move(state)));
}

void CliSession::send_user_turn(std::string_view text, const std::vector<std::filesystem::path>& images) {
    CliSessionState& s = *state_;
    s.turn_open->store(true);
    if (s.kind == CliKind::Claude) {
        // Why the agent could not be started, should the line then find no input: the pane says so.
        std::optional<std::string> start_error;
        if (!child_alive(*s.child)) {
            std::string notice;
            if (!s.resume_id) {
                notice = "Claude 세션이 종료되어 새로 시작합니다.";
            } else if (s.conversation_missing->load()) {
                s.resume_id.reset();
                notice = "이전 대화를 찾을 수 없어 새 Claude 세션으로 시작합니다.";
            } else {
                notice = "Claude 세션이 끊겨 같은 대화로 재연결합니다.";
            }
            s.conversation_missing->store(false);
            vantorel_core::Status restarted = restart(std::move(notice));
            if (!restarted.ok()) {
                log::error(kBridgeLogTarget, "[Claude] 세션 재시작 실패: {}", restarted.error().message);
                start_error = restarted.error().message;
            }
        }
        const std::string line = build_claude_user_line(text, images);
        bool written = write_line(s, line, "cli.error.stdin_message");
        if (!written) {
            vantorel_core::Status restarted =
                restart(std::string("Claude stdin 이 끊겨 세션을 재시작합니다."));
            if (!restarted.ok()) {
                log::error(kBridgeLogTarget, "[Claude] 강제 재시작 실패: {}", restarted.error().message);
                start_error = restarted.error().message;
            }
            written = write_line(s, line, "cli.error.stdin_message");
            if (!written) {
                s.events_tx().send(BridgeEvent::TurnEnd{
                    start_error && !start_error->empty() ? composed_cli_text("cli.error.claude_start", *start_error)
                                                         : composed_cli_text("cli.error.stdin_message")});
            }
        }
        if (written)
            ++s.turns_sent;
    } else {
        s.pending_images.clear();
        for (const auto& image : images)
            s.pending_images.push_back(image.string());
        kill_recorded_child(*s.child);
        s.replace_channel();
        spawn_codex_turn(s, text);
    }
    s.turn_generation = s.generation;
}

BridgeEvents CliSession::drain_events() {
    CliSessionState& s = *state_;
    BridgeEvents passed;
    auto pass = [&](ChannelEvent& queued) {
        // What a stopped agent prints until its own end of the turn, or its kill, is shown but opens no
        // turn: the stop has ended the pane's turn already.
        if (is_turn_activity(queued.event) && !s.stop_deadline) {
            if (!s.turn_open->exchange(true))
                s.turn_generation = queued.generation;
        } else if (queued.event.is<BridgeEvent::TurnEnd>()) {
            // A child replaced while the session kept its channel may still deliver its end; it ends the
            // turn it was running, never one started after it was replaced.
            if (queued.generation < s.turn_generation)
                return;
            if (!s.turn_open->exchange(false))
                return;
        }
        passed.push_back(std::move(queued.event));
    };
    for (ChannelEvent& queued : s.events_rx.take_all()) {
        if (queued.generation == s.generation && queued.event.is<BridgeEvent::TurnEnd>()) {
            if (s.turns_ended < s.turns_sent)
                ++s.turns_ended;
            // The stopped turn's own end: the agent took the interrupt (or finished first), and lives on.
            // A turn sent after the stop ends later, so its end never takes the deadline away.
            if (s.turns_ended >= s.stop_turns)
                settle_stop(s, StopEnd::TurnEnded);
        }
        pass(queued);
    }
    if (std::exchange(s.stop_end_due, false)) {
        ChannelEvent stopped{s.generation, BridgeEvent::TurnEnd{}};
        pass(stopped);
    }
    if (s.stop_deadline && s.clock() >= *s.stop_deadline) {
        log::warn(kBridgeLogTarget, "[Claude] 중단 요청 후 응답이 없어 프로세스를 종료합니다");
        kill_recorded_child(*s.child);
        settle_stop(s, StopEnd::AgentKilled);
    }
    // A stop still waiting for the agent keeps its grace time whatever model was chosen meanwhile: the
    // child is replaced once the agent took the stop (or was killed for not taking it), so the stop ends
    // the way it really did.
    if (s.model_change && !s.turn_open->load() && !s.stop_deadline)
        replace_child_for_model(std::exchange(s.model_change, std::nullopt)->resume_id);
    return passed;
}

void CliSession::answer_permission(const BridgeEvent::PermissionRequest& request, bool allow) {
    CliSessionState& s = *state_;
    if (s.kind != CliKind::Claude)
        return;
    const std::string line =
        allow ? claude_allow_response(request) : claude_deny_response(request.request_id);
    if (!write_line(s, line, "cli.error.stdin_permission")) {
        s.events_tx().send(BridgeEvent::TurnEnd{composed_cli_text("cli.error.stdin_permission")});
    }
}

void CliSession::answer_question(std::string_view tool_use_id, std::string_view answer, bool is_error) {
    CliSessionState& s = *state_;
    if (s.kind != CliKind::Claude)
        return;
    const std::string line = build_question_answer_line(
        tool_use_id, answer, is_error ? ToolResultKind::Error : ToolResultKind::Success);
    if (!write_line(s, line, "cli.error.stdin_answer")) {
        s.events_tx().send(BridgeEvent::TurnEnd{composed_cli_text("cli.error.stdin_answer")});
    }
}

void CliSession::set_permission_mode(PermissionMode mode) {
    CliSessionState& s = *state_;
    s.permission_mode = mode;
    if (s.kind != CliKind::Claude)
        return;
    if (!write_line(s, claude_control_request(claude_permission_mode(mode)))) {
        log::warn(kBridgeLogTarget, "[Claude] 권한 모드 전송 실패(stdin 끊김)");
    }
}

void CliSession::set_claude_model(std::optional<std::string> model, std::optional<std::string> resume_id) {
    CliSessionState& s = *state_;
    if (s.kind != CliKind::Claude)
        return;
    s.model = std::move(model);
    if (turn_open()) {
        s.model_change = CliSessionState::ModelChange{s.model, std::move(resume_id)};
        return;
    }
    replace_child_for_model(std::move(resume_id));
}

void CliSession::replace_child_for_model(std::optional<std::string> resume_id) {
    CliSessionState& s = *state_;
    if (resume_id)
        s.resume_id = std::move(resume_id);
    // A stop still waiting belongs to the child killed here, never to its successor.
    settle_stop(s, StopEnd::AgentKilled);
    kill_recorded_child(*s.child);
    // A failed start shows at the next turn, which finds no live child and restarts it.
    (void)spawn_claude_process(s);
}

void CliSession::set_codex_model(std::string model) {
    CliSessionState& s = *state_;
    if (s.kind != CliKind::Codex)
        return;
    if (model == "default") {
        s.model.reset();
    } else {
        s.model = std::move(model);
    }
}

std::optional<std::string> CliSession::model_label() const {
    if (state_->model)
        return state_->model;
    if (state_->reported_model)
        return claude_model_alias(*state_->reported_model);
    return std::nullopt;
}

void CliSession::interrupt() {
    CliSessionState& s = *state_;
    s.stop_end_due = true;
    if (s.kind == CliKind::Codex || !write_line(s, claude_interrupt_request())) {
        kill_recorded_child(*s.child);
        s.stop_deadline.reset();
        s.stop_end = StopEnd::AgentKilled;
        return;
    }
    // A second stop waits for the same turns, by the first one's deadline.
    if (s.stop_deadline)
        return;
    // Output after the agent's result reopens the turn without a turn written for it: the agent's next
    // end of a turn is that turn's own end, and the deadline holds until it comes.
    const bool reopened = s.turn_open->load() && s.turns_ended >= s.turns_sent;
    if (s.turns_ended >= s.turns_sent && !reopened) {
        // No turn of the agent is open: it has nothing to end, and nothing waits.
        s.stop_end = StopEnd::TurnEnded;
        return;
    }
    s.stop_turns = s.turns_sent;
    s.stop_deadline = s.clock() + kStopGrace;
}

bool CliSession::stopping() const {
    return state_->stop_deadline.has_value();
}

std::optional<CliSession::StopEnd> CliSession::take_stop_end() {
    return std::exchange(state_->stop_end, std::nullopt);
}

void CliSession::stop() {
    settle_stop(*state_, StopEnd::AgentKilled);
    kill_recorded_child(*state_->child);
}

bool CliSession::input_waiting() const {
    return state_->input && state_->input->pending();
}

void CliSession::set_clock(std::function<std::chrono::steady_clock::time_point()> clock) {
    state_->clock = std::move(clock);
}

vantorel_core::Status CliSession::restart(std::optional<std::string> notice) {
    CliSessionState& s = *state_;
    {
        std::lock_guard guard(s.child->lock);
        if (s.child->child)
            kill_process_tree(*s.child->child);
        s.child->child.reset();
    }
    s.input.reset();
    settle_stop(s, StopEnd::AgentKilled);
    // The new child starts with the model chosen meanwhile: no later replacement is due for it.
    if (s.model_change) {
        if (s.model_change->resume_id)
            s.resume_id = std::move(s.model_change->resume_id);
        s.model_change.reset();
    }
    s.replace_channel();
    vantorel_core::Status started = spawn_claude_process(s);
    if (!started.ok())
        return started;
    if (notice)
        s.events_tx().send(BridgeEvent::Status{std::move(*notice)});
    return {};
}

CliKind CliSession::kind() const {
    return state_->kind;
}
PermissionMode CliSession::permission_mode() const {
    return state_->permission_mode;
}
bool CliSession::turn_open() const {
    return state_->turn_open->load();
}
bool CliSession::busy() const {
    return turn_open() || stopping();
}
const std::optional<std::string>& CliSession::model() const {
    return state_->model;
}
const std::optional<std::string>& CliSession::resume_id() const {
    return state_->resume_id;
}
void CliSession::set_resume_id(std::optional<std::string> id) {
    state_->resume_id = std::move(id);
}
const std::optional<std::string>& CliSession::reported_model() const {
    return state_->reported_model;
}
void CliSession::set_reported_model(std::optional<std::string> model) {
    state_->reported_model = std::move(model);
}

std::optional<int> CliSession::child_id() const {
    std::lock_guard guard(state_->child->lock);
    if (!state_->child->child)
        return std::nullopt;
    return state_->child->child->id();
}

}  // namespace agent
