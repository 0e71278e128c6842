#pragma once
// The left group of the composer's toolbar: what the next message of the active pane goes to. A built-in
// pane offers its three roles, a Claude or Codex pane its agent's models; a pane with a project folder
// then offers, after a divider, the Claude and Codex chips that switch its agent.

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::composer {

platform::ui::Div render_agent_chips(const shell::RootView& view, const handlers::RootContext& cx);

}  // namespace vantorel::composer
