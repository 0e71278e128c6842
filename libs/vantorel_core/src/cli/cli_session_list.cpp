/*
 * Builds the list of earlier Claude and Codex sessions for the active pane's root, and reloads the
 * transcripts of panes that run one of these CLIs. The list is gathered from session files under
 * HOME, filtered by root and by the archived ids, sorted, cut, and stored in the window's cache
 * together with its root. A pane refresh has two steps: the wanted transcripts are first chosen
 * from the window's state, then read using only that choice, HOME and the disk. A result with
 * messages replaces the pane's own.
 */
#include "vantorel_core/cli/cli_session_list.hpp"

#include <unistd.h>

#include <algorithm>

#include "base/env.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/cli/session_files.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel_core {

namespace {

// The Codex head is eight times the Claude one because a Codex file starts with a header line of
// tens of KiB, which comes before the first user message.
constexpr std::size_t claude_title_head = 32768;
constexpr std::size_t codex_title_head = 262144;
// Listing opens the files it looks at, while a refresh only compares file names until one matches,
// so the refresh can afford the higher bound.
constexpr std::size_t list_codex_files = 400;
constexpr std::size_t refresh_codex_files = 1000;
constexpr std::size_t list_rows = 30;

// The longest Codex header line read. A header holds the session's instructions, tens of KiB; the bound
// keeps a file without a line feed from being read whole for each of the files looked at.
constexpr std::size_t codex_header_line_limit = std::size_t{1} << 20;

// The bytes up to and including the first line feed, read through a small buffer; empty when the file
// cannot be opened, is no regular file, has a first line over codex_header_line_limit, or the line is not
// valid UTF-8.
std::string read_first_line(const std::filesystem::path& path) {
    OpenedFile opened = open_regular_file(path);
    if (!opened.ok()) return {};
    std::string line;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(opened.file.get(), buffer, sizeof buffer);
        if (n <= 0) break;
        std::string_view chunk(buffer, static_cast<std::size_t>(n));
        std::size_t lf = chunk.find('\n');
        // Bytes after the line feed are dropped before the size check, so the limit counts the
        // header line alone.
        if (lf != std::string_view::npos) chunk = chunk.substr(0, lf + 1);
        if (line.size() + chunk.size() > codex_header_line_limit) return {};
        line.append(chunk);
        if (lf != std::string_view::npos) break;
    }
    // Validity is checked on the whole line, since a multi-byte character may be split between two
    // reads.
    return is_valid_utf8(line) ? line : std::string();
}

}  // namespace

std::optional<std::string> pane_resume_id(const std::vector<std::optional<std::string>>& pane_cli_session,
                                          std::size_t pane, CliKind kind) {
    // A reference reads "codex:abc", an executable name and an id. It is split at the first colon,
    // so the id may hold further colons. "claude:abc" asked for Codex gives none, which keeps one
    // CLI from resuming the other's session.
    if (pane >= pane_cli_session.size() || !pane_cli_session[pane]) return std::nullopt;
    const std::string& reference = *pane_cli_session[pane];
    std::size_t colon = reference.find(':');
    if (colon == std::string::npos) return std::nullopt;
    if (std::string_view(reference).substr(0, colon) != cli_executable_name(kind)) return std::nullopt;
    std::string id = reference.substr(colon + 1);
    if (id.empty()) return std::nullopt;
    return id;
}

void list_cli_sessions(CliSessionWindow& window) {
    const std::optional<std::string>* root_slot =
        window.active_pane < window.pane_roots.size() ? &window.pane_roots[window.active_pane] : nullptr;
    // Without a root the cache is emptied, so that rows of an earlier root do not stay on show.
    if (root_slot == nullptr || !*root_slot || (*root_slot)->empty()) {
        window.cli_session_cache = {};
        return;
    }
    const std::string root = **root_slot;
    auto home = env_var("HOME");
    if (!home) return;
    const std::filesystem::path home_path(*home);

    std::vector<CliSessionListItem> rows;
    std::error_code error;
    std::filesystem::directory_iterator claude(home_path / ".claude" / "projects" / claude_project_dir_name(root), error);
    if (!error) {
        for (const auto& entry : claude) {
            const std::filesystem::path& path = entry.path();
            const std::string stem = path.stem().string();
            // The file's stem serves as the session id, the same bare id that the archived and
            // pinned sets hold.
            if (path.extension() != ".jsonl" || stem.empty() || !is_valid_utf8(stem)) continue;
            if (window.archived_cli_sessions.count(stem)) continue;
            auto title = claude_first_user_message(read_text_file(path, claude_title_head));
            if (!title) continue;
            std::error_code time_error;
            auto modified = entry.last_write_time(time_error);
            rows.push_back({stem, std::move(*title), path, time_error ? std::filesystem::file_time_type{} : modified,
                            CliKind::Claude});
        }
    }
    for (const auto& path : list_files_sorted(home_path / ".codex" / "sessions", list_codex_files)) {
        auto meta = read_codex_session_meta(read_first_line(path));
        // The header is checked first, so the larger title head is read only for sessions of this
        // root.
        if (!meta || meta->second != root || meta->first.empty()) continue;
        if (window.archived_cli_sessions.count(meta->first)) continue;
        std::error_code time_error;
        auto modified = std::filesystem::last_write_time(path, time_error);
        // An unreadable time becomes the system clock's epoch, 1970, which puts the row behind
        // sessions with a later time.
        if (time_error) modified = std::chrono::file_clock::from_sys(std::chrono::system_clock::time_point{});
        auto title = codex_first_user_message(read_text_file(path, codex_title_head));
        if (!title) continue;
        rows.push_back({meta->first, std::move(*title), path, modified, CliKind::Codex});
    }
    // Pinned rows come first, then the newest. Equal rows keep the order they were gathered in,
    // Claude before Codex.
    std::stable_sort(rows.begin(), rows.end(), [&](const CliSessionListItem& a, const CliSessionListItem& b) {
        const bool a_pinned = window.pinned_cli_sessions.count(a.id) > 0;
        const bool b_pinned = window.pinned_cli_sessions.count(b.id) > 0;
        if (a_pinned != b_pinned) return a_pinned;
        return a.modified > b.modified;
    });
    // The cut comes after the sort, so an old pinned session stays in the list ahead of newer
    // unpinned ones.
    if (rows.size() > list_rows) rows.resize(list_rows);
    window.cli_session_cache = {std::move(rows), root};
}

std::vector<CliTranscriptWanted> switch_cli_panes(CliSessionWindow& window, const std::vector<std::string>& pane_mode) {
    std::vector<CliTranscriptWanted> wanted;
    const std::size_t panes = std::min(pane_mode.size(), window.pane_roots.size());
    for (std::size_t pane = 0; pane < panes; ++pane) {
        auto kind = cli_kind_from_name(pane_mode[pane]);
        if (!kind) continue;
        if (!window.pane_roots[pane]) continue;
        // This runs before the resume id is looked up, so a pane without a session to reload
        // switches its agent too.
        if (window.switch_pane_agent) window.switch_pane_agent(pane, *kind);
        auto id = pane_resume_id(window.pane_cli_session, pane, *kind);
        if (!id) continue;
        wanted.push_back({pane, *kind, std::move(*id), *window.pane_roots[pane]});
    }
    return wanted;
}

std::vector<ChatMessage> read_wanted_transcript(const CliTranscriptWanted& wanted) {
    auto home = env_var("HOME");
    if (!home) return {};
    const std::filesystem::path home_path(*home);
    std::optional<std::filesystem::path> file;
    if (wanted.kind == CliKind::Codex) {
        for (const auto& path : list_files_sorted(home_path / ".codex" / "sessions", refresh_codex_files)) {
            // A Codex file is found by the id within its name, and the first match wins; a Claude
            // path can be built directly from root and id.
            if (path.filename().string().find(wanted.id) != std::string::npos) {
                file = path;
                break;
            }
        }
    } else {
        file = home_path / ".claude" / "projects" / claude_project_dir_name(wanted.root) / (wanted.id + ".jsonl");
    }
    if (!file) return {};
    // A transcript that cannot be read or is not UTF-8 leaves the pane as it is.
    return read_cli_transcript_file(wanted.kind, *file);
}

void refresh_cli_session_files(CliSessionWindow& window, const std::vector<std::string>& pane_mode) {
    for (const CliTranscriptWanted& wanted : switch_cli_panes(window, pane_mode)) {
        std::vector<ChatMessage> messages = read_wanted_transcript(wanted);
        if (messages.empty()) continue;
        // The message list may be shorter than the pane list, so it grows up to this pane; panes
        // in between get empty lists.
        if (window.pane_messages.size() <= wanted.pane) window.pane_messages.resize(wanted.pane + 1);
        window.pane_messages[wanted.pane] = std::move(messages);
    }
}

}  // namespace vantorel_core
