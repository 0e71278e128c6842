/*
 * Updates the view's session id sets and saves the UI settings.
 */
#include "handlers/cli_session_handlers.hpp"

#include "engine/cli_session_files.hpp"
#include "state/root_view.hpp"

namespace vantorel::handlers {

void open_cli_session(RootView& view, const vantorel_core::CliSessionListItem& entry) {
    // Expanded marks are keyed by message index, so old ones would otherwise apply to the newly
    // opened transcript.
    view.expanded_texts.clear();
    view.unread_cli_sessions.erase(entry.id);
    engine::open_cli_transcript(view, entry);
    view.save_ui_settings();
}

void toggle_cli_session_pin(RootView& view, const std::string& id) {
    // erase returns 1 for a pinned id, which is thereby unpinned, and 0 for one still to be
    // inserted.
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
