#pragma once
// The model chips of a command-line agent pane: one chip per model the agent can be switched to, the
// session's current model highlighted; a click switches the pane's session to the chip's model.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::sidebar {

// One chip per name, in order, with the ids ("bridge-model", position). The chip whose name equals the
// active pane's session model is highlighted, or the chip "default" when the pane has no session or the
// session no model. Each chip's click switches the pane that was active when it was built.
std::vector<platform::ui::Element> render_bridge_model_chip(const shell::RootView& view,
                                                            const std::vector<std::string>& names,
                                                            const handlers::RootContext& cx);

// Hands "/model {name}" to the pane's command-line input, which switches the session's model.
void switch_cli_model(shell::RootView& view, std::size_t pane, std::string_view name);

}  // namespace vantorel::sidebar
