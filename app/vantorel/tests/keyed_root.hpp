#pragma once
// A window root that holds the focus and takes the keys as the main window's root does, for tests that draw
// one part of the window under it.

#include "listeners/listener_frame.hpp"
#include "platform/ui/window.hpp"
#include "shell/key_dispatch.hpp"
#include "state/root_view.hpp"

namespace vantorel::testing {

inline platform::ui::Div keyed_root(shell::RootView& view, platform::ui::Window& window,
                                    platform::ui::Context<shell::RootView>& cx) {
    if (!window.is_focused(view.focus_handle))
        window.focus(view.focus_handle);
    return platform::ui::div()
        .track_focus(view.focus_handle)
        .on_key_down(handlers::listener<platform::ui::KeyDownEvent>(
            cx, handlers::Redraw::Yes,
            [](shell::RootView& v, platform::ui::KeyDownEvent& event, platform::ui::Window& w,
               handlers::RootContext& rcx) { shell::handle_key_down(v, event, w, rcx); }));
}

}  // namespace vantorel::testing
