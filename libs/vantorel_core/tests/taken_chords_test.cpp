/*
 * Checks the two questions asked about a key chord: whether a shortcut action may take it, and
 * which chord a loosely written label stands for. The first goes from the chord's text through
 * KeyBinding::parse to chord_refusal, which weighs it against the fixed keys and the chords other
 * actions hold at that moment. The second goes through meant_chord, which accepts spellings such
 * as "Ctrl+S" and "control+alt+b".
 */
#include "vantorel_core/text/taken_chords.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

using Reason = ChordRefusal::Reason;

// The chords a shortcut may take, and those it may not with who holds them.
TEST(TakenChords, AChordIsRefusedNamingWhoHoldsIt) {
    struct Case {
        ShortcutAction action;
        std::string chord;
        // Holds only the changed bindings. An action missing here keeps its default chord, which
        // is why cmd+p is refused to Palette when the map is empty.
        std::map<ShortcutAction::Value, KeyBinding> bindings;
        // Empty when the action may take the chord.
        std::optional<ChordRefusal> refusal;
    };
    // Shift alone does not count as a modifier, but alt alone does. Fixed keys match on the whole
    // chord, so cmd+s is refused while cmd+shift+s and cmd+alt+s are free. Moving FilePicker to
    // cmd+o frees cmd+p for Palette and takes cmd+o in its place. The action comes third in
    // ChordRefusal, so the OtherAction rows have to fill the second place as well.
    const std::vector<Case> cases = {
        {ShortcutAction::Search, "s", {}, ChordRefusal{Reason::NoModifier}},
        {ShortcutAction::Search, "shift+s", {}, ChordRefusal{Reason::NoModifier}},
        {ShortcutAction::Search, "cmd+s", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Save}},
        {ShortcutAction::Search, "cmd+c", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Copy}},
        {ShortcutAction::Search, "cmd+v", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+x", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+z", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+shift+z", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+a", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+w", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Close}},
        {ShortcutAction::Search, "cmd+q", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Quit}},
        {ShortcutAction::Search, "cmd+shift+n", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::NewWindow}},
        {ShortcutAction::Search, "cmd+grave", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Terminal}},
        {ShortcutAction::Search, "cmd+enter", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Send}},
        {ShortcutAction::Search, "cmd+alt+left", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Move}},
        {ShortcutAction::Search, "alt+backspace", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Search, "cmd+shift+right", {}, ChordRefusal{Reason::FixedKey, FixedKeyUse::Edit}},
        {ShortcutAction::Palette, "cmd+1", {}, ChordRefusal{Reason::OtherAction, FixedKeyUse::Edit, ShortcutAction::Workspace}},
        {ShortcutAction::Palette, "cmd+p", {}, ChordRefusal{Reason::OtherAction, FixedKeyUse::Edit, ShortcutAction::FilePicker}},
        {ShortcutAction::Palette, "cmd+p", {{ShortcutAction::FilePicker, {"o", true, false, false}}}, std::nullopt},
        {ShortcutAction::Palette, "cmd+o", {{ShortcutAction::FilePicker, {"o", true, false, false}}},
         ChordRefusal{Reason::OtherAction, FixedKeyUse::Edit, ShortcutAction::FilePicker}},
        {ShortcutAction::Search, "cmd+f", {}, std::nullopt},
        {ShortcutAction::Search, "cmd+k", {}, std::nullopt},
        {ShortcutAction::Search, "alt+s", {}, std::nullopt},
        {ShortcutAction::Search, "cmd+alt+s", {}, std::nullopt},
        {ShortcutAction::Search, "cmd+shift+s", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action.name()) + " = " + c.chord);
        const std::optional<KeyBinding> chord = KeyBinding::parse(c.chord);
        // The next line dereferences the chord, so a row that does not parse has to end the test
        // here.
        ASSERT_TRUE(chord);
        EXPECT_EQ(chord_refusal(c.action, *chord, c.bindings), c.refusal);
    }
}

}  // namespace
}  // namespace vantorel_core

namespace vantorel_core {
namespace {

TEST(TakenChords, TheChordAPersonMeantReadsLabelWords) {
    // The flags after the key are cmd, alt and shift, in that order. The words ctrl, control and
    // cmd all set the first one, letter case is ignored, and the empty parts in "++x" are skipped,
    // which leaves a bare x.
    const std::pair<std::string, KeyBinding> cases[] = {
        {"ctrl+s", {"s", true, false, false}},       {"Ctrl+S", {"s", true, false, false}},
        {"Shift+a", {"a", false, false, true}},      {"Ctrl+Shift+P", {"p", true, false, true}},
        {"control+alt+b", {"b", true, true, false}}, {"cmd+k", {"k", true, false, false}},
        {"Alt+F4", {"f4", false, true, false}},      {"++x", {"x", false, false, false}},
    };
    for (const auto& [text, chord] : cases) EXPECT_EQ(meant_chord(text), chord) << text;
}

}  // namespace
}  // namespace vantorel_core
