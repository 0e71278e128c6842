#pragma once
// The child processes of the command-line agents: their command lines and starts, the two reader
// threads of each child, the process-tree kill, and the writes to Claude's input.

#include <atomic>
#include <filesystem>
#include <memory>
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

// The reader bodies. Lines that are not valid UTF-8 are read with replacement characters.
void read_cli_stdout(std::unique_ptr<platform::process::ByteReader> source, const BridgeSender& sender,
                     vantorel_core::CliKind kind);
void read_cli_stderr(std::unique_ptr<platform::process::ByteReader> source, vantorel_core::CliKind kind,
                     const std::shared_ptr<std::atomic<bool>>& conversation_missing,
                     const BridgeSender& sender);
// Each runs its reader on a detached thread of its own.
void spawn_cli_stdout_reader(platform::process::ReadPipe pipe, BridgeSender sender,
                             vantorel_core::CliKind kind);
void spawn_cli_stderr_reader(platform::process::ReadPipe pipe, vantorel_core::CliKind kind,
                             std::shared_ptr<std::atomic<bool>> conversation_missing, BridgeSender sender);

// The reader threads that have not ended yet, across all sessions.
std::size_t running_cli_readers();

// Ends the child and everything it started; never fails. The record stays valid for its owner.
void kill_process_tree(platform::process::Child& child);

// Writes every byte of the line; false when there is no pipe or the write fails.
bool write_cli_stdin_line(platform::process::ByteWriter* pipe, std::string_view bytes);

}  // namespace agent
