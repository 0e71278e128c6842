#pragma once
// The eight window shortcuts the user can rebind, and the key binding they are bound to.
//
// A binding's text form ("cmd+alt+b") is what the settings key `keybinds` stores. The window keeps only the
// user's overrides; an action without one uses its built-in binding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantorel_core {

// One key press as the window's key dispatcher sees it.
struct KeyPress {
    bool primary = false;  // the platform's primary modifier (Ctrl here)
    bool alt = false;
    bool shift = false;
    bool blocking_modifier = false;  // a further modifier that no binding accepts
    std::string_view key;            // the key's name, e.g. "b", ",", "enter"
};

struct KeyBinding {
    std::string key;   // lower-case; an empty key matches nothing
    bool cmd = false;  // the primary modifier
    bool alt = false;
    bool shift = false;

    // "cmd+", "alt+", "shift+" for the set modifiers, always in this order, then the key.
    std::string to_text() const;

    // Reads the text form: parts separated by "+", empty parts skipped. "cmd", "mod", "meta", "super" set
    // cmd; "alt", "opt", "option" set alt; "shift" sets shift (all exact, case-sensitive); any other part is
    // the key, lower-cased, and a later one replaces an earlier one. Nothing when no part is a key.
    static std::optional<KeyBinding> parse(std::string_view text);

    // True when the press has no blocking modifier, the binding has a key, the three modifiers are exactly
    // the binding's, and the key names are equal with ASCII letters compared without case.
    bool matches(const KeyPress& press) const;

    friend bool operator==(const KeyBinding&, const KeyBinding&) = default;
};

class ShortcutAction {
  public:
    enum Value : std::uint8_t {
        Workspace,
        Workbench,
        LeftPanel,
        RightPanel,
        Palette,
        Settings,
        FilePicker,
        Search
    };
    static constexpr std::size_t kCount = 8;

    constexpr ShortcutAction(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }

    // All actions in their fixed order, the order of the settings file and of the key dispatcher.
    static constexpr std::array<ShortcutAction, kCount> all() {
        return {Workspace, Workbench, LeftPanel, RightPanel, Palette, Settings, FilePicker, Search};
    }
    // The action with this settings name, compared exactly.
    static std::optional<ShortcutAction> from_name(std::string_view name);

    // The settings name: "workspace", "workbench", "left_panel", "right_panel", "palette", "settings",
    // "file_picker", "search".
    std::string_view name() const;
    // The built-in binding: cmd with one key, and alt for right_panel, shift for palette.
    KeyBinding default_binding() const;
    // The UI text key of the action's label.
    std::string_view label_key() const;

  private:
    Value value_;
};

}  // namespace vantorel_core
