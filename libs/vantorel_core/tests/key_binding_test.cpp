/*
 * Checks key bindings in four steps: reading text into a KeyBinding, printing it back, matching it
 * against a KeyPress, and the table that gives each ShortcutAction its name, default binding and
 * label key. The tests loop over local tables of cases, so a new rule usually needs just a new
 * row. Expected bindings are built field by field instead of by the parser, so a parsing error
 * cannot confirm itself. No state passes from one test to the next.
 */
#include "vantorel_core/text/key_binding.hpp"

#include <gtest/gtest.h>

namespace vantorel_core {
namespace {

// The flags are positional, in the order cmd, alt, shift. The key is stored as passed, so rows
// must spell it in lower case, the form parse returns.
KeyBinding binding(std::string key, bool cmd, bool alt, bool shift) {
    return KeyBinding{std::move(key), cmd, alt, shift};
}

TEST(KeyBinding, ParsesTheTextForm) {
    struct Case {
        std::string_view text;
        std::optional<KeyBinding> expected;
    };
    // Text is split at '+', modifier words count only in lower case, and the last part that is no
    // modifier becomes the key. So "Shift+a" first takes "Shift" as a key, then "a" replaces it
    // and the shift flag stays false. Empty parts are skipped ("alt++k", "+z+"), and a text that
    // leaves no key, such as "cmd++", gives nullopt.
    const Case cases[] = {
        {"cmd+alt+B", binding("b", true, true, false)},
        {"Cmd+P", binding("p", false, false, false)},  // "Cmd" is a key that "P" replaces
        {"super+shift+Enter", binding("enter", true, false, true)},
        {"mod+opt+x", binding("x", true, true, false)},
        {"meta+option+y", binding("y", true, true, false)},
        {"cmd+,", binding(",", true, false, false)},
        {"Shift+a", binding("a", false, false, false)},
        {"alt++k", binding("k", false, true, false)},
        {"+z+", binding("z", false, false, false)},
        {"cmd+Ä", binding("ä", true, false, false)},
        {"cmd+ x", binding(" x", true, false, false)},  // parts are not trimmed
        {"cmd++", std::nullopt},
        {"cmd+", std::nullopt},
        {"shift", std::nullopt},
        {"cmd+alt+shift", std::nullopt},
        {"", std::nullopt},
        {"cmd+a\x80\xEB!", std::nullopt},  // broken UTF-8, whose loose decoding would lower to "a+!"
        {"cmd+\xC3", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyBinding::parse(c.text), c.expected) << "'" << c.text << "'";
}

TEST(KeyBinding, PrintsModifiersInFixedOrderAndParsesBack) {
    struct Case {
        KeyBinding binding;
        std::string_view text;
    };
    const Case cases[] = {
        {binding("b", true, true, false), "cmd+alt+b"},      {binding("p", true, false, true), "cmd+shift+p"},
        {binding("k", false, true, true), "alt+shift+k"},    {binding("f", false, false, false), "f"},
        {binding("x", true, true, true), "cmd+alt+shift+x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.binding.to_text(), c.text);
        // Parses the expected text, so together with the check above it proves a round trip. That
        // holds because the keys here are already in lower case.
        EXPECT_EQ(KeyBinding::parse(c.text), c.binding) << c.text;
    }
}

TEST(KeyBinding, MatchesExactModifiersAndKeyWithoutAsciiCase) {
    const KeyBinding cmd_b = binding("b", true, false, false);
    struct Case {
        KeyBinding binding;
        KeyPress press;
        bool expected;
    };
    // Modifiers must be equal, not merely present: cmd+b refuses a press with shift or alt added
    // just as it refuses one without primary. A blocking modifier refuses a press that otherwise
    // fits, and an empty key matches nothing, not even an empty press.
    const Case cases[] = {
        {cmd_b, {.primary = true, .key = "B"}, true},
        {cmd_b, {.primary = true, .key = "b"}, true},
        {cmd_b, {.primary = true, .shift = true, .key = "B"}, false},
        {cmd_b, {.primary = true, .alt = true, .key = "b"}, false},
        {cmd_b, {.key = "b"}, false},
        {cmd_b, {.primary = true, .blocking_modifier = true, .key = "b"}, false},
        {cmd_b, {.primary = true, .key = "bb"}, false},
        {binding("", true, false, false), {.primary = true, .key = ""}, false},
        {binding("ä", true, false, false), {.primary = true, .key = "Ä"}, false},  // only ASCII is folded
        {binding("enter", true, false, true), {.primary = true, .shift = true, .key = "Enter"}, true},
        {binding(",", true, false, false), {.primary = true, .key = ","}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.binding.matches(c.press), c.expected) << c.binding.to_text() << " vs " << c.press.key;
    }
}

TEST(ShortcutAction, NamesDefaultsAndLabels) {
    struct Row {
        ShortcutAction action;
        std::string_view name;
        std::string_view text;
        std::string_view label_key;
    };
    // Rows must stand in the order of ShortcutAction::all(), because the loop pairs them by index.
    // The label key is not always "kb." plus the name: settings has kb.open_settings.
    const Row rows[] = {
        {ShortcutAction::Workspace, "workspace", "cmd+1", "kb.workspace"},
        {ShortcutAction::Workbench, "workbench", "cmd+2", "kb.workbench"},
        {ShortcutAction::LeftPanel, "left_panel", "cmd+b", "kb.left_panel"},
        {ShortcutAction::RightPanel, "right_panel", "cmd+alt+b", "kb.right_panel"},
        {ShortcutAction::Palette, "palette", "cmd+shift+p", "kb.palette"},
        {ShortcutAction::Settings, "settings", "cmd+,", "kb.open_settings"},
        {ShortcutAction::FilePicker, "file_picker", "cmd+p", "kb.file_picker"},
        {ShortcutAction::Search, "search", "cmd+f", "kb.search"},
    };
    // Stops the test on a count mismatch, before the loop could index past the end of all(). It
    // also makes an action added without a row fail here.
    ASSERT_EQ(std::size(rows), ShortcutAction::all().size());
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(ShortcutAction::all()[i], row.action);
        EXPECT_EQ(row.action.name(), row.name);
        EXPECT_EQ(row.action.default_binding().to_text(), row.text);
        EXPECT_EQ(KeyBinding::parse(row.text), row.action.default_binding()) << row.text;
        EXPECT_EQ(row.action.label_key(), row.label_key);
        EXPECT_EQ(ShortcutAction::from_name(row.name), row.action);
    }
}

TEST(ShortcutAction, FromNameIsExact) {
    EXPECT_EQ(ShortcutAction::from_name("file_picker"), ShortcutAction::FilePicker);
    // Differing case, a trailing blank, an empty name and an unknown word all give nullopt;
    // nothing is trimmed or folded.
    for (const std::string_view name : {"File_Picker", "FILE_PICKER", "", "terminal", "search "}) {
        EXPECT_EQ(ShortcutAction::from_name(name), std::nullopt) << "'" << name << "'";
    }
}

}  // namespace
}  // namespace vantorel_core
