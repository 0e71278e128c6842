#include "shell/terminal_keys.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "platform/ui/events.hpp"

namespace vantorel::shell {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 11> kKeySequences = {{
    {"up", "\x1b[A"},
    {"down", "\x1b[B"},
    {"right", "\x1b[C"},
    {"left", "\x1b[D"},
    {"home", "\x1b[H"},
    {"end", "\x1b[F"},
    {"tab", "\t"},
    {"enter", "\r"},
    {"space", " "},
    {"escape", "\x1b"},
    {"backspace", "\x7f"},
}};

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string> key_to_terminal_bytes(const platform::ui::KeyDownEvent& event) {
    const std::string& key = event.key();
    if (event.modifiers().control && key.size() == 1 && is_ascii_letter(key[0]))
        return std::string(1, static_cast<char>(key[0] & 0x1f));
    for (const auto& [name, bytes] : kKeySequences) {
        if (key == name) return std::string(bytes);
    }
    const std::string& text = event.keystroke().text;
    if (!text.empty()) return text;
    return std::nullopt;
}

}  // namespace vantorel::shell
