// The terminal's text: the search over scrollback and screen, stepping and showing matches, the copy of the
// selected rows and the paste, over a real pseudo-terminal whose "shell" is a small script printing known
// lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "handlers/terminal_text.hpp"
#include "platform/ui/services.hpp"
#include "platform/ui/window.hpp"
#include "root_view_element_host.hpp"
#include "terminal_test_support.hpp"
#include "vantorel_core/text/text.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::shell::RootView;
using vantorel::shell::TerminalSelection;
using vantorel::testing::eventually;
using vantorel::testing::RootViewElementHost;
using vantorel::testing::screen_rows;
using vantorel::testing::trimmed_row;
using vantorel::testing::write_script;

// Thirty lines, the last "end", then the cursor on an empty row: on a 14-row screen lines 1–17 are in the
// scrollback and lines 18–30 fill rows 0–12. A line above the screen needs the view moved back by
// 17 − (its number − 1) rows to be the top row.
constexpr const char* kThirtyLines = R"(i=1
while [ $i -le 29 ]; do
  case $i in
    2) echo "an Error here";;
    10) echo "ERROR again";;
    20) echo "error on screen";;
    25) echo "no errors";;
    27) echo "한글 줄 하나";;
    *) echo "row $i";;
  esac
  i=$((i+1))
done
echo end
exec cat >/dev/null
)";

class TerminalTextTest : public ::testing::Test {
  protected:
    explicit TerminalTextTest(const std::string& script = kThirtyLines)
        : program_(folder_ / "shell"), shell_env_("SHELL", program_.c_str()), env_file_("ENV", nullptr) {
        write_script(program_, script);
    }

    RootViewElementHost& host() {
        if (!host_) host_.emplace([](RootView&, ui::Window&, ui::Context<RootView>&) { return ui::div(); });
        return *host_;
    }
    RootView& view() { return const_cast<RootView&>(host().view()); }

    void start_and_wait_for(const std::string& last_row) {
        host().change([](RootView& v) { v.start_shell_terminal(); });
        ASSERT_TRUE(view().terminal.has_value());
        // The line's own newline must have arrived too: until then the screen has not scrolled by it.
        ASSERT_TRUE(eventually([&] {
            const auto snapshot = view().terminal->screen_snapshot();
            const auto rows = screen_rows(snapshot);
            for (std::size_t row = 0; row < rows.size(); ++row)
                if (trimmed_row(rows[row]) == last_row) return snapshot.cursor.row > row;
            return false;
        }));
    }

    std::string top_row() { return trimmed_row(screen_rows(view().terminal->screen_snapshot()).front()); }

    testing_support::TempDir folder_;
    std::filesystem::path program_;
    testing_support::ScopedEnv shell_env_, env_file_;
    std::optional<RootViewElementHost> host_;
};

TEST_F(TerminalTextTest, SearchFindsEveryLineOnceAsItsScrollbackOffset) {
    start_and_wait_for("end");
    struct Case {
        const char* query;
        std::vector<std::size_t> offsets;
    };
    const std::vector<Case> cases = {
        {" Error ", {0, 8, 16}},                   // lines 2, 10, 20 and 25: two on the screen count once
        {"ERROR", {0, 8, 16}},                     // capitals find the same lines
        {"row 1", {0, 1, 2, 3, 4, 5, 6, 7, 17}},   // rows 1, 11–17 and 18–19
        {"한글", {0}},
        {"   ", {}},
        {"nowhere", {}},
    };
    for (const auto& c : cases) {
        view().search_open = true;
        view().search_in_terminal = true;
        view().search_query = c.query;
        view().search_terminal();
        EXPECT_EQ(view().terminal_search_hits, c.offsets) << "query '" << c.query << "'";
    }
}

TEST_F(TerminalTextTest, SearchFindsNothingUnlessTheBarIsOpenOnTheTerminal) {
    start_and_wait_for("end");
    struct Case {
        const char* name;
        bool open, in_terminal;
    };
    for (const Case& c : {Case{"closed", false, true}, Case{"conversation", true, false}}) {
        view().terminal_search_hits = {3, 4};
        view().search_open = c.open;
        view().search_in_terminal = c.in_terminal;
        view().search_query = "error";
        view().search_terminal();
        EXPECT_TRUE(view().terminal_search_hits.empty()) << c.name;
    }
}

TEST_F(TerminalTextTest, ACurrentIndexPastTheNewMatchesStartsOver) {
    start_and_wait_for("end");
    view().search_open = view().search_in_terminal = true;
    view().search_query = "error";
    view().terminal_search_index = 2;
    view().search_terminal();
    EXPECT_EQ(view().terminal_search_index, 2u);
    view().terminal_search_index = 3;
    view().search_terminal();
    EXPECT_EQ(view().terminal_search_index, 0u);
}

TEST_F(TerminalTextTest, StepsWrapAndScrollTheMatchingLineToTheTop) {
    start_and_wait_for("end");
    struct Case {
        std::size_t from;
        std::int32_t delta;
        std::size_t to;
        const char* top_row;
    };
    const std::vector<Case> cases = {
        {0, -1, 2, "an Error here"},  // back from the first goes to the last
        {2, +1, 0, "row 18"},         // on from the last goes to the first, on the live screen
        {0, +1, 1, "ERROR again"},
        {7, +1, 0, "row 18"},         // a stale index counts as the last match
        {7, -1, 1, "ERROR again"},
    };
    for (const auto& c : cases) {
        view().terminal_search_hits = {0, 8, 16};
        view().terminal_search_index = c.from;
        view().step_terminal_search(c.delta);
        EXPECT_EQ(view().terminal_search_index, c.to) << c.from << " by " << c.delta;
        EXPECT_EQ(top_row(), c.top_row) << c.from << " by " << c.delta;
    }
}

TEST_F(TerminalTextTest, WithoutMatchesAStepResetsTheIndexAndScrollsNothing) {
    start_and_wait_for("end");
    view().terminal->set_scrollback(8);
    view().terminal_search_hits.clear();
    view().terminal_search_index = 4;
    view().step_terminal_search(+1);
    EXPECT_EQ(view().terminal_search_index, 0u);
    EXPECT_EQ(top_row(), "ERROR again");
}

TEST_F(TerminalTextTest, ShowingAMatchScrollsToItOnlyWhileTheIndexIsInRange) {
    start_and_wait_for("end");
    view().terminal_search_hits = {0, 8, 16};
    view().terminal_search_index = 1;
    view().show_terminal_match();
    EXPECT_EQ(top_row(), "ERROR again");
    view().terminal_search_index = 3;
    view().show_terminal_match();
    EXPECT_EQ(top_row(), "ERROR again");
}

TEST_F(TerminalTextTest, CopiesTheSelectedRowsInScreenOrderWithoutTrailingBlanks) {
    start_and_wait_for("end");
    struct Case {
        TerminalSelection selection;
        std::optional<std::string> copied;  // none: nothing copied, the selection stays
    };
    const std::vector<Case> cases = {
        {{3, 1}, "row 19\nerror on screen\nrow 21"},
        {{9, 9}, "한글 줄 하나"},  // wide characters read without gaps
        {{12, 40}, "end\n"},      // cut at the last row, which is empty
        {{13, 13}, std::nullopt},  // only blanks
        {{14, 20}, std::nullopt},  // starts below the screen
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(host().window().window().app().services().write_clipboard("before"));
        view().terminal_selection = c.selection;
        const bool copied = host().with_view(
            [](RootView& v, ui::Window& window, ui::Context<RootView>&) { return v.copy_terminal_selection(window); });
        const std::string clipboard = host().window().window().app().services().read_clipboard()->value_or("");
        EXPECT_EQ(copied, c.copied.has_value()) << c.selection.anchor << "–" << c.selection.focus;
        EXPECT_EQ(clipboard, c.copied.value_or("before")) << c.selection.anchor << "–" << c.selection.focus;
        if (c.copied) {
            EXPECT_FALSE(view().terminal_selection.has_value());
        } else {
            EXPECT_EQ(view().terminal_selection, c.selection);
        }
    }
}

TEST_F(TerminalTextTest, NothingIsSearchedCopiedOrPastedWithoutASession) {
    host();
    view().search_open = view().search_in_terminal = true;
    view().search_query = "error";
    view().search_terminal();
    EXPECT_TRUE(view().terminal_search_hits.empty());
    view().terminal_selection = TerminalSelection{0, 2};
    EXPECT_FALSE(host().with_view(
        [](RootView& v, ui::Window& window, ui::Context<RootView>&) { return v.copy_terminal_selection(window); }));
    ASSERT_TRUE(host().window().window().app().services().write_clipboard("text"));
    vantorel::handlers::paste_into_terminal(view(), host().window().window().app().services());
    EXPECT_FALSE(view().terminal.has_value());
}

TEST(TerminalLowerCaseSearch, FindsWhatTheLowerCasedLineContains) {
    struct Case {
        std::string line;
        std::string query;  // lower-cased, as the search bar's query is
        bool found;
    };
    const std::vector<Case> cases = {
        {"Build FAILED in 3 s", "failed", true},
        {"Build FAILED in 3 s", "failed in 3", true},
        {"Build FAILED in 3 s", "fail ed", false},
        {"[ERROR] x", "[error]", true},
        {"ПРИВЕТ, мир", "привет", true},
        {"Größe: ÄRGER", "ärger", true},
        {"ascii only", "ä", false},
        {"Ünïcode then ASCII END", "end", true},
        {"short", "shorter", false},
        {"", "x", false},
    };
    for (const Case& c : cases) {
        const vantorel::handlers::LowerCaseSearch search(c.query);
        EXPECT_EQ(search.found_in(c.line), c.found) << c.line << " / " << c.query;
        EXPECT_EQ(search.found_in(c.line), vantorel_core::to_lower(c.line).find(c.query) != std::string::npos)
            << "as the lower-cased copy would: " << c.line;
    }
}

TEST(TerminalLineEnds, PairsAndLoneLineFeedsBecomeOneCarriageReturn) {
    struct Case {
        std::string text, bytes;
    };
    const std::vector<Case> cases = {
        {"a\r\nb\nc\rd", "a\rb\rc\rd"}, {"\n\n", "\r\r"}, {"\r", "\r"},
        {"\r\r\n", "\r\r"},             {"plain", "plain"}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vantorel::handlers::terminal_line_ends(c.text), c.bytes) << c.text;
}

// A "shell" that records every byte it gets in the project folder, unchanged by the terminal's line
// discipline; `modes` is what it prints first.
class TerminalPasteTest : public TerminalTextTest {
  protected:
    explicit TerminalPasteTest(const std::string& modes = "")
        : TerminalTextTest("stty raw -echo\n" + modes + "echo ready\nexec cat > record\n") {}
    std::filesystem::path record() { return std::filesystem::path(view().project_root) / "record"; }
    // What the program got once `expected` bytes have arrived.
    std::string recorded(const std::string& expected) {
        EXPECT_TRUE(eventually([&] {
            std::error_code ec;
            return std::filesystem::file_size(record(), ec) >= expected.size();
        }));
        return testing_support::read_file(record());
    }
};

TEST_F(TerminalPasteTest, WritesTheClipboardWithTerminalLineEndsAndSkipsAnEmptyOne) {
    start_and_wait_for("ready");
    auto& services = host().window().window().app().services();
    view().terminal->set_scrollback(0);
    for (const std::optional<std::string>& clip :
         {std::optional<std::string>("a\r\nb\nc\rd"), std::optional<std::string>(""), std::optional<std::string>("z")}) {
        ASSERT_TRUE(services.write_clipboard(clip.value_or("")));
        vantorel::handlers::paste_into_terminal(view(), services);
    }
    const std::string expected = "a\rb\rc\rdz";
    EXPECT_EQ(recorded(expected), expected);
}

// A program that switched bracketed paste on gets the pasted text between the markers.
class TerminalBracketedPasteTest : public TerminalPasteTest {
  protected:
    TerminalBracketedPasteTest() : TerminalPasteTest("printf '\\033[?2004h'\n") {}
};

TEST_F(TerminalBracketedPasteTest, WritesThePasteBetweenTheMarkers) {
    start_and_wait_for("ready");
    auto& services = host().window().window().app().services();
    ASSERT_TRUE(services.write_clipboard("echo one\necho two\n"));
    vantorel::handlers::paste_into_terminal(view(), services);
    const std::string expected = "\x1b[200~echo one\recho two\r\x1b[201~";
    EXPECT_EQ(recorded(expected), expected);
}

}  // namespace
