// The one-time hint that teaches the shortcut for moving between split panes.

#include "frame/frame_steps.hpp"
#include "handlers/frame_handlers.hpp"
#include "state/root_view.hpp"
#include "state/shortcut_labels.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "widgets/modal_backdrop.hpp"

namespace vantorel::frame {

namespace ui = platform::ui;

// Returns a layer for the frame's step loop, which appends it to the root only when it holds a
// value. Nothing here changes the view while drawing: the hint goes away through the button's
// click, which calls dismiss_pane_hint and asks for a redraw.
Layer render_pane_hint(shell::RootView& view, handlers::RootContext& cx) {
    // This test comes first so that no text is looked up and no element built on frames where the
    // hint is off.
    if (!view.pane_hint_visible) return std::nullopt;
    // The chip names the built-in keys of pane navigation, whatever the user bound them to. Thin spaces keep
    // the arrows apart: set close, the face's long thin arrows read as one double-headed arrow.
    const std::string chip = shell::join_shortcut_parts({"mod", "alt"}) + " ←\u2009→\u2009↑\u2009↓";
    // The column runs from title to key chip, explanation and confirm button. Title, explanation
    // and button label are looked up by key through window_text on each frame, while the chip
    // joins its modifier labels and literal arrows. The button has an id of its own, and its
    // listener takes the view as an argument instead of capturing the reference from this call, so
    // it holds nothing tied to this frame.
    ui::Div card = ui::div()
                       .flex()
                       .flex_col()
                       .items_center()
                       .gap(ui::rems(0.75f))
                       .p(ui::rems(1.25f))
                       .child(dialogs::dialog_title().child(ui::text(shell::window_text(view, "pane_hint.title"))))
                       .child(ui::div()
                                  .padding_x(ui::rems(0.75f))
                                  .padding_y(ui::rems(0.25f))
                                  .rounded(ui::rems(0.375f))
                                  .bg(theme_color(slot::hover))
                                  .font_weight(ui::FontWeight::Bold)
                                  .text_color(theme_color(slot::text))
                                  .child(ui::text(chip)))
                       .child(ui::div()
                                  .text_size(ui::rems(0.75f))
                                  .text_align(ui::TextAlign::Center)
                                  .text_color(theme_color(slot::text_muted))
                                  .child(ui::text(shell::window_text(view, "pane_hint.body"))))
                       .child(ui::div()
                                  .id("pane-hint-ok")
                                  .padding_x(ui::rems(1))
                                  .padding_y(ui::rems(0.25f))
                                  .rounded(ui::rems(0.375f))
                                  .text_size(ui::rems(0.75f))
                                  .bg(theme_color(slot::hover))
                                  .text_color(theme_color(slot::text))
                                  .cursor(ui::Cursor::PointingHand)
                                  .hover({.text_color = theme_color(slot::text_secondary)})
                                  .on_click(handlers::listener<ui::ClickEvent>(
                                      cx, handlers::Redraw::Yes,
                                      [](shell::RootView& v, const ui::ClickEvent&, ui::Window&,
                                         handlers::RootContext&) { handlers::dismiss_pane_hint(v); }))
                                  .child(ui::text(shell::window_text(view, "common.got_it"))));
    // The card is moved into the backdrop, so it must be complete by now; anything added to it
    // after this line would be lost.
    return dialogs::modal_backdrop(std::move(card));
}

}  // namespace vantorel::frame
