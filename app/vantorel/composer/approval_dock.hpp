#pragma once
// The built-in agent's approval dock (the shell command it waits to run, with Approve and Deny) and the
// permission-mode chip at the right end of the composer's toolbar: the built-in agent's mode with its
// Shift+Tab hint on a built-in pane, the command-line agent's mode in its tint on a Claude or Codex pane.

#include <optional>
#include <string_view>

#include "agent/bridge/cli_session.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"
#include "state/pane_agent.hpp"
#include "vantorel_core/text/theme.hpp"

namespace vantorel::composer {

// The dock while a command waits for approval and the active pane is a built-in pane; none otherwise. The
// command's box is at most half the window's height and scrolls, so Approve and Deny stay in view.
std::optional<platform::ui::Div> render_approval_dock(const shell::RootView& view, const platform::ui::Window& window,
                                                      const handlers::RootContext& cx);

// "perm-mode" on a built-in pane, "cli-perm-mode" on a Claude or Codex pane.
platform::ui::Div render_permission_mode_chip(const shell::RootView& view, const handlers::RootContext& cx);

// What the command-line chip shows: the mode's label in the window's language and its tint.
struct CliModeChip {
    std::string_view label;
    vantorel_core::TintKind tint;
};
CliModeChip cli_mode_chip(agent::PermissionMode mode, vantorel_core::Language language);
// The chip of a Claude or Codex pane without a session: the full-access mode a new session starts in.
CliModeChip cli_mode_chip_without_session(shell::PaneAgent agent, vantorel_core::Language language);

}  // namespace vantorel::composer
