#pragma once
// The child processes of the command-line agents: their command lines and starts, the two reader
// threads and the exit watch of each child, the process-tree kill, and the writer of Claude's input.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "bridge/bridge_channel.hpp"
#include "bridge/cli_session_state.hpp"
#include "platform/process/child.hpp"
#include "platform/process/pipe.hpp"

namespace agent {

inline constexpr std::string_view kBridgeLogTarget = "agent::bridge";

// "--print … --permission-mode <mode> [--resume id] [--model m] [--mcp-config json]".
std::vector<std::string> claude_arguments(PermissionMode mode, const std::optional<std::string>& resume_id,
                                          const std::optional<std::string>& model,
                                          const std::optional<std::string>& own_executable);

struct CodexTurnLine {
    PermissionMode mode = PermissionMode::WorkspaceWrite;
    std::vector<std::filesystem::path> extra_dirs;  // used only with "workspace-write"
    std::optional<std::string> model;
    std::vector<std::string> images;
    std::optional<std::string> resume_id;
    std::string prompt;
    std::optional<std::string> own_executable;
};
// "exec --json … --sandbox s [--add-dir d]… [--model m] [--image p]… [resume id] prompt [MCP overrides]".
std::vector<std::string> codex_arguments(const CodexTurnLine& line);

// Starts the Claude child with its readers and installs its input pipe and record; the session is
// unchanged when the start fails.
vantorel_core::Status spawn_claude_process(CliSessionState& session);
// Starts the Codex process of one turn with its readers; a failed start becomes a turn end.
void spawn_codex_turn(CliSessionState& session, std::string_view prompt);

// The longest line read from an agent, above the largest event the bridges accept; a longer one is
// dropped with a log line and reading goes on after its line feed, so an agent printing without line
// feeds costs no more memory than this.
inline constexpr std::size_t kCliLineLimit = std::size_t{64} << 20;

// Blocks until the agent's process has ended and gives how; none when that cannot be known.
using CliExitWait = std::function<std::optional<platform::process::ExitStatus>()>;

// What an agent wrote on its error output that the pane was not shown while it ran: its last lines, kept
// until its end, say why should it end with an error. The stderr reader adds them and marks the end of
// the output; the stdout reader takes them once that end came, before it ends the turn.
class CliErrorLines {
  public:
    static constexpr std::size_t kKeptLines = 20;
    static constexpr std::size_t kLineChars = 500;

    // Keeps the line (cut to kLineChars characters), the oldest one dropped beyond kKeptLines.
    void add(std::string_view line);
    // The error output has ended: nothing more is added.
    void finish();
    // The kept lines, one a line, once the error output has ended, or with what came when `limit` passed
    // first (should something the agent left hold the output open; its end normally ends the rest).
    std::string take(std::chrono::milliseconds limit);

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::deque<std::string> lines_;
    bool finished_ = false;
};
// How long the end of an agent's error output is waited for once its process has ended.
inline constexpr std::chrono::seconds kCliErrorOutputWait{10};

// The reader bodies. Lines that are not valid UTF-8 are read with replacement characters. At the end of
// its output the stdout reader ends the turn that was running by the agent's exit status: an agent that
// ended with a failure or a signal before its result shows "Session ended" with the status, whatever
// text came before. An agent that ended with a failure (not killed), or without any output, first has
// the error lines it was not shown passed on as a failed result, so the pane says why.
void read_cli_stdout(std::unique_ptr<platform::process::ByteReader> source, const BridgeSender& sender,
                     vantorel_core::CliKind kind, const CliExitWait& exit_status,
                     std::size_t line_limit = kCliLineLimit,
                     const std::shared_ptr<CliErrorLines>& error_lines = nullptr);
// Lines that are neither shown at once nor noise go into `error_lines`, whose end is marked with the
// output's.
void read_cli_stderr(std::unique_ptr<platform::process::ByteReader> source, vantorel_core::CliKind kind,
                     const std::shared_ptr<std::atomic<bool>>& conversation_missing,
                     const BridgeSender& sender, const std::shared_ptr<CliErrorLines>& error_lines = nullptr);
// The turn end's notice for an agent process that ended as `status` (none: unknown).
std::string session_ended_notice(const std::optional<platform::process::ExitStatus>& status);
// Each runs its reader on a detached thread of its own.
void spawn_cli_stdout_reader(platform::process::ReadPipe pipe, BridgeSender sender,
                             vantorel_core::CliKind kind, CliExitWait exit_status,
                             std::shared_ptr<CliErrorLines> error_lines);
void spawn_cli_stderr_reader(platform::process::ReadPipe pipe, vantorel_core::CliKind kind,
                             std::shared_ptr<std::atomic<bool>> conversation_missing, BridgeSender sender,
                             std::shared_ptr<CliErrorLines> error_lines);

// Watches the child on a detached thread of its own: once it ends, what it left behind is ended with it
// (so no helper keeps its output open and the turn waiting) and its status is published; the wait it
// gives blocks until then.
CliExitWait spawn_cli_exit_watch(std::shared_ptr<platform::process::Child> child, vantorel_core::CliKind kind);

// The reader, writer and watch threads that have not ended yet, across all sessions.
std::size_t running_cli_readers();

// Ends the child and everything it started; never fails. The record stays valid for its owner.
void kill_process_tree(platform::process::Child& child);

// Writes every byte of the line; false when there is no pipe or the write fails.
bool write_cli_stdin_line(platform::process::ByteWriter* pipe, std::string_view bytes);

// Claude's input, written in order by a detached thread of its own, so that an agent that stops reading
// never blocks the caller (the window). A failed write ends the writer: what is still queued is dropped
// and later lines are refused. Dropping the writer lets its thread end after the write under way, which
// the kill of the agent ends.
class CliInputWriter {
  public:
    CliInputWriter(std::unique_ptr<platform::process::ByteWriter> pipe, BridgeSender sender);
    ~CliInputWriter();
    CliInputWriter(const CliInputWriter&) = delete;
    CliInputWriter& operator=(const CliInputWriter&) = delete;

    // Queues the line; false once a write has failed. Should this line fail, `failure` (when given) ends
    // the turn as its error.
    bool write(std::string line, std::optional<std::string> failure = std::nullopt);
    // Some line has not gone into the pipe yet: the agent is not reading what it was sent.
    bool pending() const;

    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace agent
