#pragma once
// Reading the command-line agents' own transcripts (JSON lines under $HOME/.claude/projects and
// $HOME/.codex/sessions) back as conversations, their titles and the sessions they hold. Nothing here fails:
// what cannot be read yields nothing.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace vantorel_core {

// A session found in the agents' stores.
struct CliSessionEntry {
    std::string id;  // "claude:<file stem>" or "codex:<header id>"
    std::filesystem::path path;
    std::string title;  // empty when the scan was asked for no titles
    std::string cwd;
    double modified = 0;  // milliseconds since the epoch; 0 when unknown
    CliKind kind = CliKind::Claude;
};

// True for text the agents inject into the user's role ("<environment_context>", "<system", …).
bool is_injected_cli_message(std::string_view text);
// The text parts ("text", "output_text", "input_text") of a Codex content array, joined.
std::string codex_content_text(const Json& content);
// The text of a Claude transcript line's message content.
std::optional<std::string> claude_message_text(const Json& line);
// (id, cwd) of the Codex header on the first line.
std::optional<std::pair<std::string, std::string>> read_codex_session_meta(std::string_view text);
// The first real user message of a session as its title (its first 60 characters).
std::optional<std::string> codex_first_user_message(std::string_view text);
std::optional<std::string> claude_first_user_message(std::string_view text);
// Whole transcripts as messages.
std::vector<ChatMessage> read_claude_transcript(std::string_view text);
std::vector<ChatMessage> read_codex_transcript(std::string_view text);
// The transcript read by the reader of the agent that wrote it.
std::vector<ChatMessage> read_cli_transcript(CliKind kind, std::string_view text);

// The largest transcript file read whole. A long session's transcript is tens of MiB; the bound keeps a
// file that is no transcript from filling memory.
inline constexpr std::size_t cli_transcript_limit = std::size_t{128} << 20;
// The transcript file at `path`, read as the program reads its own files (a regular file only, opened
// without waiting, at most cli_transcript_limit bytes, valid UTF-8 throughout); nothing when it cannot be.
std::vector<ChatMessage> read_cli_transcript_file(CliKind kind, const std::filesystem::path& path);
// Why a transcript file a session row names could not be shown.
enum class CliTranscriptFailure : std::uint8_t {
    Missing,      // no file at the path any more
    Unreadable,   // not a regular file, larger than the bound, not UTF-8, or refused by the system
    InvalidLine,  // a line that is no JSON value: the file was cut short or written over
};
struct CliTranscriptFile {
    std::vector<ChatMessage> messages;
    std::optional<CliTranscriptFailure> failure;
    std::string detail;  // the system's reason, or the number of the first invalid line
};
// The transcript file at `path` read whole, as `read_cli_transcript_file` reads it, saying why when it cannot
// be shown: a transcript with a line that is no JSON value would show a part of the session as the whole.
CliTranscriptFile read_cli_transcript_checked(CliKind kind, const std::filesystem::path& path);
// The Claude store's folder name of a project root: every '/' becomes '-'.
std::string claude_project_dir_name(std::string_view root);

// The Codex models cache's offered model names, by priority then name; nullopt when it offers none.
std::optional<std::vector<std::string>> parse_codex_models_cache(std::string_view text);

// At most `limit` bytes from the start of a regular file (anything else is refused without waiting),
// decoded with U+FFFD for invalid sequences; empty on failure.
std::string read_file_head(const std::filesystem::path& path, std::size_t limit);
// Appends the rollout files below `folder`, depth first, at most 500 in all (folder links not followed).
void collect_codex_rollouts(const std::filesystem::path& folder, std::vector<std::filesystem::path>& paths);
// Every session of both stores, Claude first, unsorted.
std::vector<CliSessionEntry> scan_cli_sessions(bool with_titles);

}  // namespace vantorel_core
