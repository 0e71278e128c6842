#include <algorithm>
#include <string>

#include "handlers/open_with_shell.hpp"
#include "handlers/settings_handlers.hpp"
#include "handlers/support_mail.hpp"
#include "state/root_view.hpp"
#include "state/window_services.hpp"

namespace vantorel::handlers {

namespace {

constexpr float kSmallestFontSize = 11.0f;
constexpr float kLargestFontSize = 24.0f;

}  // namespace

void select_language(RootView& view, vantorel_core::Language language) {
    view.language = language;
    view.save_ui_settings();
}

void step_font_size(RootView& view, float step) {
    view.font_size = std::min(kLargestFontSize, std::max(kSmallestFontSize, view.font_size + step));
    view.save_ui_settings();
}

void toggle_general_switch(RootView& view, std::size_t number) {
    if (number >= kGeneralSwitches.size()) return;
    bool& on = view.*kGeneralSwitches[number];
    on = !on;
    // Feature events of every window stop or resume at once, also when this window saves nowhere.
    if (kGeneralSwitches[number] == &vantorel_core::AppState::usage_analytics)
        shell::installed_window_services().set_usage_analytics(view.usage_analytics);
    view.save_ui_settings();
}

void toggle_remote_access(RootView& view) {
    view.remote_access = !view.remote_access;
    view.save_ui_settings();
    // The relay start reads the switch back from the settings file, so a secondary window (which saves no
    // settings) starts no node unless the main window or the environment turned remote access on.
    if (view.remote_access) {
        const shell::WindowServices& services = shell::installed_window_services();
        if (services.start_relay_node) services.start_relay_node();
    }
}

void toggle_workspace_tab_switch(RootView& view, vantorel_core::WorkspaceTab kind) {
    view.toggle_workspace_tab(kind);
    view.save_ui_settings();
}

void run_update_action(RootView& view, bool ready_when_drawn, RootContext& cx) {
    if (ready_when_drawn)
        view.write_swap_script(cx, shell::installed_window_services().hand_off);
    else
        view.start_update(cx);
}

std::string support_mail_link() { return "mailto:" + std::string(settings::support_mail_address()); }

void open_support_mail(RootContext& cx) { open_with_shell_from_window(support_mail_link(), cx); }

void send_waiting_crash_reports(RootView& view) {
    if (const auto& send = shell::installed_window_services().send_crash_reports) send();
    view.crash_reports_waiting = false;
}

void retry_update_check(RootView& view) {
    const shell::WindowServices& services = shell::installed_window_services();
    view.update_check->store(shell::UpdateCheck::Pending);
    if (!services.check_updates_once || !services.start_thread) return;
    services.start_thread([check = services.check_updates_once, slot = view.release_info,
                           checked = view.update_check] { check(slot, checked); });
}

}  // namespace vantorel::handlers
