#include "engine/cli_session_files.hpp"

#include <utility>

#include "engine/pane_agent_switch.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/cli/cli_session_list.hpp"

namespace vantorel::engine {

namespace {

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

}  // namespace

void refresh_cli_session_list(shell::RootView& view) {
    vantorel_core::CliSessionWindow window;
    move_into(view, window);
    vantorel_core::list_cli_sessions(window);
    move_back(window, view);
}

void refill_cli_panes(shell::RootView& view, const std::vector<std::string>& pane_mode) {
    view.ensure_pane_slots();
    const std::size_t active = view.active_pane;
    // The active pane shows `messages`; its stored list is stale. It is set aside, so that a transcript
    // the refill puts there can be told apart.
    std::vector<vantorel_core::ChatMessage> stale;
    if (active < view.pane_messages.size())
        stale = std::move(view.pane_messages[active]);
    if (active < view.pane_messages.size())
        view.pane_messages[active].clear();

    vantorel_core::CliSessionWindow window;
    move_into(view, window);
    window.switch_pane_agent = [&view, &window](std::size_t pane, vantorel_core::CliKind kind) {
        // The switch works on the view itself: the fields go back for the call.
        move_back(window, view);
        switch_pane_agent(view, pane, static_cast<shell::PaneAgent>(kind));
        move_into(view, window);
    };
    vantorel_core::refresh_cli_session_files(window, pane_mode);
    window.switch_pane_agent = nullptr;
    move_back(window, view);

    if (active < view.pane_messages.size()) {
        if (!view.pane_messages[active].empty()) {
            view.messages = std::move(view.pane_messages[active]);
            view.pane_messages[active].clear();
        } else {
            view.pane_messages[active] = std::move(stale);
        }
    }
}

}  // namespace vantorel::engine
