#pragma once
// The chords a rebindable shortcut may not take: a chord without Ctrl or Alt (it would take plain typing
// from every text field), a chord one of the window's fixed keys holds (the window's own keys, the editor's,
// the text fields' editing keys and the terminal's), and a chord another action holds, by the user's binding
// or by its built-in one. A binding that broke this would run its action in place of what the key's label
// and the help card promise.

#include <map>
#include <optional>
#include <string_view>

#include "vantorel_core/text/key_binding.hpp"

namespace vantorel_core {

// What a fixed key does, in the words the window names it by.
enum class FixedKeyUse { Quit, NewWindow, Close, Terminal, Send, Move, Save, Edit, Copy };
// The UI text key of that use ("kb.fixed.save", …).
std::string_view fixed_key_use_text_key(FixedKeyUse use);

// The fixed key that holds `chord`, when one does.
std::optional<FixedKeyUse> fixed_key_holding(const KeyBinding& chord);

struct ChordRefusal {
    enum class Reason { NoModifier, FixedKey, OtherAction };
    Reason reason = Reason::NoModifier;
    FixedKeyUse use = FixedKeyUse::Edit;                // the fixed key's use, for FixedKey
    ShortcutAction holder = ShortcutAction::Workspace;  // the action holding it, for OtherAction

    friend bool operator==(const ChordRefusal&, const ChordRefusal&) = default;
};

// The chord a person meant by a text written the way the window labels keys ("Ctrl+S", "Shift+A"): parts
// separated by "+", the modifier words in any case, "ctrl" and "control" for the primary modifier as "cmd"
// is. What the settings toast offers to write in place of a chord the settings reader took as a bare key.
KeyBinding meant_chord(std::string_view text);

// Why `chord` cannot be `action`'s binding; none when it may be. `bindings` holds the user's bindings
// (overrides only): an action without one holds its built-in chord. The action's own chords never count.
std::optional<ChordRefusal> chord_refusal(ShortcutAction action, const KeyBinding& chord,
                                          const std::map<ShortcutAction::Value, KeyBinding>& bindings);

}  // namespace vantorel_core
