// The in-view search bar: its query or placeholder, the counter over conversation and terminal matches, the
// step buttons' wrap-around and the close button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "root_view_element_host.hpp"
#include "sidebar/search_bar.hpp"
#include "style/theme_color.hpp"
#include "vantorel_core/store/chat_records.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::RootViewElementHost;

// The host draws what this returns as its content. The bar gets a full-size, relatively positioned
// parent, so a position it sets for itself is measured from the window area.
ui::Div bar_in_area(RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
    return ui::div().relative_position().size_full().child(vantorel::sidebar::render_search_bar(view, window, cx));
}

// Messages of which those with "error" in any case match the query "error".
std::vector<vantorel_core::ChatMessage> messages_with_hits(int hits) {
    // Each round adds a message that does not match, then one that does, so 3 hits give six
    // messages with the matches at 1, 3 and 5. The number of a match therefore differs from the
    // index of its message, and a mix-up of the two shows.
    std::vector<vantorel_core::ChatMessage> messages;
    for (int i = 0; i < hits; ++i) {
        messages.push_back({vantorel_core::ChatRole::User, "nothing here"});
        messages.push_back({vantorel_core::ChatRole::Assistant, i % 2 ? "an ERROR" : "error again"});
    }
    return messages;
}

// One row of the case tables, filled by position, so the order of the fields matters. The value
// `selected` serves the conversation and the terminal alike.
struct BarState {
    bool in_terminal = false;
    std::string query;
    int conversation_hits = 0;
    std::size_t selected = 0;
    std::vector<std::size_t> terminal_hits;
};

// Writes every search field the cases vary, so nothing of the previous case stays when one host
// runs a whole table. The terminal hits are put in directly, which spares the tests a terminal
// session.
void apply(RootView& view, const BarState& state) {
    view.search_open = true;
    view.search_in_terminal = state.in_terminal;
    view.search_query = state.query;
    view.messages = messages_with_hits(state.conversation_hits);
    view.search_selection = state.selected;
    view.terminal_search_hits = state.terminal_hits;
    view.terminal_search_index = state.selected;
}

// An empty query shows the placeholder in colour 9, and typed text, blanks included, shows in
// colour 6. The counter is empty for an empty or blank query, even with terminal hits present.
TEST(SearchBar, ShowsTheQueryOrThePlaceholderAndTheCounter) {
    struct Case {
        const char* name;
        BarState state;
        std::string input_text;
        std::size_t input_colour;
        std::string counter;
    };
    // The stale case selects index 5 of two matches and expects "2/2", so the counter falls back
    // to the last match instead of showing "6/2". The last row has three matching messages but no
    // terminal hit: the mode alone decides which matches count.
    const std::vector<Case> cases = {
        {"empty conversation query", {false, "", 3, 0, {}}, "Search conversation…", 9, ""},
        {"empty terminal query", {true, "", 0, 0, {1, 2}}, "Search terminal…", 9, ""},
        {"blanks only", {false, "   ", 3, 0, {}}, "   ", 6, ""},
        {"three hits", {false, "ERROR", 3, 0, {}}, "ERROR", 6, "1/3"},
        {"stale selection", {false, "error", 2, 5, {}}, "error", 6, "2/2"},
        {"no conversation hit", {false, "zebra", 3, 0, {}}, "zebra", 6, "No results"},
        {"terminal without match", {true, "x", 0, 0, {}}, "x", 6, "No results"},
        {"terminal matches", {true, " x ", 0, 1, {0, 4}}, " x ", 6, "2/2"},
        {"terminal ignores the conversation", {true, "error", 3, 0, {}}, "error", 6, "No results"},
    };
    RootViewElementHost host(bar_in_area);
    for (const auto& c : cases) {
        host.change([&](RootView& view) { apply(view, c.state); });
        const ui::ElementInfo input = host.window().element({"search-input"});
        EXPECT_EQ(input.text, c.input_text) << c.name;
        EXPECT_EQ(input.text_color, theme_color(c.input_colour)) << c.name;
        EXPECT_EQ(host.window().element({"search-count"}).text, c.counter) << c.name;
    }
}

// Stepping goes round at both ends: back from index 0 of three matches gives index 2, shown as
// "3/3", and on from index 2 gives "1/3".
TEST(SearchBar, StepButtonsWrapOverTheConversationMatches) {
    struct Case {
        const char* name;
        BarState state;
        const char* button;
        std::string counter;
    };
    // On from the stale selection gives "1/2", which is also the step on from the "2/2" the bar
    // shows for it. The last row has to stay last, because the check after the loop reads the
    // terminal index it leaves: back from 0 over the three hits 0, 5 and 9 is index 2.
    const std::vector<Case> cases = {
        {"back from the first", {false, "error", 3, 0, {}}, "search-prev", "3/3"},
        {"on from the last", {false, "error", 3, 2, {}}, "search-next", "1/3"},
        {"on from a stale selection", {false, "error", 2, 5, {}}, "search-next", "1/2"},
        {"on from the first", {false, "error", 3, 0, {}}, "search-next", "2/3"},
        {"terminal without match", {true, "x", 0, 3, {}}, "search-next", "No results"},
        {"terminal back from the first", {true, "x", 0, 0, {0, 5, 9}}, "search-prev", "3/3"},
    };
    RootViewElementHost host(bar_in_area);
    for (const auto& c : cases) {
        host.change([&](RootView& view) { apply(view, c.state); });
        host.window().click({c.button});
        host.window().run_until_idle();
        EXPECT_EQ(host.window().element({"search-count"}).text, c.counter) << c.name;
    }
    // Without a session a terminal step only moves the index.
    EXPECT_EQ(host.view().terminal_search_index, 2u);
    EXPECT_FALSE(host.view().terminal.has_value());
}

// The selection counts matches, not messages: the step goes from match 0 to match 1, which is the
// message at index 3.
TEST(SearchBar, AConversationStepBringsTheMatchingMessageIntoTheTimeline) {
    RootViewElementHost host(bar_in_area);
    host.change([&](RootView& view) { apply(view, {false, "error", 3, 0, {}}); });
    host.window().click({"search-next"});
    host.window().run_until_idle();
    EXPECT_EQ(host.view().search_selection, 1u);
}

TEST(SearchBar, CloseHidesTheBarAndDropsTheCompositionButKeepsTheQuery) {
    // Unlike bar_in_area this root draws the bar only while the search is open, so the last check
    // can see it disappear from the window.
    RootViewElementHost host([](RootView& view, ui::Window& window, ui::Context<RootView>& cx) {
        ui::Div area = ui::div().relative_position().size_full();
        if (view.search_open) area = std::move(area).child(vantorel::sidebar::render_search_bar(view, window, cx));
        return area;
    });
    host.change([&](RootView& view) {
        // Starts from a terminal search standing on its second hit, so that a reset of the hits or
        // of the index to 0 would be noticed.
        apply(view, {true, "abc", 0, 1, {0, 3}});
        view.input_focused = false;
        // An unfinished composition over the last two bytes of "abc". It has to go with the bar,
        // or the marked range would outlive the field it belongs to.
        view.search_marked_range = vantorel_core::ByteRange{1, 3};
    });
    host.window().click({"search-close"});
    host.window().run_until_idle();
    EXPECT_FALSE(host.view().search_open);
    EXPECT_FALSE(host.view().search_marked_range.has_value());
    // What was searched stays in the view: the query, the hits and the place among them are as
    // they were before the close.
    EXPECT_EQ(host.view().search_query, "abc");
    EXPECT_EQ(host.view().terminal_search_hits, (std::vector<std::size_t>{0, 3}));
    EXPECT_EQ(host.view().terminal_search_index, 1u);
    EXPECT_TRUE(host.window().find({"search-bar"}).empty());
}

}  // namespace
