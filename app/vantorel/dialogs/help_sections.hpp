#pragma once
// The window's help: the card of the help modal and its three sections (the two modes, the eight
// rebindable shortcuts with the keys bound to them now, the workspace rulebooks). The onboarding wizard
// shows the same sections. Every text is looked up in the window's language in every frame.

#include <string>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::dialogs {

// "Two modes": the rows of the Workspace and Workbench shortcuts.
platform::ui::Div render_modes_help(const shell::RootView& root);
// "Keyboard shortcuts": one row per rebindable shortcut, in their fixed order.
platform::ui::Div render_shortcuts_help(const shell::RootView& root);
// "Workspace rules (.vantorel)": the heading and what the rulebooks are for.
platform::ui::Div render_rulebook_help(const shell::RootView& root);

// The help modal's card: the title, the three sections and the "help-close" button, whose click runs
// `on_close`. The caller places it in the modal backdrop, which gives it its width and background.
platform::ui::Div render_help_card(const shell::RootView& root,
                                   handlers::FrameCallback<platform::ui::ClickEvent> on_close);

}  // namespace vantorel::dialogs
