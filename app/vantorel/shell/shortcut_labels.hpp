#pragma once
// How the window shows a shortcut to the user: "Ctrl+Shift+P", "Alt+1".
// Least form kept until the keyboard's own version lands: only the joining of parts.

#include <string>
#include <string_view>
#include <vector>

namespace vantorel::shell {

// Joins the parts with "+", writing "ctrl" and "mod" as "Ctrl", "alt" as "Alt" and "shift" as "Shift";
// every other part stays as it is.
std::string join_shortcut_parts(const std::vector<std::string_view>& parts);

}  // namespace vantorel::shell
