#pragma once
// What the settings panel's controls do. Each listener of the panel calls one of these on the window's root
// view and then asks for a redraw (the update button and the support link excepted). Almost every change is a
// window setting and ends with `RootView::save_ui_settings`, which in a secondary window writes only that
// window's layout record.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"
#include "state/settings_tab.hpp"
#include "vantorel_core/planner/workspace_tab.hpp"
#include "vantorel_core/state/app_state.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/key_binding.hpp"

namespace platform::ui {
class PlatformServices;
}

namespace vantorel::handlers {

// --- The panel frame ---------------------------------------------------------------------------------------
void close_settings(RootView& view);
// Selects a tab; nothing is saved.
void select_settings_tab(RootView& view, settings::SettingsTab tab);

// --- Models --------------------------------------------------------------------------------------------------
// Provider 1 flips Codex, any other provider Claude; then saves.
void toggle_cli_provider(RootView& view, std::size_t provider);

// --- Shortcuts ----------------------------------------------------------------------------------------------
// Starts recording a chord for `action`, moves recording there from another action, or cancels it when
// `action` is the one being recorded. Nothing is saved.
void toggle_shortcut_recording(RootView& view, vantorel_core::ShortcutAction action);
// Drops the user's chord for `action`, so its built-in chord applies again; saves even without one.
void reset_shortcut_binding(RootView& view, vantorel_core::ShortcutAction action);

// --- Account ------------------------------------------------------------------------------------------------
// Deletes the stored account (a missing file counts as deleted), forgets the client's cached record, and
// leaves the window signed out with an empty sign-in state. When the file cannot be deleted, the window stays
// signed in: a warning names the path and the error, and the toast shows the error. Nothing reaches the
// account service.
void sign_out(RootView& view);

// --- General ------------------------------------------------------------------------------------------------
// Makes the theme current for the whole process, empties this window's text caches (every other window
// empties its own at its next frame, see `RootView::follow_current_theme`) and saves.
void select_theme(RootView& view, std::string_view theme_id);
void select_language(RootView& view, vantorel_core::Language language);
// Adds the step to the font size, kept within 11 to 24, and saves, also when the size stays.
void step_font_size(RootView& view, float step);
// The general switches by number: 0 notifications, 1 sound, 2 show all split panes, 3 usage analytics.
inline constexpr std::array<bool vantorel_core::AppState::*, 4> kGeneralSwitches = {
    &vantorel_core::AppState::notifications, &vantorel_core::AppState::sound,
    &vantorel_core::AppState::split_show_all, &vantorel_core::AppState::usage_analytics};
// Flips general switch `number` (usage analytics also sets the process-wide analytics switch); then saves.
// Any other number changes nothing.
void toggle_general_switch(RootView& view, std::size_t number);
// Flips remote access and saves; switched on, asks for the relay node (started at most once per process).
// Switching off stops nothing.
void toggle_remote_access(RootView& view);
void toggle_workspace_tab_switch(RootView& view, vantorel_core::WorkspaceTab kind);
// The update button: applies the staged update when the status was Ready as the button was drawn, else
// starts the download. Neither redraws here; the status shows the outcome.
void run_update_action(RootView& view, bool ready_when_drawn, RootContext& cx);
// "mailto:" and the support address, for the user's mail program.
std::string support_mail_link();
// "cs-email": that link handed to the desktop; its failure shows in the toast.
void open_support_mail(RootContext& cx);
// The user sends the crash reports kept on disk (usage analytics were off); the row goes away.
void send_waiting_crash_reports(RootView& view);
// "Try again" after a failed update check: one check now; the row says it is checking until it ends.
void retry_update_check(RootView& view);

}  // namespace vantorel::handlers
