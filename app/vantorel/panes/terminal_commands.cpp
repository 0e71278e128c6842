// The window's one shell session: started on first use, and the way other features run a command line in
// it (the command-line agents' login and logout).

#include "base/env.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

namespace {

constexpr std::uint16_t kTerminalRows = 14;
constexpr std::uint16_t kTerminalCols = 80;

}  // namespace

void RootView::start_shell_terminal() {
    if (terminal)
        return;
    const std::string program = vantorel_core::env_var("SHELL").value_or("/bin/zsh");
    auto session = terminal::spawn_session(program, project_root, kTerminalRows, kTerminalCols);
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
