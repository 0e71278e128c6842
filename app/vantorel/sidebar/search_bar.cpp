/*
 * Draws a floating search bar from the view's search state and carries out its button clicks. One
 * flag, search_in_terminal, decides throughout whether the terminal's hits or the timeline's
 * matches are counted and stepped through. Drawing only reads the query and the position; the step
 * and close buttons change the view through listeners that ask for a redraw, and the counter then
 * shows the new position.
 */
#include "sidebar/search_bar.hpp"

#include <algorithm>
#include <string>

#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/state/query_caret.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "vantorel_core/text/text.hpp"
#include "widgets/quick_open_layer.hpp"

namespace vantorel::sidebar {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;

namespace {

// The look the close and step buttons share.
ui::Div bar_button(ui::ElementId id, const char* glyph) {
    // The caller adds the click listener; only the look and the id are set here.
    return ui::div()
        .id(std::move(id))
        .padding_x(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .text_color(theme_color(slot::text_faint))
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
        .child(ui::text(glyph));
}

}  // namespace

std::string search_counter_text(const shell::RootView& view) {
    // A query of spaces only counts as blank here, although render_search_bar still draws it as
    // typed text, since that one tests for an empty string.
    if (vantorel_core::trim(view.search_query).empty()) return {};
    const std::size_t count =
        view.search_in_terminal ? view.terminal_search_hits.size() : view.search_matches().size();
    // The stored position is zero-based and may lie past the end when the matches have become
    // fewer, which is why it is clamped below.
    const std::size_t current = view.search_in_terminal ? view.terminal_search_index : view.search_selection;
    // This return must come before the clamp: with a count of 0, count - 1 would wrap round to the
    // largest size_t.
    if (count == 0) return std::string(vantorel_core::i18n_lookup(view.language, "search.none"));
    // With 5 matches, position 1 gives "2/5", and a leftover position of 7 is clamped to 4 and
    // gives "5/5".
    return std::to_string(std::min(current, count - 1) + 1) + "/" + std::to_string(count);
}

ui::Div render_search_bar(shell::RootView& view, ui::Window&, handlers::RootContext& cx) {
    // Decides both the text and its colour: the query with its selection in the normal colour, or
    // a faint placeholder that depends on what is being searched.
    const bool has_query = !view.search_query.empty();
    const char* placeholder_key = view.search_in_terminal ? "search.placeholder.term" : "search.placeholder";
    ui::Div query_text =
        has_query
            ? dialogs::query_text(view.search_query,
                                  vantorel_core::query_selection(view.search_query, view.search_caret))
            : ui::text(std::string(vantorel_core::i18n_lookup(view.language, placeholder_key)));
    // The view's text input element sits in the same box as the drawn query: the first takes the
    // typing, the second is only the picture of it. The minimum width keeps the box from
    // collapsing around a short query.
    ui::Div input_box = ui::div()
                            .id("search-input")
                            .relative_position()
                            .min_w(ui::px(150))
                            .padding_x(ui::rems(0.25f))
                            .text_color(theme_color(has_query ? slot::text : slot::text_faint))
                            .child(view.text_input_element(cx))
                            .child(std::move(query_text));

    const ui::Color shadow = ui::rgba(0x0000001a);
    return ui::div()
        .id("search-bar")
        .absolute()
        .top(ui::rems(0.5f))
        .right(ui::px(24))
        .flex()
        .flex_row()
        .items_center()
        .gap(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .padding_y(ui::rems(0.25f))
        .rounded(ui::rems(0.375f))
        .bg(theme_color(slot::panel))
        .border(1, theme_color(slot::border))
        .shadow({shadow, {0, 4}, 6, -1})
        .shadow({shadow, {0, 2}, 4, -2})
        .text_size(ui::rems(0.875f))
        .child(std::move(input_box))
        .child(ui::div()
                   .id("search-count")
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(search_counter_text(view))))
        .child(render_search_step_button(cx, "search-prev", "▲", -1))
        .child(render_search_step_button(cx, "search-next", "▼", +1))
        .child(bar_button("search-close", "✕")
                   .on_click(handlers::listener<ui::ClickEvent>(
                       cx, handlers::Redraw::Yes,
                       [](shell::RootView& v, const ui::ClickEvent&, ui::Window& window,
                          handlers::RootContext&) { close_search_bar(v, window); })));
}

// The step is captured by value, as the click arrives long after this function has returned. The
// bar uses it with -1 for the previous match and +1 for the next.
ui::Div render_search_step_button(const handlers::RootContext& cx, ui::ElementId id, const char* glyph,
                                  std::int32_t step) {
    return bar_button(std::move(id), glyph)
        .on_click(handlers::listener<ui::ClickEvent>(
            cx, handlers::Redraw::Yes,
            [step](shell::RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                step_search_match(view, step);
            }));
}

void step_search_match(shell::RootView& view, std::int32_t step) {
    // The terminal takes a single call and returns, so the timeline's selection stays as it was.
    if (view.search_in_terminal) {
        view.step_terminal_search(step);
        return;
    }
    // The selection moves first, because show_search_hit is given no position and has to find it
    // in the view.
    view.move_search_selection(step);
    view.show_search_hit();
}

void close_search_bar(shell::RootView& view, ui::Window& window) {
    // The composition belongs to the field focused while the bar is open, so it goes before the bar.
    view.end_focused_composition();
    // The view's side of the composition has ended by now; this drops the window's side, so no
    // half-typed text is left pending there.
    window.cancel_composition();
    // Only the flag changes. render_search_bar doesn't test it, so whoever calls that function
    // decides by it whether to draw the bar.
    view.search_open = false;
}

}  // namespace vantorel::sidebar
