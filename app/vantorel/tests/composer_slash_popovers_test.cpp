// The popovers over the composer's input: the built-in slash commands, the command-line agent's slash
// commands with their row window, and the project files of a mention; each derived from the text alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "composer/agent_chips.hpp"
#include "composer/slash_popovers.hpp"
#include "engine_test_support.hpp"
#include "file_tree/file_tree.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "testing/reference_picture.hpp"
#include "vantorel_core/state/slash_commands.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::composer::cli_slash_row_window;
using vantorel::composer::RowWindow;
using vantorel::frame::theme_color;
using vantorel::shell::PaneAgent;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;

// The composer's box at the bottom of the window, the popovers placed against it.
RootViewHost::ViewRender popovers() {
    // The empty flex_1 child takes up the spare height and pushes the box to the bottom edge,
    // which leaves room above it. The box is the positioned parent that the popovers' offsets
    // count from.
    return [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
        return ui::div().flex().flex_col().size_full().child(ui::div().flex_1()).child(
            ui::div()
                .id("composer")
                .relative_position()
                .h(ui::px(160))
                .children(vantorel::composer::render_composer_popovers(v, cx)));
    };
}

// Probes the ids from 0 to up_to - 1 and returns those on screen, sorted by their top edge, so a
// test checks both which rows show and their order. An id at or past up_to goes unseen, so the
// bound must cover the rows a test wants to rule out.
std::vector<std::size_t> shown_ids(ui::TestWindow& w, const std::string& name, std::size_t up_to) {
    std::vector<std::pair<float, std::size_t>> found;
    for (std::size_t i = 0; i < up_to; ++i) {
        auto rows = w.find({ui::ElementId(name, i)});
        if (!rows.empty()) found.emplace_back(rows[0].bounds.top(), i);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::size_t> ids;
    for (const auto& [top, id] : found) ids.push_back(id);
    return ids;
}

// Members are initialised in the order they are declared: host opens the window into shown, and
// view and w are taken from shown, so the order must stay. GoogleTest builds a new fixture for
// every test; state carries over between the cases of a loop but not between tests.
struct Popover : ::testing::Test {
    RootViewHost host;
    RootViewHost::Shown shown = host.show_first(popovers(), {700, 600});
    RootView& view = vantorel::engine::testing::view_of(shown.view);
    ui::TestWindow& w = *shown.window;

    // Runs the window to idle after the edit, so that later queries on w see rows built from the
    // new state.
    void set(const std::function<void(RootView&)>& edit) {
        change(shown.view, edit);
        w.run_until_idle();
    }
    // Turns pane 0 into a command-line pane whose agent has reported the given commands. The slots
    // are ensured before the two writes, because both index slot 0 and it has to exist.
    void command_line_pane(PaneAgent agent, std::vector<std::string> reported) {
        set([&](RootView& v) {
            v.ensure_pane_slots();
            v.pane_agent[0] = agent;
            v.pane_slash_commands[0] = std::move(reported);
        });
    }
};

TEST_F(Popover, BuiltInCommandsMatchingTheSlashWord) {
    struct Case {
        std::string text;
        std::vector<std::size_t> rows;  // table indexes, top to bottom
    };
    // Matches keep the table's order whichever text they matched on: "/co" gives 1, found by name,
    // before 3, found by title.
    const std::vector<Case> cases = {
        {"/", {0, 1, 2, 3, 4, 5}},
        {"/co", {1, 3}},   // compact by its name, clear by its shown title "Clear conversation"
        {"/대화", {1, 3}},  // in the labels of compact and clear only
        {"/co ", {}},      // a blank after the word closes it
        {"co", {}},
        {"/요약", {}},      // descriptions are never matched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        set([&](RootView& v) { v.set_input(c.text); });
        // Rows carry their position; each names its command.
        std::vector<std::size_t> commands;
        // Translates row positions back to table indexes through the row text. For "/co" the
        // positions are 0 and 1, while the commands are 1 and 3.
        for (std::size_t position : shown_ids(w, "slash", 6)) {
            const std::string text = w.element({ui::ElementId("slash", position)}).text;
            // The comparison is by prefix, since more text may follow the name in a row. It needs
            // names where none begins with another, or one row would count as two commands.
            for (std::size_t i = 0; i < vantorel_core::kSlashCommands.size(); ++i)
                if (text.starts_with("/" + std::string(vantorel_core::kSlashCommands[i].name))) commands.push_back(i);
        }
        EXPECT_EQ(commands, c.rows);
    }
}

TEST_F(Popover, BuiltInPopoverClampsAStaleSelection) {
    set([](RootView& v) {
        v.set_input("/");
        // Six commands match "/", so the last valid position is 5 and 9 has to fall back to it.
        // The selection is written after the text so that 9 is the value the frame is built from.
        v.slash_selection = 9;
    });
    EXPECT_EQ(w.element({ui::ElementId("slash", 5)}).background, theme_color(4));
    EXPECT_FALSE(w.element({ui::ElementId("slash", 4)}).background.has_value());
}

TEST_F(Popover, NoBuiltInPopoverOnACommandLinePane) {
    // The agent reports nothing here, so the list stays away because of the pane's kind and not
    // because other commands take its place.
    command_line_pane(PaneAgent::Claude, {});
    set([](RootView& v) { v.set_input("/"); });
    EXPECT_TRUE(w.find({ui::ElementId("slash", 0)}).empty());
}

TEST_F(Popover, CommandLineCandidatesWithTheirModelEntries) {
    struct Case {
        const char* name;
        PaneAgent agent;
        std::vector<std::string> reported;
        std::vector<std::string> codex_models;
        std::string text;
        std::vector<std::string> rows;
    };
    const std::vector<std::string> claude_models = {"/model opus",     "/model sonnet",     "/model haiku",
                                                    "/model opus[1m]", "/model sonnet[1m]", "/model default"};
    // The reported "model" is replaced where it stands by its six entries: "/compact" is row 0,
    // the models are rows 1 to 6 and "/review" is row 7. These eight rows fit the nine-row window,
    // so none is cut off.
    std::vector<std::string> claude_all = {"/compact"};
    claude_all.insert(claude_all.end(), claude_models.begin(), claude_models.end());
    claude_all.push_back("/review");
    // The Claude cases leave codex_models empty, so their model rows cannot come from that list.
    // The Codex case reports no "model" and still gets its two model rows, after "/diff".
    const std::vector<Case> cases = {
        {"Claude, model in place", PaneAgent::Claude, {"compact", "model", "review"}, {}, "/", claude_all},
        {"Claude, the model word", PaneAgent::Claude, {"compact", "model", "review"}, {}, "/mod", claude_models},
        {"Codex, models appended", PaneAgent::Codex, {"diff"}, {"gpt-a", "default"}, "/", {"/diff", "/model gpt-a", "/model default"}},
        {"Codex, nothing reported, no models", PaneAgent::Codex, {}, {}, "/", {}},
        {"Codex, nothing reported, no models, a word", PaneAgent::Codex, {}, {}, "/x", {}},
        {"a blank closes it", PaneAgent::Claude, {"compact"}, {}, "/compact ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Agent, reported commands, models and text are all set again for each case, because the
        // view keeps what the previous case left in it.
        command_line_pane(c.agent, c.reported);
        set([&](RootView& v) {
            v.codex_models = c.codex_models;
            v.set_input(c.text);
        });
        std::vector<std::string> rows;
        for (std::size_t id : shown_ids(w, "cli-slash", 12)) rows.push_back(w.element({ui::ElementId("cli-slash", id)}).text);
        EXPECT_EQ(rows, c.rows);
        auto popover = w.find({"cli-slash-popover"});
        // With no candidates the whole popover must be gone, not just its rows. The check is an
        // ASSERT because popover[0] is read below.
        ASSERT_EQ(popover.size(), c.rows.empty() ? 0u : 1u);
        if (!c.rows.empty()) {
            const std::string header = c.agent == PaneAgent::Claude ? "Claude commands" : "Codex commands";
            EXPECT_TRUE(popover[0].text.starts_with(header)) << popover[0].text;
        }
    }
}

// Calls the window function directly, without a view. The range is half open: {2, 11} stands for
// rows 2 to 10, which is nine rows.
TEST(CliSlashRowWindow, NineRowsAroundTheSelection) {
    struct Case {
        std::size_t count;
        std::size_t selected;
        RowWindow expected;
    };
    // The window starts at 0 until the selection passes row 8, then moves so that the selected row
    // is its last. With 12 rows, selection 8 still gives {0, 9}, 10 gives {2, 11} and 11 gives {3,
    // 12}. Lists shorter than nine rows end at their count, as in {0, 5}.
    for (const Case& c : {Case{12, 10, {2, 11}}, Case{12, 0, {0, 9}}, Case{12, 7, {0, 9}}, Case{12, 8, {0, 9}},
                          Case{12, 11, {3, 12}}, Case{5, 4, {0, 5}}, Case{1, 0, {0, 1}}}) {
        const RowWindow got = cli_slash_row_window(c.count, c.selected);
        EXPECT_EQ(got.first, c.expected.first) << c.count << " rows, selected " << c.selected;
        EXPECT_EQ(got.last, c.expected.last) << c.count << " rows, selected " << c.selected;
    }
}

TEST_F(Popover, TwelveCandidatesShowTheWindowWithTheSelectionHighlighted) {
    std::vector<std::string> reported;
    // Yields "cmd-a" to "cmd-l", so a candidate's index is its letter's offset from 'a'.
    for (char c = 'a'; c < 'a' + 12; ++c) reported.push_back(std::string("cmd-") + c);
    command_line_pane(PaneAgent::Codex, reported);
    set([](RootView& v) {
        // Codex models are appended to the reported commands; without any, the list stays at
        // exactly twelve candidates.
        v.codex_models.clear();
        v.set_input("/");
        v.cli_slash_selection = 10;
    });
    // Row ids are candidate indexes, not positions inside the window: the first visible row has id
    // 2. That is why id 9 carries the tenth name, "/cmd-j", below.
    EXPECT_EQ(shown_ids(w, "cli-slash", 12), (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(w.element({ui::ElementId("cli-slash", 10)}).background, theme_color(4));
    EXPECT_EQ(w.element({ui::ElementId("cli-slash", 10)}).text_color, theme_color(6));
    EXPECT_FALSE(w.element({ui::ElementId("cli-slash", 9)}).background.has_value());
    EXPECT_EQ(w.element({ui::ElementId("cli-slash", 9)}).text, "/cmd-j");

    set([](RootView& v) { v.cli_slash_selection = 40; });  // stale: the last row
    // The stale 40 is brought down to 11 before the window is computed, which gives {3, 12} and
    // the ids 3 to 11.
    EXPECT_EQ(shown_ids(w, "cli-slash", 12), (std::vector<std::size_t>{3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(w.element({ui::ElementId("cli-slash", 11)}).background, theme_color(4));
}

TEST_F(Popover, ACommandLineRowClickPutsTheCommandIntoTheComposer) {
    command_line_pane(PaneAgent::Claude, {"compact", "model", "review"});
    set([](RootView& v) {
        v.set_input("/");
        // Differs from the row clicked below, so the test shows that the click decides and not the
        // highlighted row. Being nonzero, it also makes the reset to 0 visible.
        v.cli_slash_selection = 4;
    });
    // The model entries stand in place of "model", so id 0 is "/compact", 1 is "/model opus" and 2
    // is "/model sonnet".
    w.click({ui::ElementId("cli-slash", 2)});
    w.run_until_idle();
    EXPECT_EQ(view.input, "/model sonnet ");
    EXPECT_EQ(view.cli_slash_selection, 0u);
    EXPECT_TRUE(w.find({"cli-slash-popover"}).empty()) << "the blank closes it; nothing is sent";
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Popover, CommandLinePopoverStandsOverTheComposersLeftEdge) {
    // Can be measured before the popover opens, because the box has a fixed height of 160 at the
    // bottom of the window and a popover does not move it.
    const ui::Bounds composer = w.element({"composer"}).bounds;
    command_line_pane(PaneAgent::Claude, {"compact"});
    set([](RootView& v) { v.set_input("/"); });
    const ui::ElementInfo cli = w.element({"cli-slash-popover"});
    EXPECT_EQ(cli.bounds.left(), composer.left() + 12);
    // The popover overlaps the box: in a window 600 high the composer ends at 600 and the popover
    // at 516, below the composer's top edge at 440.
    EXPECT_EQ(cli.bounds.bottom(), composer.bottom() - 84);
    EXPECT_EQ(cli.bounds.size.width, 280);
    EXPECT_EQ(cli.background, theme_color(2));
}

// A project with files at several depths, scanned as the window scans it.
void project_tree(RootView& v, const std::filesystem::path& root) {
    // Ten files against a limit of eight rows, so a bare "@" has to leave some out. The paths
    // differ in length, from "a.md" and "c.h" up to the deeply nested one.
    for (const char* file : {"a.md", "bb.txt", "src/main.cpp", "src/util/strings.cpp", "docs/guide/intro.md",
                             "c.h", "dd.py", "src/x.rs", "README", "long/nested/path/to/file.txt"})
        testing_support::write_file(root / file, "x\n");
    // The scan comes after the writes, since it has to find the files on disk.
    v.file_tree = file_tree::scan_project(root.string(), vantorel::shell::kProjectScanLimit);
}

TEST_F(Popover, MentionListsTheBestFilesForTheLastWord) {
    set([&](RootView& v) { project_tree(v, host.project()); });
    struct Case {
        std::string text;
        std::size_t rows;
    };
    // A mention needs its "@" at the start of the last word. "mail@x" gives nothing although
    // src/x.rs contains an x, and "@a@b" gives nothing although bb.txt contains a b, so a second
    // "@" does not begin a new search. "@main" finds src/main.cpp alone.
    for (const Case& c : {Case{"@", 8}, Case{"look at @", 8}, Case{"look at @a@b", 0}, Case{"@main", 1},
                          Case{"@ ", 0}, Case{"mail@x", 0}}) {
        SCOPED_TRACE(c.text);
        set([&](RootView& v) { v.set_input(c.text); });
        // Probes ten ids, two more than the limit, so a ninth row would be noticed.
        EXPECT_EQ(shown_ids(w, "at", 10).size(), c.rows);
    }

    set([](RootView& v) { v.set_input("@"); });
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string text = w.element({ui::ElementId("at", i)}).text;
        // This path has 28 characters and the next longest, src/util/strings.cpp, has 20, so it is
        // the first to drop out.
        EXPECT_EQ(text.find("long/nested"), std::string::npos) << "only the eight shortest paths: " << text;
    }
}

TEST_F(Popover, AcceptingAFileLeavesItsNameAndAddsItsPathOnce) {
    set([&](RootView& v) {
        project_tree(v, host.project());
        v.mentioned_files.clear();
        v.set_input("fix @strin");
    });
    // Exactly one row must match, so that the click on id 0 below is sure to hit strings.cpp.
    ASSERT_EQ(shown_ids(w, "at", 10), (std::vector<std::size_t>{0}));
    w.click({ui::ElementId("at", 0)});
    w.run_until_idle();
    // The typed "@strin" is replaced by the bare file name, while the full path goes to
    // mentioned_files. The added blank ends the word, which closes the popover.
    EXPECT_EQ(view.input, "fix @strings.cpp ");
    EXPECT_EQ(view.mentioned_files, (std::vector<std::string>{"src/util/strings.cpp"}));
    EXPECT_TRUE(shown_ids(w, "at", 10).empty());

    set([](RootView& v) { v.set_input(v.input + "and @strings"); });
    // Accepts the same file a second time: the text gains another mention, but the list of paths
    // must keep its single entry.
    w.click({ui::ElementId("at", 0)});
    w.run_until_idle();
    EXPECT_EQ(view.input, "fix @strings.cpp and @strings.cpp ");
    EXPECT_EQ(view.mentioned_files, (std::vector<std::string>{"src/util/strings.cpp"}));
}

}  // namespace

namespace {

// A Claude pane's toolbar with its model chips, and the agent's slash popover over it.
TEST(ComposerPicture, ClaudeModelChipsWithTheSlashPopover) {
    RootViewHost host;
    auto shown = host.show_first(
        [](RootView& v, ui::Context<RootView>& cx, ui::Window&) {
            // Unlike the fixture's box, this one holds the model chips at its lower edge, and the
            // popovers come after them as later children.
            return ui::div().flex().flex_col().size_full().child(ui::div().flex_1()).child(
                ui::div()
                    .relative_position()
                    .h(ui::px(120))
                    .m(ui::px(8))
                    .p(ui::px(12))
                    .rounded(ui::rems(0.75f))
                    .bg(theme_color(1))
                    .border(1, theme_color(11))
                    .flex()
                    .flex_col()
                    .justify_end()
                    .child(vantorel::composer::render_agent_chips(v, cx))
                    .children(vantorel::composer::render_composer_popovers(v, cx)));
        },
        {640, 480});
    change(shown.view, [&](RootView& v) {
        // Everything that shapes the picture is set explicitly, the font size included, because
        // the result is compared as pixels.
        v.font_size = 15;
        v.ensure_pane_slots();
        v.pane_roots[0] = host.project().string();
        v.pane_agent[0] = PaneAgent::Claude;
        v.pane_slash_commands[0] = {"compact", "model", "review"};
        v.set_input("/");
        // Row 2 is "/model sonnet", so the picture shows a highlighted row in the middle of the
        // list.
        v.cli_slash_selection = 2;
    });
    shown.window->run_until_idle();
    EXPECT_TRUE(testing_support::matches_reference_picture(
        shown.window->pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "composer_cli_slash.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "composer_cli_slash.actual.png"));
}

}  // namespace
