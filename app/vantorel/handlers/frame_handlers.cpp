/*
 * Carries out the frame's button presses by changing flags on the window, and builds the shell
 * lines that install or log in an agent. Accepting a prompt takes it down first, then types the
 * line into the terminal; an install also records which agent and pane to watch. Putting off or
 * dismissing an update cancels a running download before setting its own flag.
 */
#include "handlers/frame_handlers.hpp"

#include <utility>

#include "agent/bridge/cli_env.hpp"
#include "state/root_view.hpp"
#include "vantorel_core/store/data_dir.hpp"
#include "state/update_status_read.hpp"
#include "updater/hand_off.hpp"

namespace vantorel::handlers {

void open_help(RootView& view) { view.help_open = true; }

void close_help(RootView& view) { view.help_open = false; }

std::string_view cli_install_command(std::uint8_t kind) {
    return kind == 0 ? "npm i -g @anthropic-ai/claude-code" : "npm i -g @openai/codex";
}

std::string_view cli_login_command(std::uint8_t kind) { return kind == 0 ? "claude auth login" : "codex login"; }

std::string with_agents_path(std::string_view command) {
    return "env PATH=" + updater::shell_quoted(agent::cli_path()) + " " + std::string(command);
}

// One status file per agent, so the result of one install is not taken for the other's.
std::filesystem::path cli_install_status_path(std::uint8_t kind) {
    return vantorel_core::data_dir() / (kind == 0 ? "install-claude.status" : "install-codex.status");
}

std::string cli_install_line(std::string_view install, const std::filesystem::path& status) {
    // The status must be written right after the install command, because $? holds only the last
    // command's result. The path is quoted for the inner shell here, and the whole script is
    // quoted again below to reach sh as one argument.
    const std::string script =
        "trap : INT; " + std::string(install) + "; echo $? > " + updater::shell_quoted(status.string());
    return "sh -c " + updater::shell_quoted(script);
}

bool accept_cli_install(RootView& view) {
    // Agent and pane are copied before the prompt is cleared, so a second press finds no offer and
    // types nothing.
    const std::uint8_t kind = view.cli_install_prompt;
    const std::size_t pane = view.cli_install_prompt_pane;
    view.cli_install_prompt = shell::kNoCliAgent;
    if (kind >= shell::kNoCliAgent) return false;
    const std::filesystem::path status = cli_install_status_path(kind);
    std::error_code ignored;
    std::filesystem::create_directories(status.parent_path(), ignored);
    // A status left by an earlier run would read as this one's result, so it goes before the line
    // is typed. Errors in preparing the folder or file do not stop the install.
    std::filesystem::remove(status, ignored);
    view.run_in_terminal(cli_install_line(with_agents_path(cli_install_command(kind)), status));
    view.cli_install_pane = pane;
    view.cli_install_kind = kind;
    view.cli_install_look_at.reset();
    return true;
}

void decline_cli_install(RootView& view) { view.cli_install_prompt = shell::kNoCliAgent; }

bool accept_cli_login(RootView& view) {
    const std::uint8_t kind = view.cli_login_needed;
    view.cli_login_needed = shell::kNoLoginNeeded;
    if (kind >= shell::kNoLoginNeeded) return false;
    // Unlike the install, the login line is typed as it stands, with no status file and no pane to
    // watch.
    view.run_in_terminal(cli_login_command(kind));
    return true;
}

void decline_cli_login(RootView& view) { view.cli_login_needed = shell::kNoLoginNeeded; }

// The cancel flag is raised only while a download is running; in other states it is left
// untouched.
void cancel_update_download(RootView& view) {
    // The thread sees the flag within about 100 ms, even while the server sends nothing, and reports Idle.
    if (shell::read_update_status(*view.download_status).kind == updater::UpdateStatus::Kind::Downloading)
        view.download_cancel->store(true);
}

void defer_update(RootView& view) {
    cancel_update_download(view);
    view.update_later = true;
}

void dismiss_update(RootView& view) {
    cancel_update_download(view);
    view.update_dismissed = true;
}

void close_pairing_dialog(RootView& view) { view.pair_dialog_open = false; }

void dismiss_pane_hint(RootView& view) {
    view.pane_hint_visible = false;
    view.pane_nav_hint_shown = true;
    view.save_ui_settings();
}

void close_views_dialog(RootView& view) { view.views_dialog_open = false; }

}  // namespace vantorel::handlers
