/*
 * Decides whether a key chord may be bound to an action. meant_chord turns written text into a
 * KeyBinding, and chord_refusal gives the first reason against a chord: no Ctrl or Alt, a fixed
 * use, or another action that holds it. Key and all three modifiers have to match for a chord to
 * count as taken, so adding Shift can make it free.
 */
#include "vantorel_core/text/taken_chords.hpp"

#include <array>

#include "vantorel_core/text/text.hpp"

namespace vantorel_core {

namespace {

// One chord with a fixed use. key is compared as text, so it is written in lower case as
// meant_chord yields it, and a key with two names, such as "grave" and "`", needs a row for each.
struct FixedKey {
    std::string_view key;
    bool cmd;
    bool alt;
    bool shift;
    FixedKeyUse use;
};

// The key dispatcher's fixed keys that carry Ctrl or Alt, as the window's, the editor's, the text fields'
// and the terminal's tables handle them. The text fields move the caret and extend the selection with the
// same keys and Shift, so both forms are listed.
constexpr std::array kFixedKeys = {
    FixedKey{"q", true, false, false, FixedKeyUse::Quit},
    FixedKey{"n", true, false, true, FixedKeyUse::NewWindow},
    FixedKey{"w", true, false, false, FixedKeyUse::Close},
    FixedKey{"grave", true, false, false, FixedKeyUse::Terminal},
    FixedKey{"`", true, false, false, FixedKeyUse::Terminal},
    FixedKey{"enter", true, false, false, FixedKeyUse::Send},
    FixedKey{"left", true, true, false, FixedKeyUse::Move},
    FixedKey{"right", true, true, false, FixedKeyUse::Move},
    FixedKey{"up", true, true, false, FixedKeyUse::Move},
    FixedKey{"down", true, true, false, FixedKeyUse::Move},
    FixedKey{"s", true, false, false, FixedKeyUse::Save},
    FixedKey{"c", true, false, false, FixedKeyUse::Copy},
    FixedKey{"a", true, false, false, FixedKeyUse::Edit},
    FixedKey{"v", true, false, false, FixedKeyUse::Edit},
    FixedKey{"x", true, false, false, FixedKeyUse::Edit},
    FixedKey{"z", true, false, false, FixedKeyUse::Edit},
    FixedKey{"z", true, false, true, FixedKeyUse::Edit},
    FixedKey{"up", true, false, false, FixedKeyUse::Edit},
    FixedKey{"up", true, false, true, FixedKeyUse::Edit},
    FixedKey{"down", true, false, false, FixedKeyUse::Edit},
    FixedKey{"down", true, false, true, FixedKeyUse::Edit},
    FixedKey{"left", true, false, false, FixedKeyUse::Edit},
    FixedKey{"left", true, false, true, FixedKeyUse::Edit},
    FixedKey{"right", true, false, false, FixedKeyUse::Edit},
    FixedKey{"right", true, false, true, FixedKeyUse::Edit},
    FixedKey{"backspace", true, false, false, FixedKeyUse::Edit},
    FixedKey{"tab", true, false, false, FixedKeyUse::Edit},
    FixedKey{"left", false, true, false, FixedKeyUse::Edit},
    FixedKey{"left", false, true, true, FixedKeyUse::Edit},
    FixedKey{"right", false, true, false, FixedKeyUse::Edit},
    FixedKey{"right", false, true, true, FixedKeyUse::Edit},
    FixedKey{"backspace", false, true, false, FixedKeyUse::Edit},
};

bool same_chord(const KeyBinding& a, const KeyBinding& b) {
    return a.key == b.key && a.cmd == b.cmd && a.alt == b.alt && a.shift == b.shift;
}

}  // namespace

std::string_view fixed_key_use_text_key(FixedKeyUse use) {
    switch (use) {
        case FixedKeyUse::Quit: return "kb.fixed.quit";
        case FixedKeyUse::NewWindow: return "kb.fixed.new_window";
        case FixedKeyUse::Close: return "kb.fixed.close";
        case FixedKeyUse::Terminal: return "kb.fixed.terminal";
        case FixedKeyUse::Send: return "kb.fixed.send";
        case FixedKeyUse::Move: return "kb.fixed.move";
        case FixedKeyUse::Save: return "kb.fixed.save";
        case FixedKeyUse::Edit: return "kb.fixed.edit";
        case FixedKeyUse::Copy: return "kb.fixed.copy";
    }
    // Reached only if use holds none of the listed values.
    return "kb.fixed.edit";
}

std::optional<FixedKeyUse> fixed_key_holding(const KeyBinding& chord) {
    // The match is exact: Ctrl+C is found as Copy, while Ctrl+Shift+C has no row and is free here.
    for (const FixedKey& fixed : kFixedKeys) {
        if (same_chord(chord, KeyBinding{std::string(fixed.key), fixed.cmd, fixed.alt, fixed.shift})) return fixed.use;
    }
    return std::nullopt;
}

// Splits at plus signs, so "Ctrl+Shift+P" gives cmd, shift and the key "p". Modifiers may come in
// any order. Of several other parts the last becomes the key, and with none the key keeps its
// default.
KeyBinding meant_chord(std::string_view text) {
    KeyBinding chord;
    while (!text.empty()) {
        const std::size_t plus = text.find('+');
        const std::string part = to_lower(text.substr(0, plus));
        text = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
        // Empty parts come from doubled, leading or trailing plus signs and add nothing.
        if (part.empty()) continue;
        // These names share one flag, so "ctrl+k" and "cmd+k" give the same chord.
        if (part == "cmd" || part == "mod" || part == "meta" || part == "super" || part == "ctrl" || part == "control")
            chord.cmd = true;
        else if (part == "alt" || part == "opt" || part == "option")
            chord.alt = true;
        else if (part == "shift")
            chord.shift = true;
        else
            chord.key = part;
    }
    return chord;
}

std::optional<ChordRefusal> chord_refusal(ShortcutAction action, const KeyBinding& chord,
                                          const std::map<ShortcutAction::Value, KeyBinding>& bindings) {
    // Shift does not count here, so Shift+P alone is refused.
    if (!chord.cmd && !chord.alt) return ChordRefusal{ChordRefusal::Reason::NoModifier};
    if (const std::optional<FixedKeyUse> use = fixed_key_holding(chord))
        return ChordRefusal{ChordRefusal::Reason::FixedKey, *use};
    for (const ShortcutAction other : ShortcutAction::all()) {
        // An action may keep the chord it already has.
        if (other == action) continue;
        const auto bound = bindings.find(other);
        // Without an entry the action holds its default. Once it is bound elsewhere it no longer
        // does, and that default is open to other actions.
        const KeyBinding held = bound != bindings.end() ? bound->second : other.default_binding();
        // Edit only fills the slot between the reason and the action; it says nothing about the
        // chord.
        if (same_chord(chord, held)) return ChordRefusal{ChordRefusal::Reason::OtherAction, FixedKeyUse::Edit, other};
    }
    return std::nullopt;
}

}  // namespace vantorel_core
