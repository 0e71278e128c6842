#pragma once
// How the window shows a shortcut to the user: "Ctrl+Shift+P", "Alt+1". Every shortcut hint of the window
// (settings rows, dialogs, tooltips) is built from parts through `join_shortcut_parts`.

#include <string>
#include <string_view>
#include <vector>

#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/key_binding.hpp"
#include "vantorel_core/text/taken_chords.hpp"

namespace vantorel::shell {

class RootView;

// Joins the parts with "+", writing "ctrl" and "mod" as "Ctrl", "alt" as "Alt" and "shift" as "Shift";
// every other part stays as it is.
std::string join_shortcut_parts(const std::vector<std::string_view>& parts);

// The label of a binding: "mod" for Ctrl, "alt", "shift", in that order, then the key in upper case, joined
// by `join_shortcut_parts`.
std::string keystroke_label(const vantorel_core::KeyBinding& binding);
// The same parts, each as the label writes it ("Ctrl", "Alt", "Shift", the key): one key cap each.
std::vector<std::string> keystroke_parts(const vantorel_core::KeyBinding& binding);

// The label of the key the window uses for `action` now: the user's binding, else the built-in one. Every
// label that names a window shortcut (the top bar, the panel headers, the help card, the settings rows)
// reads it here, so a rebinding shows everywhere at once.
std::string shortcut_label(const RootView& view, vantorel_core::ShortcutAction action);

// Why `chord` is not taken, in the window's words: the fixed key's use or the action that holds it. Empty
// for a chord refused for having no Ctrl or Alt, which the recording passes over without a word.
std::string chord_refusal_text(vantorel_core::Language language, const vantorel_core::KeyBinding& chord,
                               const vantorel_core::ChordRefusal& refusal);

}  // namespace vantorel::shell
