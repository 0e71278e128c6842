#pragma once
// The Shortcuts tab's rows: one per rebindable window shortcut (its chord on a button that starts and stops
// recording, and a reset button while the user's chord replaces the built-in one), and the fixed key hints.

#include <string_view>

#include "handlers/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "vantorel_core/text/key_binding.hpp"

namespace vantorel::settings {

platform::ui::Div render_binding_rows(const shell::RootView& root, const handlers::RootContext& cx,
                                      vantorel_core::ShortcutAction action);

// A fixed hint: the description on the left, the key label in a chip on the right.
platform::ui::Div render_shortcut_row(std::string_view key_label, std::string_view description);

}  // namespace vantorel::settings
