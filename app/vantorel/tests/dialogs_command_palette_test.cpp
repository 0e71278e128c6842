// The command palette as the window shows it: its rows for a query, the highlight under the keys, running a
// command by key or click, and what it leaves to the window beneath it.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogs_layers_host.hpp"
#include "engine/pane_agent_switch.hpp"
#include "engine_test_support.hpp"
#include "shell/state_writer.hpp"
#include "style/theme_color.hpp"
#include "testing/temp_dir.hpp"
#include "vantorel_core/state/palette.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::LayersHost;

// The id carries the command's index, not the row's position, so a command keeps its id when a
// query filters or reorders the list.
ui::ElementId row_id(std::size_t command) {
    return ui::ElementId("palette", command);
}

// The command indexes of the rows shown, top to bottom.
std::vector<std::size_t> shown_rows(LayersHost& host) {
    // Pairs of top edge and command index, so that plain sorting puts the rows in the order they
    // appear on screen.
    std::vector<std::pair<float, std::size_t>> found;
    // Every command is tried, and those filtered out simply find no element. For the query "세션"
    // the rows of 0 and 6 are found in index order, and the sort then gives {6, 0} because 6 is
    // drawn higher.
    for (std::size_t i = 0; i < vantorel_core::kPaletteCommands.size(); ++i)
        for (const ui::ElementInfo& row : host.window->find({row_id(i)}))
            found.emplace_back(row.bounds.top(), i);
    std::sort(found.begin(), found.end());
    std::vector<std::size_t> rows;
    for (const auto& [top, i] : found)
        rows.push_back(i);
    return rows;
}

// The command whose row carries the accent bar; none when no row does.
std::optional<std::size_t> highlighted(LayersHost& host) {
    std::optional<std::size_t> result;
    for (std::size_t i : shown_rows(host)) {
        const ui::ElementInfo row = host.window->element({row_id(i)});
        // The highlight is read from the drawn colours rather than from the selection in the view,
        // so this tests what the user sees.
        if (row.border_color == theme_color(14)) {
            // Checked before the assignment: a second highlighted row fails here, and the function
            // then returns the lower one.
            EXPECT_FALSE(result) << "one highlighted row at most";
            EXPECT_EQ(row.background, theme_color(4));
            result = i;
        } else {
            EXPECT_EQ(row.border_color, theme_color(2)) << "the bar of a plain row is the panel's colour";
        }
    }
    return result;
}

// Opens the palette by its shortcut, which also empties the query. A failed ASSERT leaves only
// this helper, so the calling test still runs on to its own checks.
void open_palette(LayersHost& host) {
    host.press("ctrl-shift-p");
    ASSERT_TRUE(host.view().palette_open);
}

TEST(CommandPalette, AnEmptyQueryListsTheSevenCommandsWithTheFirstHighlighted) {
    LayersHost host;
    open_palette(host);
    EXPECT_EQ(shown_rows(host), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    // The result is an optional, so this also fails when no row is highlighted.
    EXPECT_EQ(highlighted(host), 0u);
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"New session", "Create a session in the current project"},
        {"Open project", "Choose a folder"},
        {"Toggle terminal", "Bottom terminal panel"},
        {"Toggle side panel", "Files / Review / Todo"},
        {"Review changes", "git diff"},
        {"Open settings", "Preferences"},
        {"Fork session", "Duplicate the current session"},
    };
    // An element's text joins the title and the description with nothing between them, hence the
    // plain concatenation.
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(host.window->element({row_id(i)}).text, texts[i].first + texts[i].second) << i;
    EXPECT_EQ(host.window->element_with_text("Search commands…").text_color, theme_color(9));
    const ui::ElementInfo first = host.window->element({row_id(0)});
    // The accent bar that highlighted() looks for is this left border, 2 px wide.
    EXPECT_EQ(first.border_widths.left, 2.0f);
    EXPECT_GE(first.bounds.top(), 120.0f) << "the panel hangs 120 px below the top";
}

TEST(CommandPalette, TheQueryIsMatchedAgainstTheBuiltInLabels) {
    struct Case {
        std::string name;
        vantorel_core::Language language;
        std::string typed;
        std::vector<std::size_t> rows;
    };
    // The expected rows are in display order, which is not always index order: "세션" puts Fork
    // session, 6, above New session, 0. The window's language matters only for the English word,
    // which finds nothing in a Korean window.
    const std::vector<Case> cases = {
        {"Korean word in an English window", vantorel_core::Language::English, "세션", {6, 0}},
        {"Korean word in a Korean window", vantorel_core::Language::Korean, "세션", {6, 0}},
        // The shown English titles "New session" and "Fork session" match too.
        {"English word in an English window", vantorel_core::Language::English, "session", {0, 6}},
        {"English word in a Korean window", vantorel_core::Language::Korean, "session", {}},
        {"one syllable", vantorel_core::Language::English, "터", {2}},
    };
    for (const Case& c : cases) {
        // Each case gets a new host, so no query or language carries over from the one before.
        LayersHost host;
        host.set([&](RootView& v) { v.language = c.language; });
        open_palette(host);
        host.type(c.typed);
        EXPECT_EQ(host.view().palette_query, c.typed) << c.name;
        EXPECT_EQ(shown_rows(host), c.rows) << c.name;
        // The highlight is expected on the first row shown, which for {6, 0} is command 6, and on
        // no row when nothing matches.
        EXPECT_EQ(highlighted(host), c.rows.empty() ? std::nullopt : std::optional<std::size_t>(c.rows[0]))
            << c.name;
        EXPECT_EQ(host.window->find_text(c.typed).size(), 1u) << c.name << ": the search row shows the query";
    }
}

// One step of a table case: "key:<keystroke>", "type:<text>" or "compose:<text>".
void run_step(LayersHost& host, const std::string& step) {
    // Splits at the first colon, so the argument may contain further colons: "type:세" gives the
    // kind "type" and the text "세".
    const std::size_t colon = step.find(':');
    const std::string kind = step.substr(0, colon);
    const std::string arg = step.substr(colon + 1);
    // A kind other than "key" or "type" is composed, as an input method does with unfinished text.
    // The range passed with it counts UTF-16 units, in which a Hangul syllable such as "세" is one.
    if (kind == "key")
        host.press(arg);
    else if (kind == "type")
        host.type(arg);
    else
        host.window->compose_text(arg, ui::Utf16Range{1, 1});
}

TEST(CommandPalette, UpAndDownWrapAndEveryEditHighlightsTheFirstRowAgain) {
    struct Case {
        std::vector<std::string> steps;
        std::string query;
        // The command index of the highlighted row, not its position: after "세" is typed the first
        // row is command 6.
        std::size_t highlighted;
    };
    // With seven rows, up from the first wraps to 6 and down from there returns to 0. Typing,
    // deleting and composing each reset the highlight: after "세", down and backspace the query is
    // empty and row 0 is highlighted again.
    const std::vector<Case> cases = {
        {{"key:down", "key:down"}, "", 2},
        {{"key:up"}, "", 6},
        {{"key:up", "key:down"}, "", 0},
        {{"key:down", "key:down", "type:세"}, "세", 6},
        {{"type:세", "key:down", "key:backspace"}, "", 0},
        {{"key:down", "key:down", "compose:세"}, "세", 6},
        {{"type:세", "key:down", "compose:션"}, "세션", 6},
    };
    for (const Case& c : cases) {
        // The steps joined together serve as the case's name in failure messages.
        std::string name;
        for (const std::string& step : c.steps)
            name += step + " ";
        LayersHost host;
        open_palette(host);
        for (const std::string& step : c.steps)
            run_step(host, step);
        EXPECT_EQ(host.view().palette_query, c.query) << name;
        EXPECT_EQ(highlighted(host), c.highlighted) << name;
    }
}

TEST(CommandPalette, WithNothingMatchedKeysChangeNothingAndEnterKeepsItOpen) {
    LayersHost host;
    open_palette(host);
    host.type("xyz");
    // Enter could run a command if the palette wrongly kept a selection, so state that commands
    // change is noted first and compared at the end.
    const bool terminal_before = host.view().terminal_open;
    const std::string session_before = host.view().session_label;
    // Enter comes last, after the arrows have had their chance to move a selection in the empty
    // list.
    for (const char* key : {"down", "up", "enter"})
        host.press(key);
    const RootView& v = host.view();
    EXPECT_TRUE(v.palette_open);
    EXPECT_EQ(v.palette_query, "xyz");
    EXPECT_EQ(v.terminal_open, terminal_before);
    EXPECT_EQ(v.session_label, session_before);
    EXPECT_TRUE(shown_rows(host).empty());
}

TEST(CommandPalette, EnterRunsTheHighlightedCommand) {
    struct Case {
        std::string name;
        std::string query;
        std::size_t downs;
        // Puts the view in the state opposite to the one the command should produce, so that the
        // check cannot pass without the command having run.
        std::function<void(RootView&)> setup;
        std::function<void(const RootView&, const std::string& name)> check;
    };
    // The first two cases rely on the query making the wanted command the first row. The third
    // types nothing and goes down twice from row 0, which reaches command 2, the terminal.
    const std::vector<Case> cases = {
        {"review changes opens the side panel on Review", "변경", 0,
         [](RootView& v) {
             v.side_panel_open = false;
             v.side_panel_tab = 0;
         },
         [](const RootView& v, const std::string& name) {
             EXPECT_TRUE(v.side_panel_open) << name;
             EXPECT_EQ(v.side_panel_tab, 1) << name;
         }},
        {"open settings", "설정", 0, [](RootView& v) { v.settings_open = false; },
         [](const RootView& v, const std::string& name) { EXPECT_TRUE(v.settings_open) << name; }},
        {"toggle terminal, picked by the arrows", "", 2, [](RootView& v) { v.terminal_open = false; },
         [](const RootView& v, const std::string& name) { EXPECT_TRUE(v.terminal_open) << name; }},
    };
    for (const Case& c : cases) {
        LayersHost host;
        host.set(c.setup);
        open_palette(host);
        host.type(c.query);
        for (std::size_t i = 0; i < c.downs; ++i)
            host.press("down");
        host.press("enter");
        EXPECT_FALSE(host.view().palette_open) << c.name;
        EXPECT_EQ(host.view().palette_query, c.query) << c.name << ": running keeps the query";
        c.check(host.view(), c.name);
    }
}

TEST(CommandPalette, ToggleSidePanelTwiceRestoresTheFlagAndWritesNoSettings) {
    LayersHost host;
    const auto settings = host.base.settings_file();
    const bool before = host.view().side_panel_open;
    // Empty when there is no settings file yet, so the comparison at the end catches both a file
    // that was created and one whose contents changed.
    const std::optional<std::string> written = std::filesystem::exists(settings)
                                                   ? std::optional(testing_support::read_file(settings))
                                                   : std::nullopt;
    // The first run inverts the flag and the second brings it back.
    for (int run = 0; run < 2; ++run) {
        // Reopening by the shortcut clears the query of the previous run, so the word is typed
        // into an empty field both times.
        open_palette(host);
        host.type("사이드");
        host.press("enter");
        EXPECT_EQ(host.view().side_panel_open, run == 0 ? !before : before) << "run " << run;
    }
    const std::optional<std::string> after = std::filesystem::exists(settings)
                                                 ? std::optional(testing_support::read_file(settings))
                                                 : std::nullopt;
    EXPECT_EQ(after, written);
}

TEST(CommandPalette, OpenProjectWithoutAFolderOpensNothingAndCloses) {
    LayersHost host;
    // Takes away the folder the command would open; the command must still close the palette.
    host.set([](RootView& v) { v.project_root.clear(); });
    open_palette(host);
    host.type("프로젝트");
    host.press("enter");
    EXPECT_FALSE(host.view().palette_open);
    EXPECT_TRUE(host.backend->fake_services().opened_urls.empty());
}

TEST(CommandPalette, AClickedRowRunsItsCommandNewSessionRestartsTheAgentForkKeepsIt) {
    // New session on a command-line pane does what the pane's button does: a fresh agent and an empty
    // conversation (the new agent's start notice only), the built-in session label left alone; Fork keeps the
    // agent and empties the conversation under a new label.
    struct Case {
        std::string query;
        std::size_t command;
        bool restarted;
        bool new_label;
    };
    // The same query shows both commands, with Fork on top and highlighted. Clicking New session
    // therefore also proves that a click runs the row under the pointer and not the highlighted
    // one.
    for (const Case& c : {Case{"세션", vantorel_core::kPaletteNewSession, true, false},
                          Case{"세션", vantorel_core::kPaletteForkSession, false, true}}) {
        // Declared before the host, so the fake agents are still there while the host is
        // destroyed.
        vantorel::engine::testing::FakeAgents agents;
        LayersHost host;
        host.set([&](RootView& v) {
            v.pane_roots = {host.base.project().string()};
            // The per-pane lists must have an entry for pane 0 before its agent can be switched.
            v.ensure_pane_slots();
            vantorel::engine::switch_pane_agent(v, 0, vantorel::shell::PaneAgent::Claude);
            // The label and the message are set after the switch, so they replace whatever
            // starting the agent left in the conversation.
            v.session_label = "old";
            v.messages = {{vantorel_core::ChatRole::User, "earlier"}};
        });
        // Kept only as an address to compare with; the agent behind it may be gone after the
        // click.
        const void* before = host.view().pane_cli[0].get();
        ASSERT_NE(before, nullptr);
        open_palette(host);
        host.type(c.query);
        host.window->click({row_id(c.command)});
        // Waits, for at most 20 seconds, until saves begun by the command have finished, before
        // the view is examined.
        vantorel::shell::wait_for_pending_saves(std::chrono::seconds(20));
        const RootView& v = host.view();
        EXPECT_FALSE(v.palette_open) << c.command;
        EXPECT_EQ(v.session_label.starts_with("새 세션 "), c.new_label) << c.command << ": " << v.session_label;
        // With the check above, this leaves two outcomes: the label is still "old", or it is a
        // newly generated one starting with "새 세션 ".
        EXPECT_EQ(v.session_label == "old", !c.new_label) << c.command;
        const bool earlier_kept = std::any_of(v.messages.begin(), v.messages.end(), [](const auto& m) { return m.text == "earlier"; });
        EXPECT_FALSE(earlier_kept) << c.command << ": the old conversation is gone from the pane";
        ASSERT_TRUE(v.pane_cli[0]) << c.command;
        EXPECT_EQ(v.pane_cli[0].get() != before, c.restarted) << c.command;
    }
}

TEST(CommandPalette, EscapeKeepsTheQueryAndTheShortcutReopensItEmpty) {
    LayersHost host;
    open_palette(host);
    host.type("세션");
    host.press("down");
    host.press("escape");
    EXPECT_FALSE(host.view().palette_open);
    // Closing does not clear the query; the shortcut does that when it opens the palette again.
    EXPECT_EQ(host.view().palette_query, "세션");
    EXPECT_TRUE(host.window->find({row_id(0)}).empty()) << "the layer is gone";
    open_palette(host);
    EXPECT_EQ(host.view().palette_query, "");
    // The highlight had moved down before the palette was closed, so this shows that reopening
    // resets the selection as well as the text.
    EXPECT_EQ(highlighted(host), 0u);
    EXPECT_FALSE(host.window->find_text("Search commands…").empty());
}

TEST(CommandPalette, AClickOnTheScrimReachesTheWindowBeneathAndThePaletteStays) {
    LayersHost host;
    open_palette(host);
    // The help button of the navigation bar lies under the scrim, outside the panel.
    host.window->click({"help-btn"});
    EXPECT_TRUE(host.view().help_open);
    // The click is not taken as a request to dismiss the palette, so both layers are open
    // afterwards.
    EXPECT_TRUE(host.view().palette_open);
}

TEST(CommandPalette, OpenedOverTheFilePickerItTakesTheKeysAndTheText) {
    LayersHost host;
    host.press("ctrl-p");
    ASSERT_TRUE(host.view().file_picker_open);
    // Gives the picker a query of its own, so that input going to the wrong layer would show up in
    // it.
    host.type("re");
    open_palette(host);
    host.type("세션");
    host.press("down");
    // If this reached the picker, its query would become "r". In the palette it removes one whole
    // syllable, turning "세션" into "세".
    host.press("backspace");
    const RootView& v = host.view();
    EXPECT_TRUE(v.file_picker_open) << "the picker stays open";
    EXPECT_EQ(v.file_picker_query, "re");
    EXPECT_EQ(v.palette_query, "세");
    // The selection is back at 0 although down was pressed, because the backspace is an edit and
    // edits reset it.
    EXPECT_EQ(v.palette_selection, 0u);
    // The picker, added after the palette, lies above it.
    EXPECT_FALSE(host.window->find({"filepicker-results"}).empty());
}

}  // namespace
