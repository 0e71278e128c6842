#include "handlers/settings_handlers.hpp"

#include "state/root_view.hpp"

namespace vantorel::handlers {

void close_settings(RootView& view) { view.settings_open = false; }

void select_settings_tab(RootView& view, settings::SettingsTab tab) {
    view.settings_tab = static_cast<std::uint8_t>(tab);
}

void toggle_cli_provider(RootView& view, std::size_t provider) {
    if (provider == 1)
        view.codex_enabled = !view.codex_enabled;
    else
        view.claude_enabled = !view.claude_enabled;
    view.save_ui_settings();
}

void toggle_shortcut_recording(RootView& view, vantorel_core::ShortcutAction action) {
    const auto value = static_cast<std::uint8_t>(action);
    view.recording_shortcut = view.recording_shortcut == value ? shell::kNotRecording : value;
}

void reset_shortcut_binding(RootView& view, vantorel_core::ShortcutAction action) {
    view.key_bindings.erase(action);
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
