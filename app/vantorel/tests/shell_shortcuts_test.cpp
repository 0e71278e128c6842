// The window shortcuts: their labels, which key each uses, what each does, and the terminal's key bytes.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/events.hpp"
#include "shell/key_dispatch.hpp"
#include "shell/terminal_keys.hpp"
#include "shell_key_host.hpp"
#include "state/shortcut_labels.hpp"
#include "terminal/screen_model.hpp"
#include "vantorel_core/text/key_binding.hpp"

namespace {

using vantorel::shell::RootView;
using vantorel_core::KeyBinding;
using vantorel_core::ShortcutAction;
namespace ui = platform::ui;

TEST(ShortcutLabels, KeystrokeLabelOfBindings) {
    struct Case {
        // After the key come three flags, in the order Ctrl, Alt, Shift. The case with only the
        // second one set gives "Alt+1".
        KeyBinding binding;
        std::string label;
    };
    // The label lists the modifiers as Ctrl, Alt, Shift and puts the key last in capitals. That
    // covers named keys, so "enter" becomes "ENTER", and letters beyond ASCII, so "é" becomes "É".
    const std::vector<Case> cases = {
        {{"1", false, true, false}, "Alt+1"},
        {{"b", true, true, false}, "Ctrl+Alt+B"},
        {{"p", true, false, true}, "Ctrl+Shift+P"},
        {{",", true, false, false}, "Ctrl+,"},
        {{"enter", true, true, true}, "Ctrl+Alt+Shift+ENTER"},
        {{"é", true, false, false}, "Ctrl+É"},
        {{"k", false, false, false}, "K"},
    };
    for (const Case& c : cases) EXPECT_EQ(vantorel::shell::keystroke_label(c.binding), c.label) << c.binding.to_text();
}

TEST(ShortcutLabels, JoinWritesModifierPartsAndKeepsTheRest) {
    struct Case {
        std::vector<std::string_view> parts;
        std::string label;
    };
    // Known modifier names are rewritten, and "mod" becomes "Ctrl" like "ctrl". Other parts stay
    // as written, so "enter" is not capitalised as it is in a keystroke label. An empty part still
    // counts for the separator, which gives "+x", and no parts give an empty label.
    const std::vector<Case> cases = {
        {{"ctrl", "shift", "K"}, "Ctrl+Shift+K"},
        {{"mod", "alt", "enter"}, "Ctrl+Alt+enter"},
        {{"Ctrl", "Esc"}, "Ctrl+Esc"},
        {{"shift"}, "Shift"},
        {{"", "x"}, "+x"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(vantorel::shell::join_shortcut_parts(c.parts), c.label) << c.label;
}

// The key is the name of the key pressed and the text is what it would type. They are separate
// because a key such as "up" types nothing, and Ctrl with a letter arrives with empty text.
ui::KeyDownEvent key_event(std::string key, std::string text, ui::Modifiers modifiers = {}) {
    return ui::KeyDownEvent(ui::Keystroke{std::move(key), std::move(text), modifiers});
}

// Every key in the default modes: the fixed bytes, the cursor keys, Home and End in their CSI forms.
TEST(TerminalKeys, BytesOfKeysInTheDefaultModes) {
    struct Case {
        std::string name;
        ui::KeyDownEvent event;
        // No value means that the key sends nothing to the terminal, as for F5 or Shift pressed
        // alone.
        std::optional<std::string> bytes;
    };
    const ui::Modifiers ctrl{.control = true};
    // Ctrl with a letter sends the letter's place in the alphabet: c is 3, z is 26 or 0x1a, and a
    // capital A still gives 1. Ctrl with a digit has no such code, so its text is sent if there is
    // any. Alt adds nothing, and alt-b sends a plain "b".
    const std::vector<Case> cases = {
        {"ctrl-c", key_event("c", "", ctrl), std::string("\x03")},
        {"ctrl-a", key_event("a", "", ctrl), std::string("\x01")},
        {"ctrl-z", key_event("z", "", ctrl), std::string("\x1a")},
        {"ctrl-shift-A", key_event("A", "", {.control = true, .shift = true}), std::string("\x01")},
        {"ctrl-1 with text", key_event("1", "1", ctrl), std::string("1")},
        {"ctrl-1 without text", key_event("1", "", ctrl), std::nullopt},
        {"up", key_event("up", ""), std::string("\x1b[A")},
        {"down", key_event("down", ""), std::string("\x1b[B")},
        {"right", key_event("right", ""), std::string("\x1b[C")},
        {"left", key_event("left", ""), std::string("\x1b[D")},
        {"home", key_event("home", ""), std::string("\x1b[H")},
        {"end", key_event("end", ""), std::string("\x1b[F")},
        {"tab", key_event("tab", ""), std::string("\t")},
        {"enter", key_event("enter", ""), std::string("\r")},
        {"space", key_event("space", " "), std::string(" ")},
        {"escape", key_event("escape", ""), std::string("\x1b")},
        {"backspace", key_event("backspace", ""), std::string("\x7f")},
        {"shift-a", key_event("a", "A", {.shift = true}), std::string("A")},
        {"alt-b", key_event("b", "b", {.alt = true}), std::string("b")},
        {"hangul", key_event("ㅎ", "ㅎ"), std::string("ㅎ")},
        {"delete", key_event("delete", ""), std::nullopt},
        {"f5", key_event("f5", ""), std::nullopt},
        {"bare shift", key_event("shift", "", {.shift = true}), std::nullopt},
    };
    // Nothing is fed to this screen, so its modes are the defaults throughout the loop.
    terminal::ScreenModel screen(14, 80);
    // Keeps a reference to the screen, which therefore has to outlive the encoder.
    const vantorel::shell::TerminalKeyEncoder encode = [&](terminal::TerminalKey key, terminal::KeyModifiers mods) {
        return screen.key_bytes(key, mods);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vantorel::shell::key_to_terminal_bytes(c.event, encode), c.bytes) << c.name;
        // Without a screen to ask, the same bytes.
        EXPECT_EQ(vantorel::shell::key_to_terminal_bytes(c.event, {}), c.bytes) << c.name << " without a screen";
    }
}

// The cursor keys, Home and End follow the program's modes and carry their modifiers; the other keys
// keep their bytes whatever the modes.
TEST(TerminalKeys, CursorKeysFollowTheProgramsModes) {
    struct Case {
        std::string name;
        // Fed to the screen before the key is pressed. An empty text leaves the default modes in
        // place.
        std::string modes;  // what the program printed
        ui::KeyDownEvent event;
        std::string bytes;
    };
    // The first sequence turns on application cursor keys, the second the application keypad. From
    // then on a plain cursor key starts with ESC O in place of ESC [.
    const std::string application = "\x1b[?1h\x1b=";  // what curses prints in keypad mode
    // A modified cursor key carries a number after "1;", which is 1 plus 1 for Shift, 2 for Alt
    // and 4 for Ctrl. Ctrl gives 5, Shift 2, Alt 3, and Ctrl with Shift 6. This form stays the
    // same in application mode, and "\x1b[?1l" brings the plain keys back to ESC [.
    const std::vector<Case> cases = {
        {"up, application", application, key_event("up", ""), "\x1bOA"},
        {"down, application", application, key_event("down", ""), "\x1bOB"},
        {"right, application", application, key_event("right", ""), "\x1bOC"},
        {"left, application", application, key_event("left", ""), "\x1bOD"},
        {"home, application", application, key_event("home", ""), "\x1bOH"},
        {"end, application", application, key_event("end", ""), "\x1bOF"},
        {"up, back to normal", application + "\x1b[?1l", key_event("up", ""), "\x1b[A"},
        {"ctrl-up", "", key_event("up", "", {.control = true}), "\x1b[1;5A"},
        {"ctrl-up, application", application, key_event("up", "", {.control = true}), "\x1b[1;5A"},
        {"shift-left", "", key_event("left", "", {.shift = true}), "\x1b[1;2D"},
        {"alt-down", "", key_event("down", "", {.alt = true}), "\x1b[1;3B"},
        {"ctrl-shift-end", "", key_event("end", "", {.control = true, .shift = true}), "\x1b[1;6F"},
        {"enter, application", application, key_event("enter", ""), "\r"},
        {"tab, application", application, key_event("tab", ""), "\t"},
        {"backspace, application", application, key_event("backspace", ""), "\x7f"},
        {"ctrl-c, application", application, key_event("c", "", {.control = true}), "\x03"},
        {"text, application", application, key_event("5", "5"), "5"},
    };
    for (const Case& c : cases) {
        // A new screen for each case, because modes stay set once fed and would carry over into
        // the next one.
        terminal::ScreenModel screen(14, 80);
        screen.feed(c.modes);
        const auto bytes = vantorel::shell::key_to_terminal_bytes(
            c.event, [&](terminal::TerminalKey key, terminal::KeyModifiers mods) { return screen.key_bytes(key, mods); });
        // The expected bytes are wrapped so that a key which sends nothing fails the comparison
        // instead of being dereferenced.
        EXPECT_EQ(bytes, std::optional<std::string>(c.bytes)) << c.name;
    }
}

// gtest builds a new fixture, and so a new host, for each test. Cases that loop inside one test
// share theirs.
class ShortcutTest : public ::testing::Test {
  protected:
    vantorel::testing::KeyHost host;

    // Runs the action on the live view and returns what run_shortcut reports: true when the
    // shortcut did something, closing a panel included, and false when it had no effect. The
    // result is written from inside the callback, so with_view has to call it before returning.
    bool run(ShortcutAction action) {
        bool result = false;
        host.with_view([&](RootView& view, auto&) { result = view.run_shortcut(action); });
        return result;
    }
};

TEST_F(ShortcutTest, ShortcutBindingIsTheUsersElseTheDefault) {
    // parse() gives an optional, and the dereference relies on this text being a valid binding.
    host.set([](RootView& view) { view.key_bindings[ShortcutAction::Palette] = *KeyBinding::parse("cmd+shift+k"); });
    const RootView& view = host.view();
    EXPECT_EQ(view.shortcut_binding(ShortcutAction::Palette).to_text(), "cmd+shift+k");
    // Returns the binding and not a yes or no: the user's own one if set, and no value for an
    // action still on its default.
    EXPECT_EQ(view.has_custom_binding(ShortcutAction::Palette), KeyBinding::parse("cmd+shift+k"));
    EXPECT_EQ(view.shortcut_binding(ShortcutAction::FilePicker).to_text(), "cmd+p");
    EXPECT_EQ(view.shortcut_binding(ShortcutAction::RightPanel).to_text(), "cmd+alt+b");
    EXPECT_EQ(view.has_custom_binding(ShortcutAction::FilePicker), std::nullopt);
    // Bindings are stored with "cmd", and the label shows it as Ctrl: "cmd+alt+b" becomes
    // "Ctrl+Alt+B".
    EXPECT_EQ(vantorel::shell::keystroke_label(view.shortcut_binding(ShortcutAction::RightPanel)), "Ctrl+Alt+B");
}

// What each action changes, from a state the case prepares.
TEST_F(ShortcutTest, ActionsChangeTheirPanelsAndFlags) {
    struct Case {
        std::string name;
        ShortcutAction action;
        // Runs after the loop's common reset, so a case sets just what differs from that starting
        // state.
        std::function<void(RootView&)> before;
        std::function<void(const RootView&)> after;
    };
    const std::vector<Case> cases = {
        {"workspace", ShortcutAction::Workspace, [](RootView& v) { v.show_workbench = true; },
         [](const RootView& v) { EXPECT_FALSE(v.show_workbench); }},
        {"workbench", ShortcutAction::Workbench, [](RootView& v) { v.show_workbench = false; },
         [](const RootView& v) { EXPECT_TRUE(v.show_workbench); }},
        {"left panel", ShortcutAction::LeftPanel, [](RootView& v) { v.left_panel_open = true; },
         [](const RootView& v) { EXPECT_FALSE(v.left_panel_open); }},
        {"right panel", ShortcutAction::RightPanel, [](RootView& v) { v.side_panel_open = false; },
         [](const RootView& v) { EXPECT_TRUE(v.side_panel_open); }},
        {"palette opens empty", ShortcutAction::Palette,
         [](RootView& v) {
             // Leftovers of an earlier use. Opening has to clear them, or the palette would show
             // an old query with row 3 selected.
             v.palette_query = "old";
             v.palette_selection = 3;
             v.palette_marked_range = vantorel_core::ByteRange{0, 3};
         },
         [](const RootView& v) {
             EXPECT_TRUE(v.palette_open);
             EXPECT_EQ(v.palette_query, "");
             EXPECT_EQ(v.palette_selection, 0u);
             // The marked range points into the query, so it has to go when the query is emptied.
             EXPECT_FALSE(v.palette_marked_range);
         }},
        {"palette closes", ShortcutAction::Palette, [](RootView& v) { v.palette_open = true; },
         [](const RootView& v) { EXPECT_FALSE(v.palette_open); }},
        {"settings is set, not toggled", ShortcutAction::Settings, [](RootView& v) { v.settings_open = true; },
         [](const RootView& v) { EXPECT_TRUE(v.settings_open); }},
        {"file picker closes palette and search", ShortcutAction::FilePicker,
         [](RootView& v) {
             // Palette, search and file picker are not left open together: opening the picker
             // closes the other two.
             v.palette_open = true;
             v.search_open = true;
             v.file_picker_query = "main";
             v.file_picker_selection = 2;
             v.terminal_search_hits = {1, 4};
             v.terminal_search_index = 1;
         },
         [](const RootView& v) {
             EXPECT_FALSE(v.palette_open);
             EXPECT_FALSE(v.search_open);
             EXPECT_TRUE(v.file_picker_open);
             EXPECT_EQ(v.file_picker_query, "");
             EXPECT_EQ(v.file_picker_selection, 0u);
             // The hits and the index are cleared together, since an index of 1 into an empty list
             // would be out of range.
             EXPECT_TRUE(v.terminal_search_hits.empty());
             EXPECT_EQ(v.terminal_search_index, 0u);
         }},
        {"file picker closes itself", ShortcutAction::FilePicker, [](RootView& v) { v.file_picker_open = true; },
         [](const RootView& v) { EXPECT_FALSE(v.file_picker_open); }},
        {"search opens on the conversation", ShortcutAction::Search,
         [](RootView& v) {
             v.search_query = "old";
             v.search_selection = 2;
             v.terminal_search_hits = {3};
         },
         [](const RootView& v) {
             EXPECT_TRUE(v.search_open);
             // The reset leaves the composer focused and the terminal closed, which makes this the
             // conversation's search.
             EXPECT_FALSE(v.search_in_terminal);
             EXPECT_EQ(v.search_query, "");
             EXPECT_EQ(v.search_selection, 0u);
             EXPECT_TRUE(v.terminal_search_hits.empty());
         }},
        {"search opens on the terminal when the composer has no focus", ShortcutAction::Search,
         [](RootView& v) {
             // Both conditions are needed for the terminal's search: the terminal is open and the
             // focus is not in the composer.
             v.terminal_open = true;
             v.input_focused = false;
         },
         [](const RootView& v) {
             EXPECT_TRUE(v.search_open);
             EXPECT_TRUE(v.search_in_terminal);
         }},
        {"search with the terminal open and the composer focused is the conversation's", ShortcutAction::Search,
         [](RootView& v) {
             v.terminal_open = true;
             v.input_focused = true;
         },
         [](const RootView& v) {
             EXPECT_TRUE(v.search_open);
             EXPECT_FALSE(v.search_in_terminal);
         }},
        {"search over an active editor is the conversation's", ShortcutAction::Search,
         [](RootView& v) {
             // The same state that picks the terminal two cases earlier, plus a focused editor
             // with a file open, which turns the search back to the conversation.
             v.terminal_open = true;
             v.input_focused = false;
             v.editor_focused = true;
             v.open_file = vantorel_core::EditorDoc::open("a.txt", "/tmp/a.txt", "text", vantorel_core::DocAccess::Editable);
         },
         [](const RootView& v) {
             EXPECT_TRUE(v.search_open);
             EXPECT_FALSE(v.search_in_terminal);
         }},
        {"search closes an open bar", ShortcutAction::Search,
         [](RootView& v) {
             // The terminal would be the target if the bar were opening. An open bar is closed
             // whichever target the focus would choose.
             v.search_open = true;
             v.terminal_open = true;
             v.input_focused = false;
         },
         [](const RootView& v) { EXPECT_FALSE(v.search_open); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one view, so the flags that decide a shortcut's outcome are put back
        // first. Queries, selections, search hits and the two side panels are not, so a case that
        // depends on one of them must set it itself.
        host.set([](RootView& v) {
            v.palette_open = v.search_open = v.file_picker_open = v.settings_open = false;
            v.terminal_open = v.editor_focused = false;
            v.input_focused = v.show_workbench = true;
            v.open_file.reset();
        });
        host.set(c.before);
        // Also true for the cases that close a panel, and for settings that were already open.
        EXPECT_TRUE(run(c.action));
        c.after(host.view());
    }
}

TEST_F(ShortcutTest, SearchInWorkspaceModeWithTheTerminalClosedDoesNothing) {
    // The conversation is searched in the workbench, which is not shown, and the terminal is
    // closed, so the shortcut has no target.
    host.set([](RootView& v) {
        v.show_workbench = false;
        v.terminal_open = false;
        v.search_query = "keep";
    });
    EXPECT_FALSE(run(ShortcutAction::Search));
    EXPECT_FALSE(host.view().search_open);
    // Opening the bar would have emptied the query, so the kept text shows that the shortcut
    // stopped before changing anything.
    EXPECT_EQ(host.view().search_query, "keep");
    // The composer's focus sends search to the same rule even with the terminal open.
    host.set([](RootView& v) {
        v.terminal_open = true;
        v.input_focused = true;
    });
    EXPECT_FALSE(run(ShortcutAction::Search));
    EXPECT_FALSE(host.view().search_open);
}

TEST_F(ShortcutTest, PanelAndModeShortcutsAreSavedInTheSettings) {
    // Nothing here asks for a save, so running the shortcut must write the settings file by
    // itself.
    ASSERT_TRUE(run(ShortcutAction::Workspace));
    ASSERT_TRUE(run(ShortcutAction::LeftPanel));
    const std::string settings = testing_support::read_file(host.base.settings_file());
    // Looks for the exact text, including the space after the colon, so the check depends on how
    // the settings are formatted as well as on their values.
    EXPECT_NE(settings.find("\"active_shell\": \"workspace\""), std::string::npos) << settings;
    // The shortcut toggles the panel, which starts out open, so one press stores false.
    EXPECT_NE(settings.find("\"left_panel_open\": false"), std::string::npos) << settings;
}

}  // namespace
