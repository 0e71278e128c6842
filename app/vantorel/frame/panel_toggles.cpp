// The strip that stands in for a closed sidebar or side panel: its expand button and the keys that toggle
// the panel.

#include <string>
#include <utility>

#include "frame/column_widths.hpp"
#include "frame/main_area.hpp"
#include "handlers/frame_handlers.hpp"
#include "handlers/side_panel_handlers.hpp"
#include "handlers/sidebar_handlers.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

namespace {

// Draws one key of a shortcut. The text is taken by value and moved in, so the caller can give up
// its string without a copy.
ui::Div key_cap(std::string key) {
    return ui::div()
        .padding_x(ui::px(3))
        .rounded(ui::px(3))
        .bg(theme_color(slot::divider))
        .text_size(ui::px(9))
        .text_color(theme_color(slot::text_muted))
        .child(ui::text(std::move(key)));
}

}  // namespace

// Builds one strip for either side. The side picks the element ids, the shortcut action, the
// arrow, the click handler and the edge that carries the border, so a change for one side usually
// has a counterpart for the other. Whether the strip is wanted at all is for the caller to decide.
ui::Div render_panel_toggles(const shell::RootView& view, handlers::PanelSide side, handlers::RootContext& cx) {
    const bool left = side == handlers::PanelSide::Left;
    ui::Div hints =
        ui::div().id(left ? "strip-keys-left" : "strip-keys-right").flex().flex_col().items_center().gap(ui::px(2));
    // The keys that toggle the panel now, as the user may have bound them.
    const vantorel_core::KeyBinding binding = view.shortcut_binding(
        left ? vantorel_core::ShortcutAction::LeftPanel : vantorel_core::ShortcutAction::RightPanel);
    // One cap per part of the binding, stacked in the order the parts come; a binding with no
    // parts leaves the hint column empty. Each child call consumes the element and gives it back,
    // hence the reassignment.
    for (std::string& key : shell::keystroke_parts(binding)) hints = std::move(hints).child(key_cap(std::move(key)));
    ui::Div button =
        ui::div()
            .id(left ? "expand-left" : "expand-right")
            .flex()
            .items_center()
            .justify_center()
            .w(ui::px(20))
            .h(ui::px(20))
            .rounded(ui::rems(0.375f))
            .text_color(theme_color(slot::text_muted))
            .cursor(ui::Cursor::PointingHand)
            .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text)})
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, handlers::Redraw::Yes,
                [left](shell::RootView& v, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                    // The side was captured by value when the strip was drawn, because the click
                    // arrives after this function has returned.
                    if (left)
                        handlers::toggle_left_panel(v);
                    else
                        handlers::toggle_side_panel(v);
                }))
            .child(ui::text(left ? "▶" : "◀"));
    // The strip keeps its fixed width even in a crowded row, since it may not shrink. Its single
    // border lies on the inner edge: right for the left strip, left for the right one.
    return ui::div()
        .flex()
        .flex_col()
        .items_center()
        .gap(ui::rems(0.5f))
        .w(ui::px(kPanelStripWidthPx))
        .h_full()
        .flex_shrink(0)
        .padding({.left = ui::px(0), .right = ui::px(0), .top = ui::rems(0.5f), .bottom = ui::px(0)})
        .bg(theme_color(slot::panel))
        .border_widths(left ? ui::Sides<float>{.right = 1} : ui::Sides<float>{.left = 1})
        .border_color(theme_color(slot::divider))
        .child(std::move(button))
        .child(std::move(hints));
}

}  // namespace vantorel::frame
