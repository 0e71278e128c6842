#include "engine/cli_session_files.hpp"

#include <fmt/core.h>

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

namespace vantorel::engine {

namespace {

using vantorel_core::ChatMessage;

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
        std::lock_guard lock(slot->mutex);
        slot->value.transcripts.push_back(std::move(request));
    });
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
        std::lock_guard lock(slot->mutex);
        slot->value.list.emplace(job, std::move(request.cli_session_cache));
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
    const std::size_t pane = view.active_pane;
    if (pane < view.pane_cli_session.size())
        view.pane_cli_session[pane] = fmt::format("{}:{}", vantorel_core::cli_executable_name(entry.kind), entry.id);
    switch_pane_agent(view, pane, static_cast<shell::PaneAgent>(entry.kind));
    read_transcript_for(view, pane, [kind = entry.kind, path = entry.path] {
        return vantorel_core::read_cli_transcript_file(kind, path);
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
        switch_pane_agent(view, pane, static_cast<shell::PaneAgent>(kind));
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
        shown = std::move(read.messages);
        changed = true;
    }
    return changed;
}

}  // namespace vantorel::engine
