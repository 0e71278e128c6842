// The shared widgets together in one window, compared with a reference picture a person has looked at.
// Set VANTOREL_UPDATE_REFERENCE=1 to write a new reference (then look at it before checking it in).

#include <gtest/gtest.h>

#include <filesystem>

#include "frame/frame_steps.hpp"
#include "frame/main_area.hpp"
#include "handlers/set_nav_mode.hpp"
#include "root_view_host.hpp"
#include "style/theme_color.hpp"
#include "timeline/segment_view.hpp"
#include "testing/reference_picture.hpp"
#include "widget_test_support.hpp"
#include "widgets/copy_button.hpp"
#include "widgets/diff_split_cell.hpp"
#include "widgets/make_kanban_drag_preview.hpp"
#include "widgets/modal_backdrop.hpp"
#include "widgets/nav_button.hpp"
#include "widgets/qr_code_grid.hpp"
#include "widgets/split_chooser.hpp"

namespace {

namespace ui = platform::ui;
using vantorel::frame::theme_color;
using vantorel::shell::NavMode;
using vantorel::shell::RootView;
using vantorel::testing::change;
using vantorel::testing::RootViewHost;
using vantorel::testing::ThemeGuard;

// An empty payload: on_drag needs a type to carry, and this scene reads nothing back from it.
struct CardDrag {};

// Both buttons and a backdrop in one box of fixed size. The relative position holds the backdrop
// to these 500 by 190 px, so it shows over the buttons while the widgets below stay free for the
// drag.
ui::Div nav_area(RootView& v, ui::Context<RootView>& cx) {
    const NavMode current = vantorel::handlers::nav_mode(v);
    return ui::div()
        .relative_position()
        .flex()
        .flex_row()
        .items_start()
        .gap(ui::px(6))
        .p(ui::px(12))
        .w(ui::px(500))
        .h(ui::px(190))
        .child(vantorel::dialogs::nav_button(current, NavMode::Workspace, "shell-1", "Ctrl+1 Workspace",
                                                     vantorel::frame::nav_mode_click(cx, NavMode::Workspace)))
        .child(vantorel::dialogs::nav_button(current, NavMode::Workbench, "shell-2", "Ctrl+2 Workbench",
                                                     vantorel::frame::nav_mode_click(cx, NavMode::Workbench)))
        .child(vantorel::dialogs::modal_backdrop(ui::div()
                                                     .flex()
                                                     .flex_col()
                                                     .gap(ui::rems(1))
                                                     .p(ui::rems(1.25f))
                                                     .child(ui::div()
                                                                .text_size(ui::rems(0.875f))
                                                                .font_weight(ui::FontWeight::Semibold)
                                                                .text_color(theme_color(6))
                                                                .child(ui::text("Move between panes")))
                                                     .child(ui::text("Ctrl+Alt and an arrow key"))));
}

// Two changed cells with different markers and colours around a 1 px divider. In a 500 px row each
// gets (500 - 1) / 2 = 249.5 px.
ui::Div diff_row() {
    return ui::div()
        .flex()
        .flex_row()
        .w(ui::px(500))
        .child(vantorel::dialogs::diff_split_cell("let total = a + b;", true, "−", theme_color(16), theme_color(23)))
        .child(ui::div().w(ui::px(1)).flex_none().bg(theme_color(11)))
        .child(vantorel::dialogs::diff_split_cell("let total = a + b + c;", true, "＋", theme_color(21),
                                                  theme_color(22)));
}

// Stacks the widgets in a 500 px column with the pairing code beside it. The ids "block" and
// "kb-card" are what the test uses to find the ends of its drag, so they must stay in step with
// it.
ui::Div scene(RootView& v, ui::Context<RootView>& cx) {
    ui::Div left = ui::div()
                       .flex()
                       .flex_col()
                       .gap(ui::px(14))
                       .child(nav_area(v, cx))
                       .child(ui::div()
                                  .id("block")
                                  .group("code-0-1")
                                  .relative_position()
                                  .w(ui::px(500))
                                  .h(ui::px(70))
                                  .p(ui::px(8))
                                  .bg(theme_color(2))
                                  .font_family(ui::FontFamily::Mono)
                                  .child(ui::text("fn main() { println!(\"hi\"); }"))
                                  .child(vantorel::dialogs::copy_button(
                                      "code-copy", 100001, "code-0-1",
                                      vantorel::conversation::copy_text_click(cx, "fn main() {}"))))
                       .child(diff_row())
                       .child(ui::div().flex().flex_row().child(vantorel::dialogs::render_split_chooser(
                                  v.split_layout,
                                  [&cx](auto layout) { return vantorel::frame::split_layout_click(cx, layout); })))
                       .child(ui::div()
                                  .id("kb-card")
                                  .w(ui::px(160))
                                  .p(ui::px(8))
                                  .bg(theme_color(1))
                                  .child(ui::text("Write the release notes"))
                                  .on_drag<CardDrag>(CardDrag{}, vantorel::handlers::make_kanban_drag_preview(
                                                                     "Write the release notes")));
    // With 16 px of padding, 500 px of column and 16 px of gap, the code box starts at 532. In a
    // window 760 px wide that leaves 212 px before the right padding.
    return ui::div()
        .flex()
        .flex_row()
        .gap(ui::px(16))
        .p(ui::px(16))
        .child(std::move(left))
        .child(ui::div().flex().flex_col().items_start().child(vantorel::dialogs::qr_code_box("vantorel:pair:1")));
}

// The order matters: theme and view state are settled first, then the drag is brought to a held
// position, and the picture is taken while the button is still down.
TEST(SharedWidgetsPicture, MatchesTheReferencePicture) {
    // Declared before the host, so it is destroyed after it and spans the change of theme and the
    // whole life of the window.
    ThemeGuard theme;
    // Pixels are compared, so the theme is named here and not left to whatever was in force
    // before.
    vantorel_core::set_theme("dark");
    RootViewHost host;
    auto shown = host.show_first([](RootView& v, ui::Context<RootView>& cx, ui::Window&) { return scene(v, cx); },
                                 {760, 500});
    // Fixes the two pieces of view state the scene draws from: the chosen layout in the split
    // chooser, and the mode that highlights shell-2 in the navigation box.
    change(shown.view, [](RootView& v) {
        v.set_split_layout(vantorel_core::SplitLayout::Quad);
        v.show_workbench = true;
    });
    auto& w = *shown.window;
    w.run_until_idle();

    // A card dragged into the code block: the chip at the pointer, and the block hovered, so its copy button
    // shows.
    const ui::ElementInfo block = w.element({"block"});
    const ui::Point from = w.center_of({"kb-card"});
    // The block is 70 px high, so 38 px down is inside it, and 40 px from its left edge is far
    // from the copy button at the top right. The block is hovered without the button taking its
    // own hover colours.
    const ui::Point to{block.bounds.left() + 40, block.bounds.top() + 38};
    // A move carries the buttons held during it, so the two moves after the press pass this to
    // count as a drag.
    ui::PressedButtons left;
    left.left = true;
    w.mouse_move(from);
    w.mouse_down(from);
    // A first short move while still on the card: it is 160 px wide, so 20 px right of its centre
    // is well inside. The drag thus begins on the card before the pointer jumps to the block.
    w.mouse_move({from.x + 20, from.y}, left);
    w.mouse_move(to, left);
    w.run_until_idle();
    // Both conditions stop the test before the comparison, so a drag that never started, or a
    // button still hidden, is reported as such and not as a difference in pixels.
    ASSERT_TRUE(w.window().has_active_drag());
    ASSERT_EQ(w.element({ui::ElementId("code-copy", 100001)}).opacity, 1.0f);

    // The reference is read from the fixtures folder, while the picture of this run has its own
    // path in the build folder, so the two can be opened side by side.
    EXPECT_TRUE(testing_support::matches_reference_picture(
        w.pixels(), std::filesystem::path(VANTOREL_TEST_FIXTURES) / "shared_widgets.png",
        std::filesystem::path(VANTOREL_BINARY_DIR) / "shared_widgets.actual.png"));
    // Released only after the picture has been compared, because letting go earlier would end the
    // drag and take the chip with it.
    w.mouse_up(to);
}

}  // namespace
