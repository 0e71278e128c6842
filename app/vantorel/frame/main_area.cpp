#include "frame/main_area.hpp"

#include "composer/composer_frame.hpp"
#include "frame/theme_color.hpp"
#include "shell/root_view.hpp"
#include "sidebar/left_sidebar.hpp"
#include "sidebar/side_panel.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {

constexpr std::size_t kWindowBackground = 0;

}  // namespace

ui::Div render_main_area(shell::RootView& view, ui::Window& window, ui::Context<shell::RootView>& cx) {
    if (!view.show_workbench)
        return ui::div();
    // Place: the left sidebar (or its strip) before the centre column, the side panel (or its strip) after.
    ui::Div centre = ui::div()
                         .flex()
                         .flex_col()
                         .flex_1()
                         .min_w(ui::px(0))
                         .h_full()
                         .bg(theme_color(kWindowBackground));
    // Place: the layout bar with the split-layout chooser.
    // The pane area keeps block layout and clips what does not fit. Place: the editor pane while a file is
    // open, else the pane grid.
    centre = std::move(centre).child(ui::div().block().flex_1().min_h(ui::px(0)).overflow_hidden());
    centre = std::move(centre).child(composer::render_composer(view, window, cx));
    // Place: the terminal panel while it is open.
    ui::Div row = ui::div().flex().flex_row().flex_1().min_h(ui::px(0));
    if (view.left_panel_open) row = std::move(row).child(sidebar::render_sidebar(view, window, cx));
    row = std::move(row).child(std::move(centre));
    if (view.side_panel_open) row = std::move(row).child(sidebar::render_side_panel(view, window, cx));
    return row;
}

}  // namespace vantorel::frame
