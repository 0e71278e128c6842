/*
 * Turns a message into its timeline row: the role picks a bubble or a column of segments, the body
 * fades in, and a copy button floats over it. For an assistant text, state in the root view first
 * decides between the tail and the whole; the parsed segments then come from the shared cache and
 * are drawn inline or, when there are very many, through a list that builds rows on demand. That
 * list's state lives in the root view between frames, so its item count is brought in line with
 * the segments before the list is built.
 */
#include "timeline/chat_message.hpp"

#include <limits>
#include <string>

#include "agent/bridge/cli_text.hpp"
#include "agent/bridge/event_text.hpp"
#include "conversation/content_hash.hpp"
#include "conversation/message_parser.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/shown_text.hpp"
#include "handlers/chat_actions.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "timeline/segment_view.hpp"
#include "vantorel_core/cli/cli_transcripts.hpp"

namespace vantorel::conversation {

namespace ui = platform::ui;
namespace slot = frame::slot;
using shell::RootView;

// The part still to go is cubed, so most of the change comes early: at t = 0.5, rest is 0.5 and
// the opacity is 1 − 0.125 = 0.875. At t = 1 the result is exactly 1, so a finished row is fully
// opaque.
float row_fade_in(float t) {
    const float rest = 1.0f - t;
    return 1.0f - rest * rest * rest;
}

std::shared_ptr<const std::vector<Segment>> cached_segments(RootView& root, std::string_view text,
                                                            LongText long_text) {
    return cached_message_segments(root.segment_cache, root.language, text, long_text);
}

// The choice is kept as a (message, segment) pair in the same set that holds unfolded single
// segments, with kWholeMessageSegment standing for the message itself. The pair carries no pane,
// so the answer is the same for each pane that asks about this index.
LongText message_long_text(const RootView& root, std::uint64_t message_index) {
    return root.expanded_texts.contains({message_index, kWholeMessageSegment}) ? LongText::Whole : LongText::Tail;
}

namespace {

// A user message shows nothing when the command-line agent injected it, or when nothing is left of it once
// the agents' tag blocks are removed; a shown message keeps its blocks.
bool hides_user_text(std::string_view text) {
    return vantorel_core::is_injected_cli_message(text) || agent::strip_cli_tags(text).empty();
}

ui::Div user_body(RootView& root, std::uint64_t pane, std::uint64_t index, const std::string& text,
                  handlers::RootContext& cx) {
    // A hidden message gets an empty body rather than no row: the caller still wraps it with its
    // id and its copy button.
    if (hides_user_text(text)) return ui::div();
    // The bubble may grow to the full width of the row and no further; the zero minimum widths let
    // a long unbroken word wrap inside it instead of widening the row. The message is one
    // selectable text under kWholeMessageSegment, not a run of segments.
    return ui::div().flex().flex_row().w_full().min_w(ui::px(0)).justify_end().child(
        ui::div()
            .max_w(ui::relative(1))
            .min_w(ui::px(0))
            .padding_y(ui::rems(0.5f))
            .padding_x(ui::rems(0.75f))
            .rounded(ui::rems(0.5f))
            .bg(frame::theme_color(slot::selected))
            .text_color(frame::theme_color(slot::text))
            .child(cached_text_block(root, pane, index, kWholeMessageSegment, text, cx)));
}

// A message of more segments than this (an agent's run of thousands of tool calls) shows them in a list of
// its own that builds only the rows in view; fewer are built whole, as the timeline's item.
constexpr std::size_t kInlineSegmentLimit = 400;
// The list needs a height of its own to have rows out of view that it can leave unbuilt.
constexpr float kSegmentListHeightRem = 30.0f;

ui::Div segment_list(RootView& root, std::uint64_t pane, std::uint64_t index,
                     std::shared_ptr<const std::vector<Segment>> segments, handlers::RootContext& cx) {
    // A reference into the root view, kept per pane and message, so the scroll position outlives
    // the frame and two panes showing the same message scroll apart.
    RootView::SegmentList& shown = root.segment_lists[{pane, index}];
    // The state must count as many items as there are segments before the list is built from it.
    // Going from 500 to 503 calls splice(500, 500, 3), which puts three items after the last one;
    // going down to 450 resets the state, since the kept position may lie among rows that are
    // gone.
    if (shown.count != segments->size()) {
        // Rows the agent added keep the rows in view where they are.
        if (shown.count < segments->size())
            shown.state.splice(shown.count, shown.count, segments->size() - shown.count);
        else
            shown.state.reset(segments->size());
        shown.count = segments->size();
    }
    // The row builder can run after this function has returned, so it holds the view weakly and
    // shares ownership of the segments, which stay alive even if the cache drops them.
    return ui::list(shown.state,
                    [weak = cx.weak_entity(), pane, index, segments = std::move(segments)](std::size_t i) {
                        // Stays empty when the index is past the end or the view is gone; the list
                        // then gets an empty row.
                        std::optional<ui::Div> row;
                        if (i < segments->size())
                            weak.update([&](RootView& view, handlers::RootContext& rcx) {
                                row.emplace(ui::div().w_full().min_w(ui::px(0)).padding({ui::px(0), ui::px(0), ui::px(0), ui::rems(0.5f)}).child(
                                    render_message_segments(view, pane, index, i, (*segments)[i], rcx)));
                            });
                        return row ? std::move(*row) : ui::div();
                    })
        .id(ui::ElementId("msg-segments", index))
        .w_full()
        .min_w(ui::px(0))
        .h(ui::rems(kSegmentListHeightRem));
}

ui::Div assistant_body(RootView& root, std::uint64_t pane, std::uint64_t index, const std::string& text,
                       handlers::RootContext& cx) {
    ui::Div column = ui::div()
                         .flex()
                         .flex_col()
                         .w_full()
                         .min_w(ui::px(0))
                         .gap(ui::rems(0.5f))
                         .child(ui::div()
                                    .text_size(ui::rems(0.75f))
                                    .font_weight(ui::FontWeight::Medium)
                                    .text_color(frame::theme_color(slot::text_faint))
                                    .child(ui::text("Assistant")));
    // Read once, so the button above the segments and the segments themselves agree on how much is
    // shown.
    const LongText long_text = message_long_text(root, index);
    if (long_text == LongText::Tail) {
        // No value means that nothing was cut off, and no button appears. The label counts in
        // units of 1024: a tail that starts at 204800 shows 200. The button passes
        // kWholeMessageSegment on to its click, the same key that message_long_text looks up.
        if (const std::optional<std::size_t> tail = shown_tail_line(text))
            column = std::move(column).child(
                render_expand_button(cx, "msg-more-top", index,
                                     vantorel_core::i18n_lookup_with(root.language, "timeline.more_before",
                                                                     std::to_string(*tail >> 10)),
                                     pane, index, kWholeMessageSegment));
    }
    // The cache is released before the segments draw: they use the window's other caches.
    const auto segments = cached_segments(root, text, long_text);
    // 400 segments are still drawn inline, 401 go to the list. The count is that of the segments
    // shown, so a message can be inline as a tail and become a list once the whole text is shown.
    if (segments->size() > kInlineSegmentLimit)
        return std::move(column).child(segment_list(root, pane, index, segments, cx));
    for (std::size_t i = 0; i < segments->size(); ++i)
        column = std::move(column).child(render_message_segments(root, pane, index, i, (*segments)[i], cx));
    return column;
}

}  // namespace

ui::Element render_chat_message(RootView& root, std::uint64_t pane, std::uint64_t message_index,
                                const vantorel_core::ChatMessage& message, handlers::RootContext& cx) {
    const std::string group = "chat-msg-" + std::to_string(message_index);
    // Every role other than User is drawn in the assistant's form.
    ui::Div body = message.role == vantorel_core::ChatRole::User
                       ? user_body(root, pane, message_index, message.text, cx)
                       : assistant_body(root, pane, message_index, message.text, cx);

    // Only the body sits inside the animated element. The copy button is its sibling, so the fade
    // and the button's own hover opacity do not mix.
    ui::Div row = ui::div()
                      .id(ui::ElementId("chat-msg", message_index))
                      .w_full()
                      .min_w(ui::px(0))
                      .child(std::move(body))
                      .with_animation(ui::ElementId("chat-msg", message_index),
                                      ui::Animation{kRowFadeInMs, ui::Easing::Linear, false},
                                      [](ui::Div element, float t) {
                                          // The animation itself is linear because the curve is
                                          // applied here; an eased animation would bend it twice.
                                          return std::move(element).opacity(row_fade_in(t));
                                      });

    // Placed absolutely, the button takes no room from the text, and being added after the row it
    // lies over it. It is present from the start at opacity 0, so showing it on hover needs no
    // state in the view.
    ui::Div copy = ui::div()
                       .id(ui::ElementId("copy-msg", message_index))
                       .absolute()
                       .top(ui::px(0))
                       .right(ui::px(0))
                       .padding_x(ui::rems(0.25f))
                       .rounded(ui::rems(0.375f))
                       .bg(frame::theme_color(slot::selected))
                       .text_size(ui::rems(0.75f))
                       .text_color(frame::theme_color(slot::text_faint))
                       .opacity(0)
                       .group_hover(group, {.opacity = 1.0f})
                       // A row whose body is empty has no height, so its group cannot be hovered: the button
                       // then shows while the pointer is over the button itself.
                       .hover({.background = frame::theme_color(slot::hover),
                               .text_color = frame::theme_color(slot::text_secondary),
                               .opacity = 1.0f})
                       .child(ui::text(shell::window_text(root, "common.copy")))
                       .on_click(handlers::listener<ui::ClickEvent>(
                           cx, handlers::Redraw::No,
                           [pane, message_index](RootView& view, const ui::ClickEvent&, ui::Window& window,
                                                 handlers::RootContext&) {
                               // Only the pane and the index are captured, so the message is
                               // looked up at the click and not kept from this frame.
                               handlers::copy_message_text(view, window, pane, message_index);
                           }));

    return ui::div()
        .group(group)
        .relative_position()
        .w_full()
        .min_w(ui::px(0))
        .child(std::move(row))
        .child(std::move(copy))
        .into_element();
}

}  // namespace vantorel::conversation
