#pragma once
// The program the window's terminal runs.

#include <string>

namespace vantorel::panes {

// `SHELL` when it is set and valid UTF-8 (an empty value counts as set), else "/bin/zsh".
std::string terminal_shell_program();

}  // namespace vantorel::panes
