// The window's one shell session: started on first use, and the way other features run a command line in
// it (the command-line agents' login and logout).

#include "panes/terminal_commands.hpp"

#include "base/env.hpp"
#include "state/root_view.hpp"

namespace vantorel::panes {

std::string terminal_shell_program() { return vantorel_core::env_var("SHELL").value_or("/bin/zsh"); }

}  // namespace vantorel::panes

namespace vantorel::shell {

namespace {

constexpr std::uint16_t kTerminalRows = 14;
constexpr std::uint16_t kTerminalCols = 80;

}  // namespace

void RootView::start_shell_terminal() {
    if (terminal)
        return;
    auto session = terminal::spawn_session(panes::terminal_shell_program(), project_root, kTerminalRows, kTerminalCols);
    // A shell that cannot start leaves the panel empty; the next show or run tries again.
    if (session.ok())
        terminal.emplace(std::move(session).value());
}

void RootView::run_in_terminal(std::string_view command) {
    terminal_open = true;
    start_shell_terminal();
    input_focused = false;
    editor_focused = false;
    if (!terminal)
        return;
    terminal->scroll_to_bottom();
    std::string line(command);
    line += '\n';
    terminal->write_input(line);
}

}  // namespace vantorel::shell
