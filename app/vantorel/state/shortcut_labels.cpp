/*
 * Turns key bindings into the text shown to the user. binding_words fixes the order of modifiers
 * and key, and join_shortcut_parts writes each word in its display form, so whole labels and
 * single key caps agree. The refusal text builds on the same labels.
 */
#include "state/shortcut_labels.hpp"

#include "state/root_view.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::shell {

std::string join_shortcut_parts(const std::vector<std::string_view>& parts) {
    std::string label;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string_view part = parts[i];
        if (i > 0) label += '+';
        // The match is exact and in lower case, so a key already in upper case passes through
        // unchanged.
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

namespace {

// "mod", "alt", "shift" as the binding holds them, then the key in upper case.
std::vector<std::string> binding_words(const vantorel_core::KeyBinding& binding) {
    // A binding with cmd, shift and key "p" gives "mod", "shift", "P", which is joined as
    // "Ctrl+Shift+P".
    std::vector<std::string> words;
    if (binding.cmd) words.emplace_back("mod");
    if (binding.alt) words.emplace_back("alt");
    if (binding.shift) words.emplace_back("shift");
    words.push_back(vantorel_core::to_upper(binding.key));
    return words;
}

}  // namespace

std::string keystroke_label(const vantorel_core::KeyBinding& binding) {
    const std::vector<std::string> words = binding_words(binding);
    // The views point into words, which must live until the join returns.
    return join_shortcut_parts(std::vector<std::string_view>(words.begin(), words.end()));
}

std::vector<std::string> keystroke_parts(const vantorel_core::KeyBinding& binding) {
    std::vector<std::string> parts;
    // Joining a single word adds no plus sign and only applies the display spelling.
    for (const std::string& word : binding_words(binding)) parts.push_back(join_shortcut_parts({word}));
    return parts;
}

std::string shortcut_label(const RootView& view, vantorel_core::ShortcutAction action) {
    return keystroke_label(view.shortcut_binding(action));
}

std::string chord_refusal_text(vantorel_core::Language language, const vantorel_core::KeyBinding& chord,
                               const vantorel_core::ChordRefusal& refusal) {
    using Reason = vantorel_core::ChordRefusal::Reason;
    switch (refusal.reason) {
        case Reason::FixedKey:
            return vantorel_core::i18n_lookup_with2(
                language, "kb.taken_by_fixed", keystroke_label(chord),
                vantorel_core::i18n_lookup(language, vantorel_core::fixed_key_use_text_key(refusal.use)));
        case Reason::OtherAction:
            return vantorel_core::i18n_lookup_with2(language, "kb.taken_by_action", keystroke_label(chord),
                                                    vantorel_core::i18n_lookup(language, refusal.holder.label_key()));
        // Falls through to the empty text, which callers must take as nothing to show.
        case Reason::NoModifier: break;
    }
    return {};
}

}  // namespace vantorel::shell
