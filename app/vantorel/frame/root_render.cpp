// The main window's render: the prelude every frame runs, the root element with the window's two
// listeners, then the frame's rows in their fixed order, each built only when its condition holds at the
// start of its step, and last the frame's timing.

#include <functional>
#include <optional>

#include "dialogs/command_palette.hpp"
#include "dialogs/file_picker.hpp"
#include "frame/frame_steps.hpp"
#include "frame/main_area.hpp"
#include "frame/sign_in_screen.hpp"
#include "frame/slow_frame.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/element.hpp"
#include "platform/ui/menu.hpp"
#include "platform/ui/window.hpp"
#include "settings/settings_panel.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::shell {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::Layer;

// One row of the frame: what it appends to the root this frame (nothing while it is off).
using FrameStep = Layer (*)(RootView&, ui::Window&, handlers::RootContext&, ui::Instant);

// The frame's rows, top of the column first, then the layers bottom to top.
constexpr FrameStep kFrameSteps[] = {
    // 1. Navigation bar.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) -> Layer { return frame::render_nav_bar(v, cx); },
    // 2. Main area.
    [](RootView& v, ui::Window& w, handlers::RootContext& cx, ui::Instant) -> Layer {
        return frame::render_main_area(v, w, cx);
    },
    // 3. Update bar.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_update_bar(v, cx); },
    // 4. Status bar.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant now) -> Layer {
        return frame::render_status_bar(v, cx, now);
    },
    // 5. Command palette.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) -> Layer {
        if (!v.palette_open) return std::nullopt;
        return dialogs::render_command_palette(v, cx);
    },
    // 6. File picker.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) -> Layer {
        if (!v.file_picker_open) return std::nullopt;
        return dialogs::render_file_picker(v, cx);
    },
    // 7. Settings panel.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) -> Layer {
        if (!v.settings_open) return std::nullopt;
        return settings::render_settings_panel(v, cx);
    },
    // 8. Sign-in cover: it takes the pointer from everything drawn before it.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) -> Layer {
        if (v.signed_in) return std::nullopt;
        return account::render_login_screen(v, cx);
    },
    // 9. Command-line agent install prompt.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_cli_install_prompt(v, cx); },
    // 10. Command-line agent login prompt.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_cli_login_prompt(v, cx); },
    // 11. Update dialog.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_update_dialog(v, cx); },
    // 12. File-name prompt.
    [](RootView& v, ui::Window&, handlers::RootContext&, ui::Instant) { return frame::render_file_name_prompt(v); },
    // 13. Pairing dialog.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_pairing_dialog(v, cx); },
    // 14. Pane hint.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_pane_hint(v, cx); },
    // 15. Help card.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_help_layer(v, cx); },
    // 16. Onboarding wizard.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_onboarding_layer(v, cx); },
    // 17. Workspace views dialog.
    [](RootView& v, ui::Window&, handlers::RootContext& cx, ui::Instant) { return frame::render_views_dialog(v, cx); },
    // 18. Toast, always on top.
    [](RootView& v, ui::Window&, handlers::RootContext&, ui::Instant) { return frame::render_toast(v); },
};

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
    const Clock& clock = window.app().clock();
    const Instant started = clock.now();

    Div root =
        div()
            .track_focus(focus_handle)
            .on_action(std::string(actions::close_window),
                       handlers::action_listener(cx, handlers::Redraw::No,
                                                 [](RootView& view, Window& w, handlers::RootContext& rcx) {
                                                     view.close_window(w, rcx);
                                                 }))
            .on_key_down(handlers::listener<KeyDownEvent>(
                cx, handlers::Redraw::Yes,
                [](RootView& view, KeyDownEvent& event, Window& w, handlers::RootContext& rcx) {
                    if (view.key_down_handler) view.key_down_handler(view, event, w, rcx);
                }))
            .flex()
            .flex_col()
            .size_full()
            .bg(frame::theme_color(slot::bg))
            .text_color(frame::theme_color(slot::text_secondary))
            .text_size(rems(0.875f))
            .relative_position()
            .child(text_input_element(cx));
    for (const FrameStep step : kFrameSteps) {
        if (Layer row = step(*this, window, cx, started)) root = std::move(root).child(std::move(*row));
    }

    frame::finish_frame_timing(*this, started, clock.now());
    return root;
}

}  // namespace vantorel::shell
