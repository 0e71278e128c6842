// The terminal panel over a real pseudo-terminal: the first show and `run_in_terminal`, the tab strip, the
// wheel, the row selection, the search hits and the run colours, with `/bin/sh` or a small script as the
// user's shell in the window's project folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "handlers/terminal_panel.hpp"
#include "panes/terminal_commands.hpp"
#include "platform/ui/text_metrics.hpp"
#include "panes/terminal_panel.hpp"
#include "root_view_element_host.hpp"
#include "sidebar/terminal_tabs.hpp"
#include "style/theme_color.hpp"
#include "terminal_test_support.hpp"
#include "testing/reference_picture.hpp"
#include "widget_test_support.hpp"

namespace {

namespace ui = platform::ui;
using terminal::TerminalColor;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::shell::TerminalSelection;
using vantorel::testing::eventually;
using vantorel::testing::RootViewElementHost;
using vantorel::testing::trimmed_row;
using vantorel::testing::write_script;

ui::Div panel_when_open(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    ui::Div area = ui::div().flex().flex_col().size_full();
    if (view.terminal_open) area = std::move(area).child(vantorel::panes::render_terminal_panel(view, window, cx));
    return area;
}

class TerminalPanelTest : public ::testing::Test {
  protected:
    TerminalPanelTest() : env_file_("ENV", nullptr) {}

    // The window's shell is `program` (none: the variable unset).
    void use_shell(const char* program) { shell_env_.emplace("SHELL", program); }
    // A script that prints `body`'s output and then waits, as the shell.
    void use_script_shell(const std::string& body) {
        write_script(scripts_ / "shell", body + "exec cat >/dev/null\n");
        use_shell((scripts_ / "shell").c_str());
    }

    RootViewElementHost& host() {
        if (!host_) host_.emplace(panel_when_open, ui::Size{900, 400});
        return *host_;
    }
    RootView& view() { return const_cast<RootView&>(host().view()); }
    ui::TestWindow& window() { return host().window(); }

    void redraw() {
        window().window().refresh();
        window().run_until_idle();
    }
    // The shown rows' texts, trimmed; one entry per ("term-line", r) element.
    std::vector<std::string> shown_rows() {
        redraw();
        std::vector<std::string> rows;
        for (std::uint64_t r = 0;; ++r) {
            const auto found = window().find({ui::ElementId("term-line", r)});
            if (found.empty()) break;
            rows.push_back(trimmed_row(found.front().text));
        }
        return rows;
    }
    // A row that ends with `text`: a shell's prompt may come before its output, since the terminal echoes
    // typed input at once and the shell prints its prompt when it gets there.
    bool shows_row(const std::string& text) {
        const bool shown = eventually([&] {
            for (const auto& row : shown_rows())
                if (row.size() >= text.size() && row.compare(row.size() - text.size(), text.size(), text) == 0)
                    return true;
            return false;
        });
        if (!shown) {
            std::string rows;
            for (const auto& row : shown_rows()) rows += "[" + row + "]\n";
            ADD_FAILURE() << "no row '" << text << "' in:\n" << rows;
        }
        return shown;
    }
    std::optional<std::size_t> row_index(const std::string& text) {
        const auto rows = shown_rows();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (rows[r] == text) return r;
        return std::nullopt;
    }
    std::vector<std::string> tab_titles() {
        std::vector<std::string> titles;
        for (std::uint64_t i = 0;; ++i) {
            const auto found = window().find({ui::ElementId("term", i)});
            if (found.empty()) break;
            titles.push_back(found.front().text);
        }
        return titles;
    }
    std::optional<ui::Color> row_background(std::size_t r) {
        return window().element({ui::ElementId("term-line", r)}).background;
    }
    // Three tabs, the second shown with coloured output, a Korean line, a selected row and the search's
    // hits; the window at `scale`.
    void show_coloured_output(float scale) {
        use_script_shell(
            "printf '\\033[32m✓\\033[0m build \\033[1;34mok\\033[0m in 2.1 s\\n'\n"
            "printf '\\033[31merror\\033[0m: \\033[38;5;208mmissing\\033[0m semicolon at src/main.rs:12\\n'\n"
            "printf 'warning: unused variable \\033[33m`count`\\033[0m\\n'\n"
            "printf '한글 출력도 그대로 보입니다\\n'\n"
            "echo done\n");
        window().set_scale_factor(scale);
        host().change([](RootView& v) {
            v.font_size = 15;
            vantorel::handlers::toggle_terminal_panel(v);
            vantorel::handlers::add_terminal_tab(v);
            vantorel::handlers::add_terminal_tab(v);
            vantorel::handlers::select_terminal_tab(v, 1);
        });
        ASSERT_TRUE(shows_row("done"));
        const std::size_t error_row = *row_index("error: missing semicolon at src/main.rs:12");
        host().change([&](RootView& v) {
            v.terminal_selection = TerminalSelection{error_row + 1, error_row + 1};
            v.search_open = true;
            v.search_in_terminal = true;
            v.search_query = "error";
            v.input_focused = false;
            v.search_terminal();
        });
        redraw();
    }
    void compare(const std::string& name) {
        EXPECT_TRUE(testing_support::matches_reference_picture(
            window().pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / (name + ".png"),
            std::filesystem::path(VANTOREL_BINARY_DIR) / (name + ".actual.png")));
    }

    testing_support::TempDir scripts_;
    testing_support::ScopedEnv env_file_;
    std::optional<testing_support::ScopedEnv> shell_env_;
    std::optional<RootViewElementHost> host_;
};

TEST(TerminalShellProgram, IsShellWhenSetAndValidElseZsh) {
    struct Case {
        const char* name;
        const char* value;  // nullptr: unset
        std::string program;
    };
    const std::vector<Case> cases = {
        {"unset", nullptr, "/bin/zsh"},
        {"not valid UTF-8", "/bin/\xff\xfe", "/bin/zsh"},
        {"set", "/bin/sh", "/bin/sh"},
        {"set to a Korean path", "/opt/셸/bin/sh", "/opt/셸/bin/sh"},
    };
    for (const auto& c : cases) {
        testing_support::ScopedEnv shell("SHELL", c.value);
        EXPECT_EQ(vantorel::panes::terminal_shell_program(), c.program) << c.name;
    }
}

TEST_F(TerminalPanelTest, FirstShowStartsTheShellOnceInTheProjectWithOneTab) {
    use_shell("/bin/sh");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(view().terminal_open);
    ASSERT_TRUE(view().terminal.has_value());
    EXPECT_EQ(tab_titles(), (std::vector<std::string>{"zsh"}));
    const int shell = view().terminal->process_id();

    const std::string project = std::filesystem::canonical(view().project_root).string();
    host().change([&](RootView& v) { v.run_in_terminal("stty size; [ \"$(pwd -P)\" = '" + project + "' ] && echo in-project"); });
    EXPECT_TRUE(shows_row("14 80"));
    EXPECT_TRUE(shows_row("in-project"));

    // Hiding and showing again keeps the one shell.
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    EXPECT_FALSE(view().terminal_open);
    EXPECT_TRUE(window().find({"term-output"}).empty());
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    EXPECT_EQ(view().terminal->process_id(), shell);
}

// The session takes the columns the output area shows, at most 80, and its 14 rows: the program learns
// the size through the pseudo-terminal (`stty size` reads it) whenever the window's size changes, and a
// full row of the program's output ends inside the area, with no room for one more column.
TEST_F(TerminalPanelTest, TheSessionTakesTheColumnsAndRowsThePanelShows) {
    use_shell("/bin/sh");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(view().terminal.has_value());
    const float cell = ui::monospace_advance(0.75f * window().window().rem_size());
    ASSERT_GT(cell, 0.0f);
    for (const float width : {500.0f, 1600.0f, 330.0f, 900.0f}) {
        window().resize({width, 400});
        redraw();
        const std::uint16_t cols = view().terminal->cols();
        EXPECT_EQ(view().terminal->rows(), 14) << width;
        const std::string size = "14 " + std::to_string(cols);
        host().change([&](RootView& v) { v.run_in_terminal("stty size; printf '%0" + std::to_string(cols) + "d\\n' 0"); });
        ASSERT_TRUE(shows_row(size)) << width;
        const std::string full_row(cols, '0');
        ASSERT_TRUE(shows_row(full_row)) << width;
        const auto found = window().window().find_text_elements(full_row);
        ASSERT_FALSE(found.empty()) << width;
        const ui::Bounds output = window().element({"term-output"}).bounds;
        const float row_end = found.back().bounds.origin.x + cell * static_cast<float>(cols);
        EXPECT_LE(row_end, output.right() + 0.5f) << width << ": the row's last column is cut off";
        if (cols < 80) {
            EXPECT_GT(row_end + cell, output.right()) << width << ": room for one more column";
        }
        if (width >= 900.0f) {
            EXPECT_EQ(cols, 80) << width;
        }
    }
}

TEST_F(TerminalPanelTest, RunInTerminalShowsThePanelTakesTheKeysAndWritesTheLine) {
    use_shell("/bin/sh");
    host().change([](RootView& v) { v.run_in_terminal("seq 1 40"); });
    ASSERT_TRUE(shows_row("40"));
    host().change([](RootView& v) {
        v.terminal_open = false;
        v.input_focused = true;
        v.editor_focused = true;
        v.terminal->set_scrollback(20);
    });
    host().change([](RootView& v) { v.run_in_terminal("echo marker"); });
    EXPECT_TRUE(view().terminal_open);
    EXPECT_FALSE(view().input_focused);
    EXPECT_FALSE(view().editor_focused);
    // Written at the live screen: the marker shows at the bottom, not 20 rows below the view.
    EXPECT_TRUE(shows_row("marker"));
}

TEST_F(TerminalPanelTest, AShellThatCannotStartLeavesThePanelEmptyAndTheNextShowTriesAgain) {
    use_shell("/nonexistent/vantorel-shell");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    EXPECT_TRUE(view().terminal_open);
    EXPECT_FALSE(view().terminal.has_value());
    EXPECT_EQ(window().find({"term-output"}).size(), 1u);
    EXPECT_TRUE(shown_rows().empty());

    host().change([](RootView& v) {
        v.terminal_open = false;
        v.run_in_terminal("echo lost");
    });
    EXPECT_TRUE(view().terminal_open);
    EXPECT_FALSE(view().terminal.has_value());

    use_shell("/bin/sh");
    host().change([](RootView& v) {
        vantorel::handlers::toggle_terminal_panel(v);
        vantorel::handlers::toggle_terminal_panel(v);
    });
    ASSERT_TRUE(view().terminal.has_value());
    host().change([](RootView& v) { v.run_in_terminal("echo found-$((40 + 2))"); });
    EXPECT_TRUE(shows_row("found-42"));
}

TEST_F(TerminalPanelTest, TabsAreTitlesOverTheOneSession) {
    struct Case {
        const char* name;
        std::vector<std::string> tabs;
        std::size_t active;
        std::vector<ui::ElementId> clicks;
        std::vector<std::string> tabs_after;
        std::size_t active_after;
        bool open_after;
    };
    const std::vector<Case> cases = {
        {"add twice", {"zsh"}, 0, {"term-add", "term-add"}, {"zsh", "zsh 2", "zsh 3"}, 2, true},
        {"close the active last of three", {"A", "B", "C"}, 2, {{"term-close", 2}}, {"A", "B"}, 1, true},
        {"close left of the active", {"A", "B", "C"}, 1, {{"term-close", 0}}, {"B", "C"}, 0, true},
        {"close right of the active", {"A", "B", "C"}, 1, {{"term-close", 2}}, {"A", "B"}, 1, true},
        {"close the active in the middle", {"A", "B", "C"}, 1, {{"term-close", 1}}, {"A", "C"}, 1, true},
        {"close the active of two", {"A", "B"}, 1, {{"term-close", 1}}, {"A"}, 0, true},
        {"choose a tab", {"A", "B", "C"}, 2, {{"term", 0}}, {"A", "B", "C"}, 0, true},
        {"close the only tab", {"zsh"}, 0, {{"term-close", 0}}, {}, 0, false},
    };
    use_shell("/bin/sh");
    host().change([](RootView& v) { v.start_shell_terminal(); });
    const int shell = view().terminal->process_id();
    for (const auto& c : cases) {
        host().change([&](RootView& v) {
            v.terminal_tabs = c.tabs;
            v.active_terminal_tab = c.active;
            v.terminal_open = true;
        });
        for (const auto& id : c.clicks) {
            window().click({id});
            window().run_until_idle();
        }
        EXPECT_EQ(view().terminal_tabs, c.tabs_after) << c.name;
        EXPECT_EQ(view().active_terminal_tab, c.active_after) << c.name;
        EXPECT_EQ(view().terminal_open, c.open_after) << c.name;
        if (c.open_after) {
            EXPECT_EQ(tab_titles(), c.tabs_after) << c.name;
        }
        ASSERT_TRUE(view().terminal.has_value()) << c.name;
        EXPECT_EQ(view().terminal->process_id(), shell) << c.name;
    }
    // Shown again after the last tab closed: only "＋" in the strip, over the same running shell.
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    EXPECT_TRUE(tab_titles().empty());
    EXPECT_EQ(window().find({"term-add"}).size(), 1u);
    EXPECT_EQ(view().terminal->process_id(), shell);
    host().change([](RootView& v) { v.terminal->write_input("echo still-$((1 + 1))\n"); });
    EXPECT_TRUE(shows_row("still-2"));
}

// The panel keeps the rows it read and reads the session's screen again only once its change count moved:
// a row changed behind the panel's back stays as read until the screen changes.
TEST_F(TerminalPanelTest, TheRowsAreReadAgainOnlyWhenTheScreenChanged) {
    use_script_shell("echo 'first line'\n");
    host().change([](RootView& v) {
        v.terminal_open = true;
        v.start_shell_terminal();
    });
    ASSERT_TRUE(shows_row("first line"));
    ASSERT_TRUE(eventually([&] {
        redraw();
        return view().terminal_rows_changes == view().terminal->screen_changes();
    }));
    host().change([](RootView& v) { v.terminal_rows[0] = {{TerminalColor{}, "kept from the last read"}}; });
    EXPECT_EQ(shown_rows().front(), "kept from the last read");
    host().change([](RootView& v) { v.terminal->scroll_to_bottom(); });
    EXPECT_EQ(shown_rows().front(), "first line");
}

TEST_F(TerminalPanelTest, AStaleTabIndexChangesNothing) {
    host().change([](RootView& v) {
        v.terminal_tabs = {"A", "B"};
        v.active_terminal_tab = 1;
        vantorel::handlers::select_terminal_tab(v, 2);
        vantorel::handlers::close_terminal_tab(v, 2);
    });
    EXPECT_EQ(view().terminal_tabs, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(view().active_terminal_tab, 1u);
}

TEST(TerminalWheel, ThreeRowsPerStartedLine) {
    struct Case {
        float delta;
        ui::ScrollUnit unit;
        std::int64_t rows;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::int64_t most = 3 * (std::numeric_limits<std::int64_t>::max() / 3);
    const std::vector<Case> cases = {
        {10, ui::ScrollUnit::Pixels, 3},     {-40, ui::ScrollUnit::Pixels, -9}, {40, ui::ScrollUnit::Pixels, 9},
        {2, ui::ScrollUnit::Lines, 6},       {0, ui::ScrollUnit::Lines, -3},    {0.2f, ui::ScrollUnit::Lines, 3},
        {-2.5f, ui::ScrollUnit::Lines, -9},  {nan, ui::ScrollUnit::Lines, -3},  {inf, ui::ScrollUnit::Lines, most},
        {-1e30f, ui::ScrollUnit::Pixels, -most},
    };
    for (const auto& c : cases) {
        ui::ScrollWheelEvent event;
        event.delta = {0, c.delta};
        event.unit = c.unit;
        EXPECT_EQ(vantorel::handlers::terminal_wheel_rows(event), c.rows)
            << c.delta << (c.unit == ui::ScrollUnit::Lines ? " lines" : " px");
    }
}

// Sixty numbered lines: on the live screen the top row is L48; the view moved back k rows shows L(48 − k).
constexpr const char* kSixtyLines = "i=1\nwhile [ $i -le 60 ]; do echo \"L$i\"; i=$((i+1)); done\n";

TEST_F(TerminalPanelTest, TheWheelMovesTheSessionsScrollback) {
    struct Case {
        float delta;
        ui::ScrollUnit unit;
        int offset_after;  // from 20 rows back
    };
    const std::vector<Case> cases = {
        {10, ui::ScrollUnit::Pixels, 23},
        {-40, ui::ScrollUnit::Pixels, 11},
        {2, ui::ScrollUnit::Lines, 26},
        {0, ui::ScrollUnit::Lines, 17},
    };
    use_script_shell(kSixtyLines);
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("L60"));
    for (const auto& c : cases) {
        host().change([](RootView& v) { v.terminal->set_scrollback(20); });
        ASSERT_EQ(shown_rows().front(), "L28");
        window().scroll_wheel(window().center_of({"term-output"}), {0, c.delta}, c.unit);
        EXPECT_EQ(shown_rows().front(), "L" + std::to_string(48 - c.offset_after)) << c.delta;
    }
}

TEST_F(TerminalPanelTest, TheWheelDoesNothingWithoutASession) {
    host().change([](RootView& v) { v.terminal_open = true; });
    bool scrolled = true;
    host().change([&](RootView& v) {
        ui::ScrollWheelEvent event;
        event.delta = {0, 5};
        scrolled = vantorel::handlers::scroll_terminal(v, event);
    });
    EXPECT_FALSE(scrolled);
}

TEST_F(TerminalPanelTest, PressAndDragSelectWholeRowsAndAPlainClickSelectsNone) {
    use_script_shell(kSixtyLines);
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("L60"));
    const auto row = [](std::size_t r) { return std::vector<ui::ElementId>{ui::ElementId("term-line", r)}; };
    ui::PressedButtons left;
    left.left = true;

    window().mouse_down(window().center_of(row(2)));
    window().mouse_move(window().center_of(row(3)), left);
    window().mouse_move(window().center_of(row(5)), left);
    window().mouse_up(window().center_of(row(5)));
    window().run_until_idle();
    EXPECT_EQ(view().terminal_selection, (TerminalSelection{2, 5}));
    shown_rows();
    for (std::size_t r = 0; r < 14; ++r) {
        const bool selected = r >= 2 && r <= 5;
        EXPECT_EQ(row_background(r), selected ? std::optional<ui::Color>(theme_color(5)) : std::nullopt) << r;
    }

    window().mouse_down(window().center_of(row(2)));
    window().mouse_move(window().center_of(row(5)), left);
    window().mouse_move(window().center_of(row(2)), left);
    window().mouse_up(window().center_of(row(2)));
    window().run_until_idle();
    EXPECT_FALSE(view().terminal_selection.has_value());

    // A move without the button held selects nothing further.
    window().mouse_down(window().center_of(row(7)));
    window().mouse_move(window().center_of(row(9)));
    window().run_until_idle();
    EXPECT_EQ(view().terminal_selection, (TerminalSelection{7, 7}));
}

TEST_F(TerminalPanelTest, ClickingTheOutputGivesTheKeysToTheTerminal) {
    use_shell("/bin/sh");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    host().change([](RootView& v) {
        v.input_focused = true;
        v.editor_focused = false;
    });
    window().click({"term-output"});
    window().run_until_idle();
    EXPECT_FALSE(view().input_focused);
    EXPECT_FALSE(view().editor_focused);
    EXPECT_EQ(window().element({"term-output"}).background, std::optional<ui::Color>(theme_color(0)));
    host().change([](RootView& v) { v.input_focused = true; });
    EXPECT_EQ(window().element({"term-output"}).background, std::nullopt);
}

TEST_F(TerminalPanelTest, SearchMarksEveryRowWithTheQueryAndTheSelectionHidesAHit) {
    use_script_shell(
        "echo 'an Error here'\necho nothing\necho 'ERROR two'\necho fine\necho 'three: error'\necho last\n");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("last"));
    const std::size_t first = *row_index("an Error here");
    host().change([&](RootView& v) {
        v.search_open = true;
        v.search_in_terminal = true;
        v.search_query = " Error ";
        v.terminal_selection = TerminalSelection{first + 3, first + 2};  // "fine" and "ERROR two"
    });
    const std::vector<std::optional<ui::Color>> expected = {
        theme_color(4),  // an Error here
        std::nullopt,    // nothing
        theme_color(5),  // ERROR two: selected, so only the selection shows
        theme_color(5),  // fine: selected
        theme_color(4),  // three: error
        std::nullopt,    // last
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row_background(first + i), expected[i]) << shown_rows()[first + i];
    EXPECT_EQ(window().find({"search-bar"}).size(), 1u);

    // With the bar on the conversation the rows are not marked, and the bar is not in the panel.
    host().change([](RootView& v) {
        v.search_in_terminal = false;
        v.terminal_selection.reset();
    });
    EXPECT_EQ(row_background(first), std::nullopt);
    EXPECT_TRUE(window().find({"search-bar"}).empty());
}

TEST(TerminalRunColor, PaletteCubeGreyAndRgb) {
    vantorel::testing::ThemeGuard theme;
    struct Case {
        TerminalColor color;
        std::uint32_t rgb;
    };
    const std::vector<Case> cases = {
        {TerminalColor::indexed(1), 0xcc0000},   {TerminalColor::indexed(9), 0xef2929},
        {TerminalColor::indexed(15), 0xeeeeec},  {TerminalColor::indexed(16), 0x000000},
        {TerminalColor::indexed(21), 0x0000ff},  {TerminalColor::indexed(196), 0xff0000},
        {TerminalColor::indexed(231), 0xffffff}, {TerminalColor::indexed(232), 0x080808},
        {TerminalColor::indexed(244), 0x808080}, {TerminalColor::indexed(255), 0xeeeeee},
        {TerminalColor::indexed(110), 0x87afd7}, {TerminalColor::rgb(1, 2, 3), 0x010203},
    };
    for (const auto& c : cases) {
        const ui::Color expected = ui::rgba((c.rgb << 8) | 0xff);
        EXPECT_EQ(vantorel::sidebar::terminal_run_color(c.color), expected) << int(c.color.index);
    }
    for (const char* theme : {"dark", "paper"}) {
        vantorel_core::set_theme(theme);
        EXPECT_EQ(vantorel::sidebar::terminal_run_color(TerminalColor::default_color()), theme_color(7)) << theme;
        EXPECT_EQ(vantorel::sidebar::terminal_run_color(TerminalColor::rgb(9, 8, 7)), ui::rgba(0x090807ff)) << theme;
    }
}

TEST_F(TerminalPanelTest, RowsAreRunsOfTheForegroundColourOnly) {
    // 196, 244, red, then default text, a red background and inverse video: the last three are one run.
    use_script_shell(
        "printf '\\033[38;5;196mA\\033[38;5;244mB\\033[31mC\\033[0mD\\033[41mE\\033[0m\\033[7mF\\033[0m\\n'\n"
        "printf '한글 줄 테스트\\n'\necho last\n");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("last"));
    const auto screen = view().terminal->screen_snapshot();
    const std::size_t colours = *row_index("ABCDEF");
    const auto runs = vantorel::panes::terminal_row_runs(screen, colours);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0], (vantorel::sidebar::TerminalRun{TerminalColor::indexed(196), "A"}));
    EXPECT_EQ(runs[1], (vantorel::sidebar::TerminalRun{TerminalColor::indexed(244), "B"}));
    EXPECT_EQ(runs[2], (vantorel::sidebar::TerminalRun{TerminalColor::indexed(1), "C"}));
    EXPECT_EQ(runs[3].color, TerminalColor::default_color());
    EXPECT_EQ(trimmed_row(runs[3].text), "DEF");

    // Korean text: each syllable a run of its own over its two cells, the ASCII between them runs of their
    // own; joined, the row reads as written.
    const std::size_t korean = *row_index("한글 줄 테스트");
    const auto korean_runs = vantorel::panes::terminal_row_runs(screen, korean);
    std::string joined;
    for (const auto& run : korean_runs) joined += run.text;
    EXPECT_EQ(trimmed_row(joined), "한글 줄 테스트");
    ASSERT_GE(korean_runs.size(), 4u);
    const std::vector<std::pair<std::string, std::size_t>> first = {{"한", 2}, {"글", 2}, {" ", 1}, {"줄", 2}};
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(korean_runs[i].text, first[i].first) << i;
        EXPECT_EQ(vantorel::sidebar::terminal_run_cells(korean_runs[i]), first[i].second) << i;
    }
}

// Each cell is drawn at its column, whatever face draws it: a row of Hangul ends where a row of as many
// ASCII cells does, text after wide characters starts at its column, and a wide character with a mark
// starts at its column too.
TEST_F(TerminalPanelTest, EveryCellIsDrawnAtItsColumn) {
    use_script_shell(
        "printf '|1234567890|\\n|가나다라마|\\n가나다 abc\\nx中\\314\\201y|\\n'\n"
        "echo last\n");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("last"));
    redraw();
    const auto left_of = [&](const std::string& text) -> std::optional<float> {
        const auto found = window().window().find_text_elements(text, false);
        if (found.empty()) return std::nullopt;
        return found.front().bounds.origin.x;
    };
    const auto digits = window().window().find_text_elements("|1234567890|", false);
    ASSERT_FALSE(digits.empty());
    const float x0 = digits.front().bounds.origin.x;
    const float cell = digits.front().bounds.size.width / 80.0f;  // the run spans the whole row
    ASSERT_GT(cell, 0.0f);
    const struct {
        const char* text;
        int column;
    } cells[] = {
        {"가", 1}, {"나", 3}, {"다", 5}, {"라", 7}, {"마", 9},
        {" abc", 6},
        {"中", 1},
        {"y|", 3},
    };
    for (const auto& c : cells) {
        const auto x = left_of(c.text);
        ASSERT_TRUE(x.has_value()) << c.text;
        // The layout puts elements on whole pixels: within one pixel of the column, whatever came before.
        EXPECT_NEAR(*x, x0 + cell * static_cast<float>(c.column), 1.0f) << c.text;
    }
    // The closing bar after five syllables stands where the one after ten digits does.
    std::optional<float> bar_after_hangul;
    for (const auto& found : window().window().find_text_elements("|", false))
        if (found.text.find_first_not_of(' ', 1) == std::string::npos && found.bounds.origin.x > x0)
            bar_after_hangul = found.bounds.origin.x;
    ASSERT_TRUE(bar_after_hangul.has_value());
    EXPECT_NEAR(*bar_after_hangul, x0 + cell * 11.0f, 1.0f);
}

// What the rasterized rows show: a mark on a wide character is inked over that character's two cells
// (the row with the mark differs from the row without it only there), and a wide character whose second
// half was written over leaves a blank cell (the row looks as one printed with a space there).
TEST_F(TerminalPanelTest, MarksAndHalvesAreInkedInTheirOwnCells) {
    use_script_shell(
        "printf '\\352\\260\\200\\314\\201\\353\\202\\230|\\n'\n"  // 가́나|
        "printf '\\352\\260\\200\\353\\202\\230|\\n'\n"                // 가나|
        "printf '\\352\\260\\200\\353\\202\\230\\353\\213\\244\\033[4Gyz|\\n'\n"  // 가나다, then yz| from column 4
        "printf '\\352\\260\\200 yz|\\n'\n"
        "echo last\n");
    host().change([](RootView& v) { vantorel::handlers::toggle_terminal_panel(v); });
    ASSERT_TRUE(shows_row("last"));
    redraw();
    // The marked row is printed just before the plain one.
    const std::optional<std::size_t> plain = row_index("가나|");
    const auto overwritten = row_index("가 yz|");
    ASSERT_TRUE(plain && overwritten && *plain > 0);
    const std::optional<std::size_t> marked = *plain - 1;
    const std::size_t printed = *overwritten + 1;
    ASSERT_EQ(shown_rows()[printed], "가 yz|");

    const ui::Pixmap pixels = window().pixels();
    const ui::Bounds output = window().element({"term-output"}).bounds;
    const auto band = [&](std::size_t row) { return window().element({ui::ElementId("term-line", row)}).bounds; };
    const float cell = ui::monospace_advance(0.75f * window().window().rem_size());
    const auto found = window().window().find_text_elements("가");
    ASSERT_FALSE(found.empty());
    const float x0 = found.front().bounds.origin.x;
    // The columns (in pixels) where two rows differ.
    const auto differing_columns = [&](std::size_t a, std::size_t b) {
        std::vector<int> xs;
        const ui::Bounds first = band(a);
        const ui::Bounds second = band(b);
        for (int x = static_cast<int>(output.left()); x < static_cast<int>(output.right()); ++x) {
            for (int dy = 0; dy < static_cast<int>(first.size.height); ++dy) {
                const int ya = static_cast<int>(first.top()) + dy;
                const int yb = static_cast<int>(second.top()) + dy;
                if (vantorel::testing::pixel_at(pixels, x, ya) != vantorel::testing::pixel_at(pixels, x, yb)) {
                    xs.push_back(x);
                    break;
                }
            }
        }
        return xs;
    };
    const std::vector<int> mark_ink = differing_columns(*marked, *plain);
    ASSERT_FALSE(mark_ink.empty()) << "the mark is not drawn";
    EXPECT_GE(mark_ink.front(), static_cast<int>(x0)) << "the mark is inked left of its character";
    EXPECT_LT(mark_ink.back(), static_cast<int>(x0 + 2 * cell)) << "the mark is inked past its character's cells";
    const std::vector<int> half_ink = differing_columns(*overwritten, printed);
    EXPECT_TRUE(half_ink.empty()) << "the written-over half is inked, from x " << half_ink.front() - x0;
}

}  // namespace

namespace {

TEST_F(TerminalPanelTest, ReferencePicture) {
    vantorel::testing::ThemeGuard theme;
    show_coloured_output(1);
    compare("terminal_panel");
}

// The cells are logical: the same columns and rows on a screen of 2 device pixels per pixel, drawn sharp.
TEST_F(TerminalPanelTest, ReferencePictureAt2x) {
    vantorel::testing::ThemeGuard theme;
    show_coloured_output(2);
    compare("terminal_panel_2x");
}

TEST_F(TerminalPanelTest, ReferencePictureAt1_5x) {
    vantorel::testing::ThemeGuard theme;
    show_coloured_output(1.5f);
    compare("terminal_panel_1_5x");
}

}  // namespace
