#pragma once
// The building steps of a main window's frame, in the order the render appends them to the root element.
// Rows 1 to 4 stack as the window's column (the navigation bar, the main area, the update bar when shown,
// the status bar); every later step is a layer over the window, and a later layer paints above an earlier
// one. A layer step gives nothing while its layer is off: nothing of it is built then.

#include <cstdint>
#include <optional>
#include <string>

#include "account/health_status.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/backend.hpp"
#include "platform/ui/element.hpp"

namespace vantorel::shell {
enum class NavMode : std::uint8_t;
}

namespace vantorel::frame {

using Layer = std::optional<platform::ui::Div>;

// --- Prelude -------------------------------------------------------------------------------------------
// The watch that follows an install started from the command-line agent prompt, run by every update step
// (also while the window is idle and draws nothing): one look for the agent every
// `handlers::kInstallRecheckInterval` of the loop's clock; once found the pane it was started for
// switches to it. True when it switched the pane (the window then shows the agent).
bool watch_cli_install(shell::RootView& view, platform::ui::Instant now);

// --- The window's column --------------------------------------------------------------------------------
// 1. The 38 px bar across the top: brand, the two mode segments, the help button.
platform::ui::Div render_nav_bar(shell::RootView& view, handlers::RootContext& cx);
// A navigation button's click: `mode` becomes the window's.
handlers::FrameCallback<platform::ui::ClickEvent> nav_mode_click(const handlers::RootContext& cx,
                                                                  shell::NavMode mode);
// 3. The slim update bar (an offer put off), between the main area and the status bar.
Layer render_update_bar(shell::RootView& view, handlers::RootContext& cx);
// 4. The 24 px bar at the bottom; `now` decides whether the stutter badge still shows.
inline constexpr float kStatusBarHeightPx = 24.0f;
platform::ui::Div render_status_bar(shell::RootView& view, handlers::RootContext& cx, platform::ui::Instant now);
// A health sample as the status bar shows it: the CPU share in whole percent. A new sample that shows the
// same is no change of the window.
account::HealthStatus health_as_shown(account::HealthStatus health);

// --- Layers -----------------------------------------------------------------------------------------------
// 9 and 10. The offers to install a missing command-line agent and to sign in to one.
Layer render_cli_install_prompt(shell::RootView& view, handlers::RootContext& cx);
Layer render_cli_login_prompt(shell::RootView& view, handlers::RootContext& cx);
// 11. The update dialog: a release is known, not put off or closed, and no agent prompt waits.
Layer render_update_dialog(shell::RootView& view, handlers::RootContext& cx);
// 12. The file-name prompt of the project tree's rename and new-file entries.
Layer render_file_name_prompt(shell::RootView& view);
// 13. The phone pairing dialog.
Layer render_pairing_dialog(shell::RootView& view, handlers::RootContext& cx);
// 14. The one-time hint about moving between split panes.
Layer render_pane_hint(shell::RootView& view, handlers::RootContext& cx);
// 15 and 16. The help card, and the first-run wizard while signed in and the help is closed.
Layer render_help_layer(shell::RootView& view, handlers::RootContext& cx);
Layer render_onboarding_layer(shell::RootView& view, handlers::RootContext& cx);
// 17. The workspace views dialog.
Layer render_views_dialog(shell::RootView& view, handlers::RootContext& cx);
// 18. The toast, always the last layer.
Layer render_toast(const shell::RootView& view);

// --- Pieces of the frame ----------------------------------------------------------------------------------
// The quiet button of a frame dialog (no, later, close): small faint text that lights up under the pointer.
// The caller adds the listener and the text.
platform::ui::Div quiet_button(const char* id);
// The pairing page base address: HTTPS, no trailing slash.
inline constexpr const char* kPairingPageBase = "https://vantorel.app";
// The address a phone opens for `code`: the base, "/p?c=" and the code as one query value.
std::string pairing_page_address(const std::string& code);

}  // namespace vantorel::frame
