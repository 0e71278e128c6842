// The main window's render: the prelude every frame runs, then the root element with the window's two
// listeners; the window's regions and layers are appended to it as their builders come.

#include <chrono>

#include "frame/main_area.hpp"
#include "frame/theme_color.hpp"
#include "handlers/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/menu.hpp"
#include "planner/workspace_view.hpp"
#include "settings/settings_panel.hpp"
#include "platform/ui/window.hpp"
#include "shell/key_dispatch.hpp"
#include "shell/root_view.hpp"

namespace vantorel::shell {

namespace {

constexpr std::size_t kWindowBackground = 0;
constexpr std::size_t kSecondaryText = 7;

}  // namespace

platform::ui::Div RootView::render(platform::ui::Window& window, platform::ui::Context<RootView>& cx) {
    using namespace platform::ui;
    // First frame: the keyboard goes to the root element (asked once; the window may ignore it).
    if (!initial_focus_done) {
        window.focus(focus_handle);
        initial_focus_done = true;
    }
    window.set_rem_size(font_size);
    follow_current_theme();
    if (warmup_frames > 0) --warmup_frames;
    const Instant started = window.app().clock().now();

    Div root = div()
                   .track_focus(focus_handle)
                   .on_action(std::string(actions::close_window),
                              handlers::action_listener(cx, handlers::Redraw::No,
                                                        [](RootView& view, Window& w, handlers::RootContext& rcx) {
                                                            view.close_window(w, rcx);
                                                        }))
                   .on_key_down(handlers::listener<KeyDownEvent>(
                       cx, handlers::Redraw::Yes,
                       [](RootView& view, KeyDownEvent& event, Window& w, handlers::RootContext& rcx) {
                           handle_key_down(view, event, w, rcx);
                       }))
                   .flex()
                   .flex_col()
                   .size_full()
                   .bg(frame::theme_color(kWindowBackground))
                   .text_color(frame::theme_color(kSecondaryText))
                   .text_size(rems(0.875f))
                   .relative_position()
                   .child(text_input_element(cx));
    // In Workspace mode the planner fills the main area in place of the panes.
    if (show_workbench)
        root = std::move(root).child(frame::render_main_area(*this, window, cx));
    else
        root = std::move(root).child(planner::render_workspace_view(*this, window, cx));
    if (settings_open) root = std::move(root).child(settings::render_settings_panel(*this, cx));

    const Instant finished = window.app().clock().now();
    frame_times.record(std::chrono::duration<double, std::milli>(finished - started).count());
    frame_stamp = finished;
    return root;
}

}  // namespace vantorel::shell
