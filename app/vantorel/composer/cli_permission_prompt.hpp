#pragma once
// A command-line agent's permission request in the composer (the agent, the tool, a preview of its input,
// Approve and Deny), and the notice that a permission mode chosen during a running Codex turn reaches only
// the next turn, with a button that stops the turn and sends the last message again.

#include <optional>

#include "platform/ui/element.hpp"
#include "platform/ui/entity.hpp"

namespace vantorel::shell {
class RootView;
}

namespace vantorel::composer {

// The prompt card of the active pane's pending request; an empty element when none waits.
platform::ui::Div render_cli_permission_prompt(const shell::RootView& view,
                                               const platform::ui::Context<shell::RootView>& cx);

// The re-run notice while the active pane has a pending mode label and its turn runs; none otherwise.
std::optional<platform::ui::Div> render_permission_rerun_notice(const shell::RootView& view,
                                                                const platform::ui::Context<shell::RootView>& cx);

}  // namespace vantorel::composer
