/*
 * Turns shortcut text into a binding and back, and tests bindings against key presses. A fixed
 * table gives each action its name, default keys and label key. Parsing lower-cases the key, and
 * matching ignores ASCII case as well.
 */
#include "vantorel_core/text/key_binding.hpp"

#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

struct ActionRow {
    std::string_view name;
    std::string_view key;
    bool alt;
    bool shift;
    std::string_view label_key;
};

// Rows are looked up by an action's value_, so their order must follow those values. The keys "b"
// and "p" each appear twice and are told apart by alt or shift.
constexpr std::array<ActionRow, ShortcutAction::kCount> kActions = {{
    {"workspace", "1", false, false, "kb.workspace"},
    {"workbench", "2", false, false, "kb.workbench"},
    {"left_panel", "b", false, false, "kb.left_panel"},
    {"right_panel", "b", true, false, "kb.right_panel"},
    {"palette", "p", false, true, "kb.palette"},
    {"settings", ",", false, false, "kb.open_settings"},
    {"file_picker", "p", false, false, "kb.file_picker"},
    {"search", "f", false, false, "kb.search"},
}};

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // Bytes outside A to Z pass unchanged, so non-ASCII characters must match exactly.
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

}  // namespace

std::string KeyBinding::to_text() const {
    std::string text;
    if (cmd)
        text += "cmd+";
    if (alt)
        text += "alt+";
    if (shift)
        text += "shift+";
    text += key;
    return text;
}

std::optional<KeyBinding> KeyBinding::parse(std::string_view text) {
    // A text that is not UTF-8 names no key: lower-casing broken bytes could make up a '+' or a capital.
    if (!is_valid_utf8(text))
        return std::nullopt;
    KeyBinding binding;
    bool has_key = false;
    while (!text.empty()) {
        const std::size_t plus = text.find('+');
        const std::string_view part = text.substr(0, plus);
        // The last part needs its own case: npos + 1 wraps to 0, which would hand back the same
        // text and loop forever.
        text = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
        if (part.empty())
            continue;
        if (part == "cmd" || part == "mod" || part == "meta" || part == "super") {
            binding.cmd = true;
        } else if (part == "alt" || part == "opt" || part == "option") {
            binding.alt = true;
        } else if (part == "shift") {
            binding.shift = true;
        } else {
            // A later key replaces an earlier one, so "a+b" yields "b".
            binding.key = to_lower(part);
            has_key = true;
        }
    }
    if (!has_key)
        return std::nullopt;
    return binding;
}

bool KeyBinding::matches(const KeyPress& press) const {
    if (press.blocking_modifier || key.empty())
        return false;
    // Modifiers must agree exactly, held or not. This keeps cmd+shift+p from also firing a binding
    // for cmd+p.
    if (press.primary != cmd || press.alt != alt || press.shift != shift)
        return false;
    return equal_ignoring_ascii_case(press.key, key);
}

// The name must match a table row exactly, including case; an unknown name gives nullopt.
std::optional<ShortcutAction> ShortcutAction::from_name(std::string_view name) {
    for (const ShortcutAction action : all()) {
        if (action.name() == name)
            return action;
    }
    return std::nullopt;
}

std::string_view ShortcutAction::name() const {
    return kActions[value_].name;
}

KeyBinding ShortcutAction::default_binding() const {
    const ActionRow& row = kActions[value_];
    // Every default takes cmd, which the table therefore leaves out: the right_panel row becomes
    // "cmd+alt+b" in to_text.
    return KeyBinding{std::string(row.key), true, row.alt, row.shift};
}

std::string_view ShortcutAction::label_key() const {
    return kActions[value_].label_key;
}

}  // namespace vantorel_core
