// The window's three saves: the conversations (in the background), the UI state into the settings file,
// and a secondary window's layout record.

#include <algorithm>

#include "shell/state_writer.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/settings.hpp"
#include "vantorel_core/store/window_store.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::shell {

namespace {

// Every pane's list, with the active pane's entry replaced by the visible messages (the list extended with
// empty lists when it does not reach the active pane).
std::vector<std::vector<vantorel_core::ChatMessage>> panes_with_active(const RootView& view) {
    std::vector<std::vector<vantorel_core::ChatMessage>> panes = view.pane_messages;
    if (panes.size() < view.active_pane + 1) panes.resize(view.active_pane + 1);
    panes[view.active_pane] = view.messages;
    return panes;
}

// The stored session the save writes: only for a built-in pane with a session label and a folder.
std::optional<std::pair<std::string, std::string>> session_to_store(const RootView& view) {
    const std::size_t pane = view.active_pane;
    if (pane < view.pane_agent.size() && view.pane_agent[pane] != PaneAgent::Builtin) return std::nullopt;
    if (view.session_label.empty()) return std::nullopt;
    if (pane >= view.pane_roots.size() || !view.pane_roots[pane]) return std::nullopt;
    return std::pair{vantorel_core::path_basename(*view.pane_roots[pane]), view.session_label};
}

std::string_view permission_mode_name(std::uint8_t mode) {
    switch (mode) {
        case 1:
            return "plan";
        case 2:
            return "bypassPermissions";
        default:
            return "acceptEdits";
    }
}

std::vector<std::string> pane_agent_names(const RootView& view) {
    std::vector<std::string> names;
    for (PaneAgent agent : view.pane_agent) names.emplace_back(pane_agent_name(agent));
    return names;
}

std::vector<std::string> pane_role_names(const RootView& view) {
    std::vector<std::string> names;
    for (vantorel_core::AgentRole role : view.pane_model_mode) names.emplace_back(vantorel_core::agent_role_name(role));
    return names;
}

std::vector<std::string> workspace_tab_names(const RootView& view) {
    std::vector<std::string> names;
    for (vantorel_core::WorkspaceTab tab : view.workspace_tabs) names.emplace_back(vantorel_core::workspace_tab_name(tab));
    return names;
}

}  // namespace

void RootView::save_state() {
    StateSnapshot snapshot;
    snapshot.window_key = save_key;
    snapshot.messages_path = messages_path;
    snapshot.panes_path = panes_path;
    snapshot.messages = messages;
    snapshot.panes = panes_with_active(*this);
    snapshot.session = session_to_store(*this);
    snapshot.is_secondary = is_secondary;
    if (is_secondary) persist_window_layout(*this);
    state_writer().submit(std::move(snapshot));
}

void RootView::save_ui_settings() {
    if (is_secondary) {
        persist_window_layout(*this);
        return;
    }
    vantorel_core::Settings settings = vantorel_core::settings_load(settings_path);
    settings.mode = vantorel_core::agent_role_name(mode);
    settings.theme = vantorel_core::THEMES[std::min(vantorel_core::current_theme(), vantorel_core::kThemeCount - 1)].id;
    settings.lang = language.code();
    settings.font_size = font_size;
    settings.notifications = notifications;
    settings.sound = sound;
    settings.usage_analytics = usage_analytics;
    settings.split_layout = split_layout.name();
    settings.pane_roots = pane_roots;
    settings.split_show_all = split_show_all;
    settings.remote_access = remote_access;
    settings.pane_nav_hint_shown = pane_nav_hint_shown;
    settings.onboarding_shown = onboarding_shown;
    settings.permission_mode = permission_mode_name(permission_mode);
    settings.left_panel_open = left_panel_open;
    settings.side_panel_open = side_panel_open;
    settings.pane_cli_session = pane_cli_session;
    settings.pane_mode = pane_agent_names(*this);
    settings.pane_model_mode = pane_role_names(*this);
    settings.archived_cli_sessions = {archived_cli_sessions.begin(), archived_cli_sessions.end()};
    settings.pinned_cli_sessions = {pinned_cli_sessions.begin(), pinned_cli_sessions.end()};
    settings.claude_enabled = claude_enabled;
    settings.codex_enabled = codex_enabled;
    settings.workspace_tabs = workspace_tab_names(*this);
    settings.workspace_tab = vantorel_core::workspace_tab_name(workspace_tab);
    settings.active_shell = show_workbench ? "workbench" : "workspace";
    settings.keybinds.clear();
    const std::vector<std::uint8_t> all_actions = {0, 1, 2, 3, 4, 5, 6, 7};
    std::size_t cursor = 0;
    while (auto entry = custom_bindings_next(cursor, all_actions, *this)) settings.keybinds.push_back(std::move(*entry));
    (void)vantorel_core::settings_save(settings, settings_path);
}

void persist_window_layout(const RootView& view) {
    if (!view.window_id) return;
    vantorel_core::WindowState state;
    state.split_layout = view.split_layout.name();
    state.pane_roots = view.pane_roots;
    state.split_show_all = view.split_show_all;
    state.left_panel_open = view.left_panel_open;
    state.side_panel_open = view.side_panel_open;
    state.pane_cli_session = view.pane_cli_session;
    state.pane_mode = pane_agent_names(view);
    state.pane_model_mode = pane_role_names(view);
    state.workspace_tabs = workspace_tab_names(view);
    state.workspace_tab = vantorel_core::workspace_tab_name(view.workspace_tab);
    state.mode = vantorel_core::agent_role_name(view.mode);
    state.active_pane = view.active_pane;
    state.panes_messages = panes_with_active(view);
    (void)vantorel_core::save_window_state(*view.window_id, state);
}

}  // namespace vantorel::shell
