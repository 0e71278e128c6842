#include "vantorel_core/state/palette.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "vantorel_core/state/app_state.hpp"

namespace vantorel_core {
namespace {

TEST(Palette, MatchesBestFirst) {
    const struct {
        Language language;
        const char* query;
        std::vector<std::size_t> expected;
    } cases[] = {
        {Language::English, "", {0, 1, 2, 3, 4, 5, 6}},
        // "세션 포크" matches at its start and outranks "새 세션", which comes first in the table.
        {Language::English, "세션", {6, 0}},
        {Language::English, "토글", {2, 3}},
        {Language::English, "설정", {5}},
        // The English titles match as shown: "Toggle terminal", "New session", "Fork session".
        {Language::English, "term", {2}},
        {Language::English, "new", {0}},
        {Language::English, "session", {0, 6}},
        // The built-in labels still match in every language; the German title "Terminal umschalten" too.
        {Language::German, "터미널", {2}},
        {Language::German, "termin", {2}},
        {Language::Korean, "term", {}},
    };
    for (const auto& c : cases) {
        AppState state;
        state.language = c.language;
        state.palette_query = c.query;
        EXPECT_EQ(state.palette_matches(), c.expected) << c.query << " in " << c.language.code();
    }
}

TEST(Palette, SelectionWraps) {
    AppState state;
    state.palette_query = "토글";
    state.move_palette_selection(-1);
    EXPECT_EQ(state.palette_selection, 1u);
    state.move_palette_selection(+1);
    EXPECT_EQ(state.palette_selection, 0u);
    state.palette_query = "zz";
    state.palette_selection = 3;
    state.move_palette_selection(+1);
    EXPECT_EQ(state.palette_selection, 3u);
}

TEST(Palette, NothingRunsWithoutAMatch) {
    AppState state;
    state.palette_open = true;
    state.palette_query = "zz";
    state.palette_marked_range = ByteRange{0, 2};
    EXPECT_EQ(state.run_palette_selection(), kPaletteNothingRan);
    EXPECT_TRUE(state.palette_open);
    EXPECT_EQ(state.palette_marked_range, (ByteRange{0, 2}));
}

TEST(Palette, RowEffects) {
    struct Case {
        std::size_t row;
        bool side_panel_open_before;
        std::function<void(const AppState&)> check;
    };
    const Case cases[] = {
        // The window starts the new session (it stops a running turn first): the record keeps its own.
        {kPaletteNewSession, true, [](const AppState& s) { EXPECT_EQ(s.session_label, "kept"); }},
        {kPaletteOpenProject, true, [](const AppState& s) { EXPECT_EQ(s.session_label, "kept"); }},
        {kPaletteToggleTerminal, true, [](const AppState& s) { EXPECT_TRUE(s.terminal_open); }},
        {kPaletteToggleSidePanel, true, [](const AppState& s) { EXPECT_FALSE(s.side_panel_open); }},
        {kPaletteReview, false,
         [](const AppState& s) {
             EXPECT_TRUE(s.side_panel_open);
             EXPECT_EQ(s.side_panel_tab, 1);
         }},
        {kPaletteOpenSettings, true, [](const AppState& s) { EXPECT_TRUE(s.settings_open); }},
        // The window forks, saving the conversation left behind around the new session.
        {kPaletteForkSession, true, [](const AppState& s) { EXPECT_EQ(s.session_label, "kept"); }},
    };
    for (const Case& c : cases) {
        AppState state;
        state.session_label = "kept";
        state.palette_open = true;
        state.palette_marked_range = ByteRange{0, 0};
        state.side_panel_open = c.side_panel_open_before;
        state.palette_selection = c.row;  // the empty query lists the rows in table order
        EXPECT_EQ(state.run_palette_selection(), c.row);
        EXPECT_FALSE(state.palette_open) << c.row;
        EXPECT_FALSE(state.palette_marked_range) << c.row;
        EXPECT_EQ(state.palette_selection, c.row);
        c.check(state);
    }
}

TEST(Palette, SelectionBeyondTheMatchesTakesTheLast) {
    AppState state;
    state.palette_query = "토글";
    state.palette_selection = 5;
    EXPECT_EQ(state.run_palette_selection(), kPaletteToggleSidePanel);
    EXPECT_EQ(state.palette_selection, 5u);
}

}  // namespace
}  // namespace vantorel_core
