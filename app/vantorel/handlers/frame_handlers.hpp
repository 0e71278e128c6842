#pragma once
// The listener bodies of the main window's frame: the navigation bar's help button, the
// command-line agent prompts, the update dialog and bar, the pairing dialog's close button, the pane hint,
// the help card and the workspace views dialog. Each changes window flags (and at most saves the UI
// settings or types a command into the terminal); the element that carries it asks for the redraw.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "listeners/listener_frame.hpp"

namespace vantorel::handlers {

// "help-btn": shows the help card.
void open_help(RootView& view);
// "help-close": hides the help card.
void close_help(RootView& view);

// Which panel strip an expand button belongs to. "expand-left" / "expand-right" flip the sidebar or the side
// panel through the panels' own toggles (`toggle_left_panel`, `toggle_side_panel`).
enum class PanelSide : std::uint8_t { Left, Right };

// Time between two looks for an agent whose installation runs.
inline constexpr std::chrono::seconds kInstallRecheckInterval{2};

// The install command of a command-line agent (0 Claude, else Codex) and its login command.
std::string_view cli_install_command(std::uint8_t kind);
std::string_view cli_login_command(std::uint8_t kind);
// `command` as the line the terminal runs to install or update an agent: with the PATH the agents are
// looked up along (`agent::cli_path`). The terminal's login shell reads the profile again and may set
// another PATH, under which the agent would be put where the window does not look, or npm not be found.
std::string with_agents_path(std::string_view command);
// Where the install line started from the prompt leaves its exit status (a number and a line feed) when it
// ends, however it ends: finished, failed, or interrupted with Ctrl+C.
std::filesystem::path cli_install_status_path(std::uint8_t kind);
// The line the terminal runs for the offer: `install` (the agent's install command with the agents' PATH), in
// a shell of its own (the user's shell may not be a POSIX one) that writes the exit status to `status` at the
// end. Its handler for Ctrl+C lets it write the status after the interrupted npm; npm itself keeps the default
// reaction.
std::string cli_install_line(std::string_view install, const std::filesystem::path& status);

// "cli-install-yes": takes the pending offer; types the agent's install command into the terminal and
// waits for the agent on the pane the offer was made for. False, changing nothing, without an offer.
bool accept_cli_install(RootView& view);
// "cli-install-no": drops the offer.
void decline_cli_install(RootView& view);
// "cli-login-yes": takes the pending login prompt and types the agent's login command into the terminal.
// False, changing nothing, without a prompt.
bool accept_cli_login(RootView& view);
// "cli-login-no": drops the login prompt.
void decline_cli_login(RootView& view);

// Ends the window's running installer download, if one runs: the offer stands as before it started.
void cancel_update_download(RootView& view);
// "update-later" (and Escape on the dialog): a running download is cancelled and the offer moves from the
// dialog into the slim bar for this window's life.
void defer_update(RootView& view);
// "dismiss-update": a running download is cancelled and the bar is closed for this window's life.
void dismiss_update(RootView& view);
// "update-now" / "do-update" run the settings panel's update action, `run_update_action`, with the ready
// flag of the frame that drew the button.

// "pair-close": hides the pairing dialog; the code stays.
void close_pairing_dialog(RootView& view);
// "pane-hint-ok": hides the pane hint for good and saves the acknowledgement.
void dismiss_pane_hint(RootView& view);
// "ws-views-close": hides the views dialog; its folder stays.
void close_views_dialog(RootView& view);

}  // namespace vantorel::handlers
