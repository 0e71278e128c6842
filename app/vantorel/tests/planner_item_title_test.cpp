// A planner item's title in every view that shows one (a kanban card, a todo row, a calendar event row): a
// huge title shows only its start, a title with no character that shows is the "(untitled)" placeholder, and
// control characters and direction marks show as visible symbols.
// The store keeps the whole title.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "planner/calendar_tab.hpp"
#include "planner/item_title.hpp"
#include "planner/kanban_board.hpp"
#include "planner/todo_tab.hpp"
#include "planner_test_support.hpp"
#include "root_view_host.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::testing {
namespace {

namespace ui = platform::ui;
using vantorel_core::WorkspaceStore;

// Repeats a whole piece of text, which the string constructor can do just for a single char. "한"
// takes three bytes in UTF-8, so the result can have more bytes than repetitions.
std::string repeated(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// Ties a view to the way a title gets into the item it shows. store_title replaces the whole list
// it writes to, so each case starts with exactly one item, and calling it again with the same
// title changes nothing; the store check at the end relies on that.
struct Place {
    const char* name;
    std::function<ui::Div(shell::RootView&, ui::Context<shell::RootView>&)> render;
    std::function<void(WorkspaceStore&, const std::string&)> store_title;
};

TEST(PlannerItemTitle, EveryViewShowsABoundedOrPlaceholderTitle) {
    const std::vector<Place> places = {
        {"kanban card", [](auto& view, auto& cx) { return planner::render_kanban_board(view, cx); },
         [](WorkspaceStore& store, const std::string& title) { store.kanban.columns[1].cards = {{1, title, std::nullopt}}; }},
        {"todo row", [](auto& view, auto& cx) { return planner::render_todo_tab(view, cx); },
         [](WorkspaceStore& store, const std::string& title) {
             store.todos = {{title, false, std::nullopt, std::nullopt, 0}};
         }},
        {"calendar event row", [](auto& view, auto& cx) { return planner::render_calendar_tab(view, cx); },
         [](WorkspaceStore& store, const std::string& title) {
             // The date must lie in the month of the fixed clock set below, March 2025, or the
             // calendar would not list the event.
             store.events = {{"2025-03-20", std::nullopt, title, std::nullopt}};
         }},
    };
    const std::string placeholder = "\x01";  // stands for the placeholder in the view's language
    struct Case {
        const char* name;
        std::string title;
        std::string shown;
    };
    // The limit counts characters of the title, not bytes: Hangul is cut after as many characters
    // as "x" is. A title of exactly the limit gets no ellipsis. In the last case the override uses
    // up one character although it shows as eight, so one fewer "z" follows.
    const std::vector<Case> cases = {
        {"a megabyte", std::string(1 << 20, 'x'), std::string(planner::kShownTitleChars, 'x') + "…"},
        {"a megabyte of Hangul", repeated("한", 1 << 18), repeated("한", planner::kShownTitleChars) + "…"},
        {"as long as is shown", std::string(planner::kShownTitleChars, 'y'), std::string(planner::kShownTitleChars, 'y')},
        {"a short title", "ship it", "ship it"},
        {"NUL only", std::string(4, '\0'), placeholder},
        {"ZERO WIDTH JOINER only", "\u200D\u200D\u200D", placeholder},
        {"byte order mark only", "\uFEFF", placeholder},
        {"spaces and a joiner", " \u200D ", placeholder},
        // Shown as the Files tree shows names: "evil" must not pass for "live", a line feed must not break the row.
        {"a right-to-left override", "\u202Eevil", "[U+202E]evil"},
        {"an isolate and a mark", "a\u2067b\u200Fc", "a[U+2067]b[U+200F]c"},
        {"control characters", "one\ntwo\tthree\x7F", "one\u240Atwo\u2409three\u2421"},
        {"a cut after an override", "\u202E" + std::string(1 << 12, 'z'),
         "[U+202E]" + std::string(planner::kShownTitleChars - 1, 'z') + "…"},
    };
    for (const Place& place : places) {
        // A new host for each view, so no store or window carries over from the one before.
        RootViewHost host;
        // The calendar lists the current month's events, so the date is fixed; the other views get
        // the same clock.
        auto handlers_today = std::make_shared<handlers::LocalTime>(handlers::LocalTime{2025, 3, 12, 9, 30});
        host.services().local_time = [handlers_today] { return *handlers_today; };
        host.install();
        auto shown = host.show_first(
            [&place](shell::RootView& view, ui::Context<shell::RootView>& cx, ui::Window&) { return place.render(view, cx); },
            {900, 600});
        const std::string untitled(
            vantorel_core::i18n_lookup(shown.view.read().language, "planner.untitled"));
        // With an empty placeholder the search for it below would prove nothing.
        ASSERT_FALSE(untitled.empty());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(place.name) + ", " + c.name);
            // The store is edited inside change so that the view is told of it and draws the new
            // title.
            change(shown.view, [&](shell::RootView& view) { edit_store(view, [&](auto& store) { place.store_title(store, c.title); }); });
            shown.window->run_until_idle();
            // The placeholder's text depends on the view's language, so the marker from the table
            // is swapped for it here.
            const std::string expected = c.shown == placeholder ? untitled : c.shown;
            EXPECT_EQ(shown.window->find_text(expected).size(), 1u);
            // Compares bytes with the character limit, so a title that was not cut may pass this
            // test too if it has multibyte characters. Half of the title is searched for, since a
            // cut title must not leave that much of it in any text. For the Hangul case half is
            // 393216 bytes, a multiple of three, so no character is split.
            if (c.title.size() > planner::kShownTitleChars) {
                EXPECT_TRUE(shown.window->find_text_containing(c.title.substr(0, c.title.size() / 2)).empty());
            }
            WorkspaceStore store = store_of(shown.view.read());
            // Writes the full title into a copy of the current store. The two are equal only if
            // the store already held that title uncut and with its control characters unchanged.
            WorkspaceStore expected_store = store;
            place.store_title(expected_store, c.title);
            EXPECT_EQ(store, expected_store) << "the store keeps the whole title";
        }
    }
}

}  // namespace
}  // namespace vantorel::testing
