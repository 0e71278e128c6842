// The chip drawn under the pointer while a kanban card is dragged.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "widget_test_support.hpp"
#include "widgets/make_kanban_drag_preview.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::RootView;
using vantorel::testing::RootViewHost;
using vantorel::testing::ThemeGuard;

// The board's own drag value; the preview does not look at it.
struct CardDrag {
    std::size_t column = 0;
    std::size_t index = 0;
};

// The callback runs whenever the window draws, after this function has returned, so it holds its
// own copy of the title. The column stands 40 px to the right of the card, which gives the drag a
// target clearly outside its source.
RootViewHost::ViewRender card_and_column(std::string title) {
    return [title](RootView&, ui::Context<RootView>&, ui::Window&) {
        return ui::div()
            .flex()
            .flex_row()
            .gap(ui::px(40))
            .p(ui::px(20))
            .child(ui::div()
                       .id("kb-card")
                       .w(ui::px(160))
                       .h(ui::px(40))
                       .on_drag<CardDrag>(CardDrag{0, 2}, vantorel::handlers::make_kanban_drag_preview(title)))
            .child(ui::div().id("column").w(ui::px(200)).h(ui::px(300)));
    };
}

// Presses on the card and moves past the drag threshold onto the other column, the button still held.
void start_drag(ui::TestWindow& w) {
    // Both centres are taken before the press, while nothing is being dragged.
    const ui::Point from = w.center_of({"kb-card"});
    const ui::Point to = w.center_of({"column"});
    // Each move after the press has to report the left button as held; the moves carry that state
    // themselves.
    ui::PressedButtons left;
    left.left = true;
    w.mouse_move(from);
    w.mouse_down(from);
    // A first step of 20 px starts the drag while the pointer is still on the 160 px wide card;
    // the second move carries it to the column.
    w.mouse_move({from.x + 20, from.y}, left);
    w.mouse_move(to, left);
    // ASSERT_TRUE needs a function returning void and leaves only this helper, so a failure here
    // does not stop the calling test by itself.
    ASSERT_TRUE(w.window().has_active_drag());
}

TEST(KanbanDragPreview, TheChipShowsTheWholeTitleInItsPadding) {
    struct Case {
        std::string title;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"Write the release notes", false},
        {"", true},
        {std::string(300, 'W'), false},
    };
    for (const Case& c : cases) {
        RootViewHost host;
        auto shown = host.show_first(card_and_column(c.title));
        auto& w = *shown.window;
        start_drag(w);

        const ui::ElementInfo chip = w.element({"kanban-drag-preview"});
        // Failure messages carry at most 30 characters, which keeps the 300-letter title out of
        // them.
        const std::string name = c.title.substr(0, 30);
        EXPECT_EQ(chip.text, c.title) << name;
        // The chip's top left corner, not its centre, sits at the pointer's last position.
        EXPECT_EQ(chip.bounds.origin, w.center_of({"column"})) << name << ": drawn at the pointer";
        EXPECT_EQ(chip.background, theme_color(5)) << name;
        EXPECT_EQ(chip.text_color, theme_color(7)) << name;
        if (c.empty) {
            // With an empty title no text adds width: 7.5 px on each side makes 15, one rem at
            // this window's font size.
            EXPECT_EQ(chip.bounds.size.width, 15.0f) << "padding only: 0.5 rem on each side";
        } else {
            EXPECT_GT(chip.bounds.size.width, 15.0f) << name;
        }
        // Only the row of 300 letters has this size. Passing 900 px means more than 3 px for each
        // letter, so neither wrapping nor a width limit has taken hold.
        if (c.title.size() == 300) {
            EXPECT_GT(chip.bounds.size.width, 900.0f) << "a long title is not cut, even past the window's edge";
        }
        w.mouse_up(w.center_of({"column"}));
        EXPECT_TRUE(w.find({"kanban-drag-preview"}).empty()) << name << ": gone with the drag";
    }
}

TEST(KanbanDragPreview, AThemeChangeDuringTheDragRecoloursTheChip) {
    ThemeGuard theme;
    vantorel_core::set_theme("dark");
    RootViewHost host;
    auto shown = host.show_first(card_and_column("Ship it"));
    auto& w = *shown.window;
    start_drag(w);
    // The colour is kept as a value, because theme_color(5) answers for the theme in force when it
    // is called.
    const ui::Color dark_chip = theme_color(5);
    EXPECT_EQ(w.element({"kanban-drag-preview"}).background, dark_chip);

    vantorel_core::set_theme("light");
    // If both themes had the same colour at this index, a chip that kept its old colour would pass
    // the checks below, so the test stops here in that case.
    ASSERT_NE(theme_color(5), dark_chip);
    ui::PressedButtons left;
    left.left = true;
    // The move goes 10 px below the centre of a 300 px high column, so the pointer stays over the
    // same element and only the theme differs.
    const ui::Point to = w.center_of({"column"});
    w.mouse_move({to.x, to.y + 10}, left);  // the next frame of the drag
    const ui::ElementInfo chip = w.element({"kanban-drag-preview"});
    EXPECT_EQ(chip.background, theme_color(5));
    EXPECT_EQ(chip.text_color, theme_color(7));
    EXPECT_EQ(chip.text, "Ship it");
    w.mouse_up({to.x, to.y + 10});
}

}  // namespace
