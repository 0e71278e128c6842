#include "frame/pending_views.hpp"

#include "shell/root_view.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

ui::Div sidebar_slot(shell::RootView&, ui::Window&, handlers::RootContext&) { return ui::div(); }

ui::Div side_panel_slot(shell::RootView&, ui::Window&, handlers::RootContext&) { return ui::div(); }

ui::Div editor_pane_slot(shell::RootView&, ui::Window&, handlers::RootContext&) { return ui::div(); }

std::optional<ui::Div> command_palette_slot(shell::RootView&, ui::Window&, handlers::RootContext&) {
    return std::nullopt;
}

std::optional<ui::Div> file_picker_slot(shell::RootView&, ui::Window&, handlers::RootContext&) {
    return std::nullopt;
}

std::optional<ui::Div> settings_panel_slot(shell::RootView&, ui::Window&, handlers::RootContext&) {
    return std::nullopt;
}

std::optional<ui::Div> onboarding_slot(shell::RootView&, ui::Window&, handlers::RootContext&) {
    return std::nullopt;
}

ui::Div modes_help_slot(shell::RootView&) { return ui::div(); }

ui::Div shortcuts_help_slot(shell::RootView&) { return ui::div(); }

ui::Div rulebook_help_slot(shell::RootView&) { return ui::div(); }

ui::Div workspace_views_row_slot(int, shell::RootView&, const std::optional<std::string>&, handlers::RootContext&) {
    return ui::div();
}

}  // namespace vantorel::frame
