#pragma once
// A root view's window that shows one of the sidebar's views as the frame shows it: on the window
// background, in the frame's secondary text colour and size, at the window's rem size.

#include <cstddef>
#include <memory>
#include <string>

#include "handlers_root_host.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/headless.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"

namespace vantorel::testing {

using SidebarView = platform::ui::Div (*)(shell::RootView&, platform::ui::Window&, platform::ui::Context<shell::RootView>&);

// `at_end` puts the view at the window's right edge, where the side panel sits.
inline std::unique_ptr<handlers::testing::RootHost> sidebar_view_host(SidebarView view_fn, platform::ui::Size size,
                                                                      bool at_end = false) {
    namespace ui = platform::ui;
    return std::make_unique<handlers::testing::RootHost>(
        [view_fn, at_end](shell::RootView& view, ui::Window& window, ui::Context<shell::RootView>& cx) {
            window.set_rem_size(view.font_size);
            ui::Div row = ui::div().flex().flex_row();
            if (at_end) row = std::move(row).justify_end();
            return std::move(row)
                .size_full()
                .bg(frame::theme_color(0))
                .text_color(frame::theme_color(7))
                .text_size(ui::rems(0.875f))
                .child(view_fn(view, window, cx));
        },
        size);
}

// How many elements carry the id `name` with the numbers 0, 1, … in a row.
inline std::size_t numbered(platform::ui::TestWindow& window, const std::string& name) {
    std::size_t count = 0;
    while (!window.find({{name, count}}).empty()) ++count;
    return count;
}

// Moves the pointer off every control, so that no hover look covers a row's own colours.
inline void pointer_away(handlers::testing::RootHost& host) {
    host.window->mouse_move({1, 1});
    host.window->run_until_idle();
}

}  // namespace vantorel::testing
