#include "frame/main_area.hpp"

#include "composer/composer_frame.hpp"
#include "frame/column_widths.hpp"
#include "frame/pane_grid.hpp"
#include "handlers/choose_split_layout.hpp"
#include "panes/editor_pane.hpp"
#include "panes/terminal_panel.hpp"
#include "platform/ui/window.hpp"
#include "planner/workspace_view.hpp"
#include "sidebar/left_sidebar.hpp"
#include "sidebar/side_panel.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/split_chooser.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {

ui::Div layout_bar(const shell::RootView& view, ui::Context<shell::RootView>& cx) {
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_end()
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .child(dialogs::render_split_chooser(
            view.split_layout, [&cx](vantorel_core::SplitLayout layout) { return split_layout_click(cx, layout); }));
}

}  // namespace

handlers::FrameCallback<ui::ClickEvent> split_layout_click(const handlers::RootContext& cx,
                                                           vantorel_core::SplitLayout layout) {
    return handlers::listener<ui::ClickEvent>(
        cx, handlers::Redraw::Yes,
        [layout](shell::RootView& root, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
            handlers::choose_split_layout(root, layout);
        });
}

ui::Div render_main_area(shell::RootView& view, ui::Window& window, ui::Context<shell::RootView>& cx) {
    if (!view.show_workbench) return planner::render_workspace_view(view, window, cx);

    // The pane area keeps the layout every element starts with, so its one child (a single pane, the grid's
    // outer container or the editor pane) fills it; what does not fit is clipped.
    ui::Div pane_area = ui::div().flex_1().min_h(ui::px(0)).overflow_hidden();
    if (view.open_file)
        pane_area = std::move(pane_area).child(panes::render_editor_pane(view, window, cx));
    else
        pane_area = std::move(pane_area).child(render_pane_grid(view, cx, window));

    const ColumnWidths widths =
        column_widths(window.viewport_size().width, view.left_panel_open, view.side_panel_open);
    // A panel keeps the width its turn to give way leaves it.
    const auto sized = [](ui::Div panel, float width) {
        return std::move(panel).w(ui::px(width)).min_w(ui::px(width)).flex_none();
    };
    ui::Div centre = ui::div()
                         .flex()
                         .flex_col()
                         .flex_1()
                         // The panes' column keeps room for a pane's header and the composer's toolbar; the
                         // side panels beside it give way first.
                         .min_w(ui::px(widths.pane_column))
                         .h_full()
                         .bg(theme_color(slot::bg))
                         .child(layout_bar(view, cx))
                         .child(std::move(pane_area))
                         .child(composer::render_composer(view, window, cx));
    if (view.terminal_open) centre = std::move(centre).child(panes::render_terminal_panel(view, window, cx));

    ui::Div row = ui::div().flex().flex_row().flex_1().min_h(ui::px(0));
    row = std::move(row).child(view.left_panel_open ? sized(sidebar::render_sidebar(view, window, cx), widths.sidebar)
                                                    : render_panel_toggles(view, handlers::PanelSide::Left, cx));
    row = std::move(row).child(std::move(centre));
    row = std::move(row).child(view.side_panel_open
                                   ? sized(sidebar::render_side_panel(view, window, cx), widths.side_panel)
                                   : render_panel_toggles(view, handlers::PanelSide::Right, cx));
    return row;
}

}  // namespace vantorel::frame
