/*
 * Builds a shortcut's label from its parts. A "+" goes in once some text is written, so "mod",
 * "shift", "P" give "Ctrl+Shift+P" and no parts give an empty text.
 */
#include "shell/shortcut_labels.hpp"

namespace vantorel::shell {

std::string join_shortcut_parts(const std::vector<std::string_view>& parts) {
    std::string out;
    for (std::string_view part : parts) {
        if (!out.empty()) out += '+';
        if (part == "ctrl" || part == "mod") {
            out += "Ctrl";
        } else if (part == "alt") {
            out += "Alt";
        } else if (part == "shift") {
            out += "Shift";
        } else {
            out += part;
        }
    }
    return out;
}

}  // namespace vantorel::shell
