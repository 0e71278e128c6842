/*
 * Applies the settings panel's frame, provider and shortcut controls to the window's root view.
 * Closing, tab choice and chord recording change the view without saving; a provider switch and an
 * accepted shortcut reset also save.
 */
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
    view.refused_shortcut.reset();
}

void reset_shortcut_binding(RootView& view, vantorel_core::ShortcutAction action) {
    view.refused_shortcut.reset();
    // The built-in chord comes back only while no other action took it meanwhile.
    std::map<vantorel_core::ShortcutAction::Value, vantorel_core::KeyBinding> others = view.key_bindings;
    // The action's own entry is taken out of the copy, so its present chord is not among those the
    // built-in one is checked against.
    others.erase(action);
    if (const auto refusal = vantorel_core::chord_refusal(action, action.default_binding(), others)) {
        // The user's chord stays bound and nothing is saved; the view keeps the refused chord with
        // its reason.
        view.refused_shortcut = shell::RefusedShortcut{action, action.default_binding(), *refusal};
        return;
    }
    view.key_bindings.erase(action);
    view.save_ui_settings();
}

}  // namespace vantorel::handlers
