/*
 * Turns one key press into terminal bytes by trying control letters, mode-dependent keys, fixed
 * sequences and typed text in that order; the first match returns, so a named key never reaches
 * the text step.
 */
#include "shell/terminal_keys.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "platform/ui/events.hpp"

namespace vantorel::shell {

namespace {

struct ModalKey {
    std::string_view name;
    terminal::TerminalKey key;
    std::string_view plain;  // the bytes in the default modes without modifiers
};

// The size must match the rows: a spare entry would have an empty name and match an empty key.
constexpr std::array<ModalKey, 6> kModalKeys = {{
    {"up", terminal::TerminalKey::Up, "\x1b[A"},
    {"down", terminal::TerminalKey::Down, "\x1b[B"},
    {"right", terminal::TerminalKey::Right, "\x1b[C"},
    {"left", terminal::TerminalKey::Left, "\x1b[D"},
    {"home", terminal::TerminalKey::Home, "\x1b[H"},
    {"end", terminal::TerminalKey::End, "\x1b[F"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kKeySequences = {{
    {"tab", "\t"},
    {"enter", "\r"},
    {"space", " "},
    {"escape", "\x1b"},
    {"backspace", "\x7f"},
}};

// Compares ranges because std::isalpha depends on the locale and is undefined for negative char
// values.
bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::optional<std::string> key_to_terminal_bytes(const platform::ui::KeyDownEvent& event,
                                                 const TerminalKeyEncoder& encode) {
    const std::string& key = event.key();
    const auto& mods = event.modifiers();
    // Keeping the low five bits makes case irrelevant: 'c' (0x63) and 'C' (0x43) both give 3. Ctrl
    // with a digit falls through.
    if (mods.control && key.size() == 1 && is_ascii_letter(key[0]))
        return std::string(1, static_cast<char>(key[0] & 0x1f));
    for (const ModalKey& modal : kModalKeys) {
        if (key != modal.name) continue;
        std::string bytes = encode ? encode(modal.key, {.shift = mods.shift, .alt = mods.alt, .ctrl = mods.control})
                                   : std::string();
        // Covers both a missing encoder and an empty answer; the modifiers are lost here.
        if (bytes.empty()) bytes = modal.plain;
        return bytes;
    }
    // Modifiers are not consulted, so Shift+Tab sends the same byte as Tab.
    for (const auto& [name, bytes] : kKeySequences) {
        if (key == name) return std::string(bytes);
    }
    const std::string& text = event.keystroke().text;
    if (!text.empty()) return text;
    return std::nullopt;
}

}  // namespace vantorel::shell
