#include "handlers/cli_session_handlers.hpp"

#include <fmt/core.h>

#include "engine/cli_session_files.hpp"
#include "engine/pane_agent_switch.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/cli/cli_kind.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"
#include "vantorel_core/store/whole_file.hpp"

namespace vantorel::handlers {

void open_cli_session(RootView& view, const vantorel_core::CliSessionListItem& entry) {
    view.expanded_texts.clear();
    const vantorel_core::WholeFile file = vantorel_core::read_file_text(entry.path);
    if (file.ok()) {
        std::vector<vantorel_core::ChatMessage> messages =
            vantorel_core::read_cli_transcript(entry.kind, file.contents);
        if (!messages.empty()) view.messages = std::move(messages);
    }
    view.unread_cli_sessions.erase(entry.id);
    const std::size_t active = view.active_pane;
    if (active < view.pane_cli_session.size())
        view.pane_cli_session[active] = fmt::format("{}:{}", vantorel_core::cli_executable_name(entry.kind), entry.id);
    engine::switch_pane_agent(view, active, static_cast<shell::PaneAgent>(entry.kind));
    view.save_ui_settings();
}

void toggle_cli_session_pin(RootView& view, const std::string& id) {
    if (!view.pinned_cli_sessions.erase(id)) view.pinned_cli_sessions.insert(id);
    view.save_ui_settings();
    engine::refresh_cli_session_list(view);
}

void archive_cli_session(RootView& view, const std::string& id) {
    view.archived_cli_sessions.insert(id);
    view.save_ui_settings();
    engine::refresh_cli_session_list(view);
}

}  // namespace vantorel::handlers
