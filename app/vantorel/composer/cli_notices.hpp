#pragma once
// The composer's two notices about the command-line agents: the resume notice of a pane whose turn the
// user stopped, and one row per agent whose installed version is older than the published one. The
// composer places them in its column; each builder gives nothing while its notice has nothing to show.

#include <optional>

#include "listeners/listener_frame.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::panes {

// The resume notice shows for a Claude or Codex active pane that the user stopped and that is idle again
// (not while its turn is still winding down). A built-in pane never shows it: its button acts on
// command-line agents only.
bool shows_cli_resume_notice(const shell::RootView& view);

// "⏹ Stopped" and the "cli-resume" button.
std::optional<platform::ui::Div> render_cli_resume_notice(const shell::RootView& view, handlers::RootContext& cx);

// One row per outdated agent, in the version check's order: "⬆ {} CLI {} → {}", ("cli-update", kind) and
// ("cli-update-x", kind). The list is copied under its lock and the rows are built from the copy.
std::optional<platform::ui::Div> render_cli_update_notices(const shell::RootView& view, handlers::RootContext& cx);

}  // namespace vantorel::panes
