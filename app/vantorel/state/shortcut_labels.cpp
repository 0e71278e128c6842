#include "state/shortcut_labels.hpp"

#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

std::string join_shortcut_parts(const std::vector<std::string_view>& parts) {
    std::string label;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (i > 0) label += '+';
        if (part == "ctrl" || part == "mod")
            label += "Ctrl";
        else if (part == "alt")
            label += "Alt";
        else if (part == "shift")
            label += "Shift";
        else
            label += part;
    }
    return label;
}

std::string keystroke_label(const vantorel_core::KeyBinding& binding) {
    const std::string key = vantorel_core::to_upper(binding.key);
    std::vector<std::string_view> parts;
    if (binding.cmd) parts.push_back("mod");
    if (binding.alt) parts.push_back("alt");
    if (binding.shift) parts.push_back("shift");
    parts.push_back(key);
    return join_shortcut_parts(parts);
}

}  // namespace vantorel::shell
