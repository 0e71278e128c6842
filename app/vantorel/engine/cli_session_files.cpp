#include "engine/cli_session_files.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>

#include "base/env.hpp"
#include "engine/pane_agent_switch.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::engine {

namespace {

using vantorel_core::ChatMessage;

// How long a notice about a row that could not be opened stays up, as the window's other notices.
constexpr std::uint32_t kNoticeFrames = 40;

// The session operations work on a window record; the view's fields move into it and back, so no
// conversation is copied.
void move_into(shell::RootView& view, vantorel_core::CliSessionWindow& window) {
    window.pane_roots = std::move(view.pane_roots);
    window.active_pane = view.active_pane;
    window.pane_messages = std::move(view.pane_messages);
    window.pane_cli_session = std::move(view.pane_cli_session);
    window.archived_cli_sessions = std::move(view.archived_cli_sessions);
    window.pinned_cli_sessions = std::move(view.pinned_cli_sessions);
    window.cli_session_cache = std::move(view.cli_session_cache);
}

void move_back(vantorel_core::CliSessionWindow& window, shell::RootView& view) {
    view.pane_roots = std::move(window.pane_roots);
    view.pane_messages = std::move(window.pane_messages);
    view.pane_cli_session = std::move(window.pane_cli_session);
    view.archived_cli_sessions = std::move(window.archived_cli_sessions);
    view.pinned_cli_sessions = std::move(window.pinned_cli_sessions);
    view.cli_session_cache = std::move(window.cli_session_cache);
}

// The agents' files are read on a thread of the window services, never on the UI thread: a session file may
// be a FIFO, a device or a file without end. Without such a service the read runs where it is asked for.
// Each caller takes what finished right after starting, so a read that finished at once shows at once.
void read_off_the_ui_thread(std::function<void()> body) {
    const auto& start = shell::installed_window_services().start_thread;
    if (start)
        start(std::move(body));
    else
        body();
}

// The messages a pane shows: the window's own list for the active pane, its stored list for the others.
std::vector<ChatMessage>& messages_of(shell::RootView& view, std::size_t pane) {
    if (pane == view.active_pane) return view.messages;
    if (view.pane_messages.size() <= pane) view.pane_messages.resize(pane + 1);
    return view.pane_messages[pane];
}

// Reads a transcript for `pane` off the UI thread; take_cli_session_reads shows it there when it is not empty.
void read_transcript_for(shell::RootView& view, std::size_t pane, std::function<std::vector<ChatMessage>()> read) {
    shell::CliTranscriptRead request;
    request.pane = pane;
    request.session = pane < view.pane_cli_session.size() ? view.pane_cli_session[pane].value_or("") : "";
    request.messages_before = messages_of(view, pane).size();
    read_off_the_ui_thread([slot = view.cli_session_reads, request = std::move(request), read = std::move(read)]() mutable {
        request.messages = read();
        if (request.messages.empty()) return;
        slot->modify([&](shell::CliSessionReads& reads) { reads.transcripts.push_back(std::move(request)); });
    });
}

void show_notice(shell::RootView& view, std::string text) {
    view.toast = std::move(text);
    view.toast_frames = kNoticeFrames;
}

// The notice of `key` for the row titled `title`, with the reason in "{p}"; the title goes in last, so
// braces in it stay as they are.
std::string row_notice(vantorel_core::Language language, std::string_view key, std::string_view title,
                       std::string_view reason) {
    std::string text(vantorel_core::i18n_lookup(language, key));
    if (const std::size_t at = text.find("{p}"); at != std::string::npos) text.replace(at, 3, reason);
    if (const std::size_t at = text.find("{v}"); at != std::string::npos) text.replace(at, 3, title);
    return text;
}

// A row's transcript, read: the pane moves to the session and shows it, or stays as it was and the window
// says why; the row of a file that is gone leaves the list.
void open_read_transcript(shell::RootView& view, shell::CliTranscriptRead& read) {
    const vantorel_core::CliSessionListItem& entry = *read.opening;
    if (read.failure) {
        const std::string_view title = entry.title.empty() ? std::string_view(entry.id) : std::string_view(entry.title);
        switch (*read.failure) {
            case vantorel_core::CliTranscriptFailure::Missing:
                show_notice(view, row_notice(view.language, "cli.transcript.missing", title, {}));
                std::erase_if(view.cli_session_cache.rows, [&](const vantorel_core::CliSessionListItem& row) {
                    return row.kind == entry.kind && row.id == entry.id;
                });
                refresh_cli_session_list(view);
                break;
            case vantorel_core::CliTranscriptFailure::Unreadable:
                show_notice(view, row_notice(view.language, "cli.transcript.unreadable", title, read.failure_detail));
                break;
            case vantorel_core::CliTranscriptFailure::InvalidLine:
                show_notice(view, row_notice(view.language, "cli.transcript.invalid_line", title, read.failure_detail));
                break;
        }
        vantorel_core::log::warn("vantorel", "CLI 세션 파일을 열 수 없음 path={} ({})", entry.path.string(),
                                 read.failure_detail);
        return;
    }
    const std::size_t pane = read.pane;
    view.pane_cli_session[pane] = fmt::format("{}:{}", vantorel_core::cli_executable_name(entry.kind), entry.id);
    const std::size_t before = messages_of(view, pane).size();
    switch_pane_agent(view, pane, static_cast<shell::PaneAgent>(entry.kind));
    if (pane >= view.pane_agent.size() || view.pane_agent[pane] != static_cast<shell::PaneAgent>(entry.kind)) return;
    // The agent was started for the session: the pane shows its transcript from now on, or, for a session
    // that holds no message yet, only the line of the agent's start.
    std::vector<ChatMessage>& shown = messages_of(view, pane);
    if (read.messages.empty()) {
        shown.erase(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(std::min(before, shown.size())));
    } else {
        shown = std::move(read.messages);
    }
    // The session is the pane's from now on: a restart after a kill reopens it, not the one before.
    view.save_ui_settings();
}

}  // namespace

void refresh_cli_session_list(shell::RootView& view) {
    vantorel_core::CliSessionWindow request;
    request.pane_roots = {view.active_pane < view.pane_roots.size() ? view.pane_roots[view.active_pane] : std::nullopt};
    request.active_pane = 0;
    // Without a home folder there is nothing to list, and the list stays as it is.
    if (request.pane_roots[0] && !request.pane_roots[0]->empty() && !vantorel_core::env_var("HOME")) return;
    request.archived_cli_sessions = view.archived_cli_sessions;
    request.pinned_cli_sessions = view.pinned_cli_sessions;
    const std::uint64_t job = ++view.cli_list_job;
    view.cli_list_pending_root = request.pane_roots[0].value_or("");
    read_off_the_ui_thread([slot = view.cli_session_reads, job, request = std::move(request)]() mutable {
        vantorel_core::list_cli_sessions(request);
        slot->modify([&](shell::CliSessionReads& reads) { reads.list.emplace(job, std::move(request.cli_session_cache)); });
    });
    take_cli_session_reads(view);
}

void refresh_stale_cli_session_list(shell::RootView& view) {
    take_cli_session_reads(view);
    const std::string root = view.active_pane_root().value_or("");
    if (root == view.cli_session_cache.root || root == view.cli_list_pending_root) return;
    refresh_cli_session_list(view);
}

void open_cli_transcript(shell::RootView& view, const vantorel_core::CliSessionListItem& entry) {
    view.ensure_pane_slots();
    const std::size_t pane = view.active_pane;
    if (pane >= view.pane_cli_session.size()) return;
    shell::CliTranscriptRead request;
    request.pane = pane;
    request.session = view.pane_cli_session[pane].value_or("");
    request.messages_before = messages_of(view, pane).size();
    request.opening = entry;
    read_off_the_ui_thread([slot = view.cli_session_reads, request = std::move(request)]() mutable {
        vantorel_core::CliTranscriptFile file =
            vantorel_core::read_cli_transcript_checked(request.opening->kind, request.opening->path);
        request.messages = std::move(file.messages);
        request.failure = file.failure;
        request.failure_detail = std::move(file.detail);
        slot->modify([&](shell::CliSessionReads& reads) { reads.transcripts.push_back(std::move(request)); });
    });
    take_cli_session_reads(view);
}

void refill_cli_panes(shell::RootView& view, const std::vector<std::string>& pane_mode) {
    view.ensure_pane_slots();
    vantorel_core::CliSessionWindow window;
    move_into(view, window);
    window.switch_pane_agent = [&view, &window](std::size_t pane, vantorel_core::CliKind kind) {
        // The switch works on the view itself: the fields go back for the call.
        move_back(window, view);
        const auto agent = static_cast<shell::PaneAgent>(kind);
        switch_pane_agent(view, pane, agent);
        // An agent that cannot start now (not installed, failing) stays the pane's stored choice.
        if (pane < view.pane_agent.size() && view.pane_agent[pane] != agent) view.pane_agent_kept[pane] = agent;
        move_into(view, window);
    };
    std::vector<vantorel_core::CliTranscriptWanted> wanted = vantorel_core::switch_cli_panes(window, pane_mode);
    window.switch_pane_agent = nullptr;
    move_back(window, view);
    for (vantorel_core::CliTranscriptWanted& transcript : wanted) {
        const std::size_t pane = transcript.pane;
        read_transcript_for(view, pane, [transcript = std::move(transcript)] {
            return vantorel_core::read_wanted_transcript(transcript);
        });
    }
    take_cli_session_reads(view);
}

bool take_cli_session_reads(shell::RootView& view) {
    if (!view.cli_session_reads->written_since(view.seen_slots.cli_session_writes)) return false;
    shell::CliSessionReads reads;
    {
        std::lock_guard lock(view.cli_session_reads->mutex);
        reads = std::exchange(view.cli_session_reads->value, {});
    }
    bool changed = false;
    if (reads.list && reads.list->first == view.cli_list_job) {
        view.cli_session_cache = std::move(reads.list->second);
        view.cli_list_pending_root.reset();
        changed = true;
    }
    for (shell::CliTranscriptRead& read : reads.transcripts) {
        // The pane moved to another session, or went on with its conversation, while the file was read.
        if (read.pane >= view.pane_cli_session.size() || view.pane_cli_session[read.pane].value_or("") != read.session)
            continue;
        std::vector<ChatMessage>& shown = messages_of(view, read.pane);
        if (shown.size() != read.messages_before) continue;
        if (read.opening) {
            open_read_transcript(view, read);
        } else {
            shown = std::move(read.messages);
        }
        changed = true;
    }
    return changed;
}

}  // namespace vantorel::engine
