#pragma once
// The settings panel: a scrim over the whole window holding a panel of fixed size with a title bar, the tab
// column and the body of the selected tab. Built anew in every frame while `settings_open` is set; it only
// reads the window's state, its controls' listeners change it.

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::settings {

// The overlay's root element (the scrim). A click on the scrim closes the panel; a click inside the panel
// stays there.
platform::ui::Div render_settings_panel(const shell::RootView& root, const handlers::RootContext& cx);

// The tab bodies, one of which the panel places in its content area.
platform::ui::Div render_settings_general(const shell::RootView& root, const handlers::RootContext& cx);
platform::ui::Div render_models_tab(const shell::RootView& root, const handlers::RootContext& cx);
platform::ui::Div render_shortcuts_tab(const shell::RootView& root, const handlers::RootContext& cx);
platform::ui::Div render_account_tab(const shell::RootView& root, const handlers::RootContext& cx);

}  // namespace vantorel::settings
