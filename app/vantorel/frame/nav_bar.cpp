// The navigation bar: brand mark, the mode switch and the help button.

#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/set_nav_mode.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "widgets/nav_button.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;
using shell::NavMode;

namespace {

// Builds the window's top row from the view's state and holds no state of its own. The brand and
// the mode segments form one group at the left, and the help button stands at the right. The
// current mode is read from the view and handed to both segments, each with the callback that
// `nav_mode_click` makes for its own mode. A click changes the view through a handler and asks for
// a redraw, so the row shows the change when it is built again.
constexpr float kNavBarHeightPx = 38.0f;
// Used for both width and height, so the button is square; in the 38 px bar it leaves 16 px to
// share above and below.
constexpr float kHelpButtonPx = 22.0f;
constexpr float kGlyphPx = 15.0f;

// The segments show the keys the two mode shortcuts are bound to now.
std::string segment_label(const shell::RootView& view, vantorel_core::ShortcutAction action,
                          std::string_view label_key) {
    // Shortcut and name are looked up on every build, so a new key binding or window language
    // shows at the next one. A shortcut label "Alt+1" and a name "Plan" give "Alt+1 Plan".
    std::string label = shell::shortcut_label(view, action);
    label += ' ';
    label += vantorel_core::i18n_lookup(view.language, label_key);
    return label;
}

}  // namespace

handlers::FrameCallback<ui::ClickEvent> nav_mode_click(const handlers::RootContext& cx, NavMode mode) {
    // `mode` is captured by value because the click comes long after this call has returned; the
    // view is handed in at the click and not captured.
    return handlers::listener<ui::ClickEvent>(
        cx, handlers::Redraw::Yes,
        [mode](shell::RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
            handlers::set_nav_mode(view, mode);
        });
}

ui::Div render_nav_bar(shell::RootView& view, handlers::RootContext& cx) {
    // Read once, so both segments are compared with the same mode within a frame.
    const NavMode mode = handlers::nav_mode(view);
    ui::Div modes = ui::div()
                        .flex()
                        .flex_row()
                        .items_center()
                        .p(ui::rems(0.25f))
                        .gap(ui::rems(0.25f))
                        .rounded(ui::rems(0.5f))
                        .bg(theme_color(slot::surface))
                        .child(dialogs::nav_button(mode, NavMode::Workspace, "shell-1",
                                                   segment_label(view, vantorel_core::ShortcutAction::Workspace, "nav.workspace"),
                                                   nav_mode_click(cx, NavMode::Workspace)))
                        .child(dialogs::nav_button(mode, NavMode::Workbench, "shell-2",
                                                   segment_label(view, vantorel_core::ShortcutAction::Workbench, "nav.workbench"),
                                                   nav_mode_click(cx, NavMode::Workbench)));
    // The brand takes `modes` by move, so the segments must be complete by now. U+FE0E after the
    // glyph asks for its text form; a colour emoji would not take the accent colour.
    ui::Div brand = ui::div()
                        .flex()
                        .flex_row()
                        .items_center()
                        .gap(ui::rems(0.75f))
                        .child(ui::div()
                                   .text_color(theme_color(slot::accent))
                                   .text_size(ui::px(kGlyphPx))
                                   .child(ui::text("\u26A1\uFE0E")))
                        .child(ui::div()
                                   .font_weight(ui::FontWeight::Semibold)
                                   .text_color(theme_color(slot::text))
                                   .child(ui::text("Vantorel")))
                        .child(std::move(modes));
    ui::Div help = ui::div()
                       .id("help-btn")
                       .flex()
                       .items_center()
                       .justify_center()
                       .w(ui::px(kHelpButtonPx))
                       .h(ui::px(kHelpButtonPx))
                       .rounded(ui::rems(0.375f))
                       .text_size(ui::rems(0.875f))
                       .text_color(theme_color(slot::text_muted))
                       .cursor(ui::Cursor::PointingHand)
                       .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
                       .on_click(handlers::listener<ui::ClickEvent>(
                           cx, handlers::Redraw::Yes,
                           [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                              handlers::RootContext&) { handlers::open_help(v); }))
                       .child(ui::text("?"));
    // With two children, `justify_between` puts one at each end; a third would land between them.
    // A shrink of 0 keeps the full height when the window's column runs short of room.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .flex_shrink(0)
        .h(ui::px(kNavBarHeightPx))
        .padding_x(ui::rems(0.75f))
        .bg(theme_color(slot::panel))
        .border_widths({.bottom = 1})
        .border_color(theme_color(slot::divider))
        .child(std::move(brand))
        .child(std::move(help));
}

}  // namespace vantorel::frame
