#pragma once
// The window's side of the command-line agents' transcripts: its list of their sessions for the active
// project, and the refill of restored panes from the session each pane last used.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel_core {

// One row of the window's session list.
struct CliSessionListItem {
    std::string id;  // the bare session id
    std::string title;
    std::filesystem::path path;
    std::filesystem::file_time_type modified{};
    CliKind kind = CliKind::Claude;
};

// The rows and the project root they were built for.
struct CliSessionCache {
    std::vector<CliSessionListItem> rows;
    std::string root;
};

// The window state the two operations read and change.
struct CliSessionWindow {
    std::vector<std::optional<std::string>> pane_roots;
    std::size_t active_pane = 0;
    std::vector<std::vector<ChatMessage>> pane_messages;
    // "claude:<id>" or "codex:<id>" per pane.
    std::vector<std::optional<std::string>> pane_cli_session;
    std::set<std::string> archived_cli_sessions;
    std::set<std::string> pinned_cli_sessions;
    CliSessionCache cli_session_cache;
    // Moves a pane to a command-line agent (the window's pane agent switch).
    std::function<void(std::size_t pane, CliKind kind)> switch_pane_agent;
};

// The id after "claude:" / "codex:" of the pane's stored reference, for that kind only; nullopt otherwise.
std::optional<std::string> pane_resume_id(const std::vector<std::optional<std::string>>& pane_cli_session,
                                          std::size_t pane, CliKind kind);

// Rebuilds the cache for the active pane's project: pinned first, newest first, archived never, 30 rows.
// It reads the agents' files: a window calls it off its UI thread.
void list_cli_sessions(CliSessionWindow& window);

// The transcript that a pane's stored session names.
struct CliTranscriptWanted {
    std::size_t pane = 0;
    CliKind kind = CliKind::Claude;
    std::string id;    // the bare session id
    std::string root;  // the pane's project root
};
// The window's half of refresh_cli_session_files: switches each pane whose stored agent name is "claude" or
// "codex" to it and names the transcripts of their stored sessions. No file is read.
std::vector<CliTranscriptWanted> switch_cli_panes(CliSessionWindow& window, const std::vector<std::string>& pane_mode);
// The other half: the wanted transcript found under the home folder and read as messages (empty when there is
// none, or it cannot be read). It reads files and may run on any thread.
std::vector<ChatMessage> read_wanted_transcript(const CliTranscriptWanted& wanted);
// Both halves on the calling thread: switches the panes and fills each from its session's transcript.
void refresh_cli_session_files(CliSessionWindow& window, const std::vector<std::string>& pane_mode);

}  // namespace vantorel_core
