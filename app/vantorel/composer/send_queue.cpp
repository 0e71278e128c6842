/*
 * Builds the row that shows a waiting message on one line, with its actions beside it. The drawn
 * text is read from the view at the active pane's index, but no callback captures that index or
 * the text: a click acts on the view as it is at that moment. Clicking the text and clicking the
 * pencil run the same callback.
 */
#include "composer/send_queue.hpp"

#include <algorithm>
#include <string>

#include "engine/slash_commands.hpp"
#include "handlers/composer_handlers.hpp"
#include "listeners/listener_frame.hpp"
#include "platform/ui/app.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::composer {

namespace slot = frame::slot;

namespace {

namespace ui = platform::ui;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::RootView;

constexpr float kHoverOpacity = 0.85f;

// The shape the row's three buttons share. They do not shrink, so in a narrow pane the message
// gives way first; colours, hover and click are added by the caller.
ui::Div small_button(ui::ElementId id, std::string label, ui::Length padding_x) {
    return ui::div()
        .id(std::move(id))
        .flex_none()
        .padding_x(padding_x)
        .rounded(ui::rems(0.25f))
        .text_size(ui::rems(0.75f))
        .cursor(ui::Cursor::PointingHand)
        .child(ui::text(std::move(label)));
}

}  // namespace

std::optional<ui::Div> render_queue_row(const RootView& view, const ui::Context<RootView>& cx) {
    const std::size_t pane = view.active_pane;
    // The bounds test has to come first, since the second test reads the entry.
    if (pane >= view.queued_text.size() || !view.queued_text[pane])
        return std::nullopt;
    const vantorel_core::Language lang = view.language;
    // Works on a copy, so the queued message keeps its line breaks and only the drawn form is
    // flattened: "a\nb" is shown as "a b".
    std::string one_line = *view.queued_text[pane];
    std::replace(one_line.begin(), one_line.end(), '\n', ' ');

    // Used with Redraw::No: the context is passed on, which leaves any redraw to edit_queued_text.
    auto edit = [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) { v.edit_queued_text(rcx); };
    // The message cell takes the room left over. Its zero minimum width lets it become narrower
    // than its text, which is then cut off; without it a long message would push the buttons out
    // of the row.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.5f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::selected))
        .child(ui::text("⏳ " + std::string(vantorel_core::i18n_lookup(lang, "queue.waiting")))
                   .flex_shrink(0)
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint)))
        .child(ui::div()
                   .id("edit-queued-text")
                   .flex_1()
                   .min_w(ui::px(0))
                   .overflow_hidden()
                   .whitespace_nowrap()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_muted))
                   .hover({.text_color = theme_color(slot::text_secondary)})
                   .cursor(ui::Cursor::PointingHand)
                   .child(ui::text(std::move(one_line)))
                   .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::No, edit)))
        .child(small_button("send-queued-now", "↑ " + std::string(vantorel_core::i18n_lookup(lang, "queue.send")),
                            ui::rems(0.5f))
                   .bg(theme_color(slot::accent))
                   .text_color(theme_color(slot::accent_text))
                   .hover({.opacity = kHoverOpacity})
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes,
                       [](RootView& v, const ui::ClickEvent&, ui::Window& w, RootContext&) {
                           // This callback leaves its context unused, so the redraw is asked for
                           // through Redraw::Yes.
                           engine::send_composer_now(v, w.app().clock().now());
                       })))
        .child(small_button("edit-queued", "✏️", ui::rems(0.25f))
                   .text_color(theme_color(slot::text_faint))
                   .hover({.text_color = theme_color(slot::text_secondary)})
                   .on_click(handlers::listener<ui::ClickEvent>(cx, Redraw::No, edit)))
        .child(small_button("cancel-queued", "✕", ui::rems(0.25f))
                   .text_color(theme_color(slot::text_faint))
                   .hover({.text_color = theme_color(slot::danger)})
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                           handlers::drop_queued_text(v);
                       })));
}

}  // namespace vantorel::composer
