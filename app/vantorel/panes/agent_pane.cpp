/*
 * Builds the element tree of one pane for a single frame and, on the way, brings the pane's scroll
 * list into step with its messages. render_agent_pane stacks a frame, a header when the pane has a
 * folder, one of four bodies and at times a status line. The active body runs sync_timeline before
 * its list is built, and a stored conversation runs sync_history_list; both compare a cheap
 * signature kept in the root view with one computed from the messages. Listeners capture what they
 * need by value, because they run after the locals of this frame are gone.
 */
#include "panes/agent_pane.hpp"

#include <algorithm>
#include <utility>

#include "composer/provider_label.hpp"
#include "handlers/agent_pane_handlers.hpp"
#include "handlers/pane_busy.hpp"
#include "handlers/workspace_handlers.hpp"
#include "platform/ui/list.hpp"
#include "sidebar/search_bar.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "timeline/timeline_item.hpp"
#include "vantorel_core/text/diff.hpp"
#include "vantorel_core/text/i18n.hpp"
#include "platform/ui/label_style.hpp"

namespace vantorel::panes {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::theme_color;
using handlers::Redraw;
using handlers::RootContext;
using shell::PaneAgent;
using shell::RootView;

namespace {

// Weights the message count above the last text's length. While the last texts are shorter than
// this many bytes, two lists of different counts cannot share a signature: 2 messages ending in 5
// bytes give 2000011, and no list of 1 or 3 such messages reaches that number.
constexpr std::uint64_t kHistorySignatureFactor = 1000003;

// An index past the end of pane_roots and a slot without a folder give the same nullopt, so the
// caller needs no bounds check of its own and offers to open a folder in both cases.
std::optional<std::string> pane_root(const RootView& view, std::size_t pane) {
    return pane < view.pane_roots.size() ? view.pane_roots[pane] : std::nullopt;
}

// --- The frame ---------------------------------------------------------------------------------------

ui::Div pane_frame(const RootView& view, RootContext& cx, std::size_t pane) {
    // The zero minimums let the pane become smaller than its content, and the hidden overflow cuts
    // what then sticks out, so long text cannot push the neighbouring panes aside.
    ui::Div frame = ui::div()
                        .id({"pane", pane})
                        .flex()
                        .flex_col()
                        .flex_1()
                        .min_w(ui::px(0))
                        .min_h(ui::px(0))
                        .overflow_hidden();
    // With a single pane the border takes the background's colour: it is not seen but still takes
    // its 2 px. All three branches keep that width, so the content does not shift when the layout
    // is split or another pane becomes active.
    if (view.split_layout == vantorel_core::SplitLayout::Single) {
        frame = std::move(frame).bg(theme_color(slot::bg)).border(2, theme_color(slot::bg));
    } else if (pane == view.active_pane) {
        frame = std::move(frame).bg(theme_color(slot::bg)).border(2, theme_color(slot::accent));
    } else {
        // Inactive panes alone react to the pointer; the hover previews the active pane's
        // background.
        frame = std::move(frame)
                    .bg(theme_color(slot::panel))
                    .border(2, theme_color(slot::divider))
                    .hover({.background = theme_color(slot::bg), .border_color = theme_color(slot::border)});
    }
    // The listener covers the whole frame and carries the pane's index, not a reference to
    // anything drawn in this frame.
    return std::move(frame).on_click(handlers::listener<ui::ClickEvent>(
        cx, Redraw::Yes,
        [pane](RootView& root, const ui::ClickEvent&, ui::Window&, RootContext&) { handlers::on_pane_click(root, pane); }));
}

// --- The header --------------------------------------------------------------------------------------

// The header's buttons and their labels: 0.75 rem text, 0.5 rem padding on each side.
constexpr float kHeaderTextRem = 0.75f;
// header_button uses this twice, in pixels for the shrink limit and in rems for the padding
// itself. Both must come from the same constant, or the room reserved for the first character no
// longer fits the button.
constexpr float kHeaderButtonPaddingRem = 0.5f;

// Where the row is too narrow for the whole labels, a button gives way and cuts its label with "…", down to
// its first character; it never wraps onto a second line of the header.
ui::Div header_button(const RootView& view, ui::ElementId id, std::string label) {
    // Rems times the font size give pixels: at a font size of 16 the text is 12 and the padding 8.
    // The label is read here and moved away in the last call of the chain, so that order must
    // stay.
    return ui::shrink_keeping_first_glyph(ui::div(), label, view.font_size * kHeaderTextRem,
                                          view.font_size * kHeaderButtonPaddingRem)
        .id(std::move(id))
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(kHeaderButtonPaddingRem))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(kHeaderTextRem))
        .text_color(theme_color(slot::text_faint))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
        .child(ui::text(std::move(label)));
}

// The least room the folder's name keeps in the header: its icon and about eight letters.
constexpr float kFolderNameMinRem = 6;

// Needs a pane that has a folder; render_agent_pane skips the header otherwise. The folder's
// listener keeps its own copy of the path, since `root` belongs to the caller and is gone by the
// time of a click.
ui::Div pane_header(const RootView& view, RootContext& cx, std::size_t pane, const std::string& root) {
    // The folder's name gives way to the buttons: it shrinks and is cut with "…", the buttons keep their size.
    ui::Div folder = ui::truncate(ui::div())
                         .id({"pane-folder-open", pane})
                         .text_size(ui::rems(0.75f))
                         .text_color(theme_color(slot::text_muted))
                         .cursor(ui::Cursor::PointingHand)
                         .hover({.text_color = theme_color(slot::text_secondary)})
                         .child(ui::outside_text("📂 " + vantorel_core::path_basename(root)))
                         .on_click(handlers::listener<ui::ClickEvent>(
                             cx, Redraw::No,
                             [root](RootView&, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                                 // The root view is not handed on here, just the path and the
                                 // context, and the listener asks for no redraw, unlike the
                                 // session and folder buttons below.
                                 handlers::on_open_pane_folder(root, rcx);
                             }));

    // One row: where the pane is too narrow for the buttons, each gives way down to its first character. In
    // a pane narrower even than that, the last ones run under the pane's right edge, never over the name.
    ui::Div buttons = ui::div()
                          .flex()
                          .flex_row()
                          .flex_shrink(1)
                          .min_w(ui::px(0))
                          .items_center()
                          .justify(platform::layout::JustifyContent::Start)
                          .gap(ui::rems(0.25f));
    // Asked anew whenever the header is built, so the button disappears without further
    // bookkeeping once every view file exists.
    if (workspace_views_missing(root)) {
        buttons = std::move(buttons).child(header_button(view, {"pane-views", pane}, "📊")
                                               .on_click(handlers::listener<ui::ClickEvent>(
                                                   cx, Redraw::Yes,
                                                   [pane](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                                                       handlers::on_pane_views(v, pane);
                                                   })));
    }
    buttons = std::move(buttons)
                  .child(header_button(view, {"pane-new", pane}, shell::window_text(view, "session.new"))
                             .on_click(handlers::listener<ui::ClickEvent>(
                                 cx, Redraw::Yes,
                                 [pane](RootView& v, const ui::ClickEvent&, ui::Window& window, RootContext&) {
                                     handlers::on_pane_new_session(v, window, pane);
                                 })))
                  .child(header_button(view, {"pane-folder", pane}, shell::window_text(view, "folder.short"))
                             .on_click(handlers::listener<ui::ClickEvent>(
                                 cx, Redraw::Yes,
                                 [pane](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                                     handlers::on_pane_folder(v, rcx, pane);
                                 })));
    // The two agents are switched on independently, so the row can end with both labels, one or
    // none. They give way down to the first character like the other buttons; a label of fixed
    // width here would take that room from its neighbours.
    if (view.claude_enabled)
        buttons = std::move(buttons).child(composer::render_provider_label(view, cx, pane, PaneAgent::Claude, "pane-claude",
                                                                          composer::LabelFit::ShrinkToFirstGlyph));
    if (view.codex_enabled)
        buttons = std::move(buttons).child(composer::render_provider_label(view, cx, pane, PaneAgent::Codex, "pane-codex",
                                                                          composer::LabelFit::ShrinkToFirstGlyph));

    // The header does not shrink, so a tall conversation below takes its height from the body and
    // not from this row.
    return ui::div()
        .flex()
        .flex_row()
        .items_center()
        .justify_between()
        .gap(ui::rems(0.5f))
        .flex_shrink(0)
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .border_widths({0, 0, 0, 1})
        .border_color(theme_color(slot::divider))
        // The folder's room is what the buttons leave, but never less than a few letters of the name, so the
        // header still tells which project the pane is on; the name's own box (its click target) is no
        // wider than the name.
        .child(ui::div()
                   .flex()
                   .flex_row()
                   .flex_grow(1)
                   .flex_basis(ui::px(0))
                   .min_w(ui::rems(kFolderNameMinRem))
                   .child(std::move(folder)))
        .child(std::move(buttons));
}

// --- The bodies --------------------------------------------------------------------------------------

ui::Div centred_box() {
    // Growing into the free height keeps the content in the middle of the pane and a status line,
    // if there is one, at the bottom edge.
    return ui::div().flex().flex_1().items_center().justify_center();
}

// Shown in place of header and conversation. It calls the same handler as the header's folder
// button, which is not drawn while the pane has no folder.
ui::Div open_folder_body(const RootView& view, RootContext& cx, std::size_t pane) {
    return centred_box().child(
        ui::div()
            .id({"open-folder", pane})
            .padding_y(ui::rems(0.5f))
            .padding_x(ui::rems(1))
            .border(1, theme_color(slot::border))
            .rounded(ui::rems(0.375f))
            .text_size(ui::rems(0.875f))
            .text_color(theme_color(slot::text_secondary))
            .cursor(ui::Cursor::PointingHand)
            .hover({.background = theme_color(slot::hover)})
            .child(ui::text(shell::window_text(view, "folder.open")))
            .on_click(handlers::listener<ui::ClickEvent>(
                cx, Redraw::Yes, [pane](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext& rcx) {
                    handlers::on_pane_folder(v, rcx, pane);
                })));
}

// The track takes all the mouse events; the thumb inside has just a hover colour. A press anywhere
// on the track therefore moves the view there, whether or not it hits the thumb.
ui::Div timeline_scrollbar(const ScrollbarGeometry& bar, RootContext& cx, const ui::ListState& state) {
    // The listeners keep the list state (copies share the one list) and the viewport of this frame.
    const float viewport = bar.viewport;
    // Subtracting the track's origin turns the pointer's position into a distance from the top of
    // the track: a pointer at 340 over a track starting at 100 gives 240. The local copy is needed
    // because captures are const inside the lambda, and it still moves the shared list.
    auto position = [state, viewport](float pointer_y, const ui::Bounds& track) {
        ui::ListState list = state;
        handlers::on_scrollbar_position(list, pointer_y - track.origin.y, viewport);
    };
    // Placed absolutely against the timeline's relative box, so the bar lies over the right edge
    // and takes no width from the messages.
    return ui::div()
        .id("timeline-scrollbar")
        .absolute()
        .top(ui::px(0))
        .bottom(ui::px(0))
        .right(ui::px(2))
        .w(ui::px(6))
        .rounded_full()
        .bg(theme_color(slot::border))
        .cursor(ui::Cursor::PointingHand)
        .child(ui::div()
                   .absolute()
                   .left(ui::px(0))
                   .right(ui::px(0))
                   .top(ui::px(bar.thumb_top))
                   .h(ui::px(bar.thumb_height))
                   .rounded_full()
                   .bg(theme_color(slot::text_faint))
                   .hover({.background = theme_color(slot::text_secondary)}))
        .on_mouse_down(
            ui::MouseButton::Left,
            handlers::listener<ui::MouseDownEvent>(
                cx, Redraw::No,
                [state, position](RootView&, const ui::MouseDownEvent& event, ui::Window&, RootContext&) {
                    ui::ListState list = state;
                    // The flag goes up before the first move. While it is set, sync_timeline does
                    // not scroll to the end, so a reply still streaming in cannot pull the view
                    // away from the reader's hand.
                    list.set_scrollbar_drag(true);
                    position(event.position.y, event.bounds);
                }))
        .on_mouse_move(handlers::listener<ui::MouseMoveEvent>(
            cx, Redraw::Yes,
            [position](RootView&, const ui::MouseMoveEvent& event, ui::Window&, RootContext&) {
                // Moves also arrive with no button held; without this test, merely passing over
                // the track would scroll the list.
                if (event.pressed.left)
                    position(event.position.y, event.bounds);
            }))
        .on_mouse_up(
            ui::MouseButton::Left,
            handlers::listener<ui::MouseUpEvent>(
                cx, Redraw::Yes, [state](RootView&, const ui::MouseUpEvent&, ui::Window&, RootContext&) {
                    ui::ListState list = state;
                    // From here on sync_timeline may follow new text to the end again.
                    list.set_scrollbar_drag(false);
                }));
}

ui::Div active_timeline(RootView& view, RootContext& cx, ui::Window& window) {
    // Must come before the list and the scrollbar are built: both read the list state, and its
    // item count has to match view.messages by then.
    sync_timeline(view);
    ui::Div timeline = ui::div()
                           .id("chat-timeline")
                           .flex()
                           .flex_col()
                           .flex_1()
                           .min_w(ui::px(0))
                           .min_h(ui::px(0))
                           .p(ui::rems(1))
                           .relative_position();
    // The in-view search bar takes a row of its own above the messages, so it never covers the first one.
    if (view.search_open && !view.search_in_terminal) {
        timeline = std::move(timeline).child(ui::div().flex().flex_row().justify_end().mb(ui::rems(0.5f)).child(
            sidebar::render_search_bar(view, window, cx).relative_position()));
    }
    // The button stays as long as older messages are held back. Messages that come in at the front
    // are recognised by sync_timeline, which keeps the reader's place.
    if (!view.older_messages.empty()) {
        timeline = std::move(timeline).child(ui::div().flex().flex_row().justify_center().child(
            ui::div()
                .id("load-more")
                .padding_y(ui::rems(0.25f))
                .padding_x(ui::rems(0.75f))
                .rounded(ui::rems(0.375f))
                .text_size(ui::rems(0.75f))
                .text_color(theme_color(slot::text_muted))
                .hover(
                    {.background = theme_color(slot::hover), .text_color = theme_color(slot::text_secondary)})
                .child(ui::text(shell::window_text(view, "history.more")))
                .on_click(handlers::listener<ui::ClickEvent>(
                    cx, Redraw::Yes, [](RootView& v, const ui::ClickEvent&, ui::Window&, RootContext&) {
                        handlers::on_load_more(v);
                    }))));
    }
    // The renderer gets a weak handle, so a list whose state lives in the root view does not keep
    // that view alive.
    timeline = std::move(timeline).child(
        ui::list(view.timeline_list_state,
                 conversation::timeline_item_renderer(cx.weak_entity(), conversation::highlighted_search_message(view)))
            .flex_1()
            .min_w(ui::px(0))
            .min_h(ui::px(0)));
    // The heights are those the list state knows before this frame is laid out; until there is a
    // usable height, scrollbar_geometry returns nothing and no bar is added.
    const ui::ListState& state = view.timeline_list_state;
    if (auto bar = scrollbar_geometry(state.viewport_height(), state.content_height(), state.scroll_fraction()))
        timeline = std::move(timeline).child(timeline_scrollbar(*bar, cx, state));
    return timeline;
}

ui::Div history_body(RootView& view, RootContext& cx, std::size_t pane) {
    // A pane index beyond pane_messages counts as an empty conversation and gets the same text as
    // one without messages.
    const bool has_messages = pane < view.pane_messages.size() && !view.pane_messages[pane].empty();
    if (!has_messages) {
        return centred_box().child(ui::div()
                                       .text_size(ui::rems(0.75f))
                                       .text_color(theme_color(slot::text_faint))
                                       .child(ui::text(shell::window_text(view, "session.empty"))));
    }
    // The list states are a separate vector and may be shorter than the messages. Without this
    // test the indexing below would read past its end; the pane stays blank instead.
    if (pane >= view.pane_list_state.size())
        return ui::div();
    sync_history_list(view, pane);
    return ui::div()
        .id({"pane-history", pane})
        .flex()
        .flex_col()
        .flex_1()
        .min_w(ui::px(0))
        .min_h(ui::px(0))
        .p(ui::rems(1))
        .child(ui::list(view.pane_list_state[pane], conversation::pane_timeline_item_renderer(cx.weak_entity(), pane))
                   .flex_1()
                   .min_w(ui::px(0))
                   .min_h(ui::px(0)));
}

// Stands in for a conversation that is not drawn, so no list is synchronised. The name's width is
// capped at the pane's, because in a centred column it would otherwise be as wide as its text and
// never be cut.
ui::Div placeholder_body(const RootView& view, const std::string& root) {
    return ui::div()
        .flex()
        .flex_col()
        .flex_1()
        .items_center()
        .justify_center()
        .gap(ui::rems(0.25f))
        .child(ui::truncate(ui::div())
                   .max_w(ui::relative(1))
                   .text_size(ui::rems(0.875f))
                   .text_color(theme_color(slot::text_secondary))
                   .child(ui::outside_text("📂 " + vantorel_core::path_basename(root))))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_faint))
                   .child(ui::text(shell::window_text(view, "pane.activate"))));
}

// --- The status line ---------------------------------------------------------------------------------

// What the pane is waiting for: the agent's answer, or the sign-in a send waits for before it goes out.
ui::Div status_line(const RootView&, const std::string& waiting_for) {
    // Keeps its height when the body above wants more room.
    return ui::div()
        .flex()
        .flex_row()
        .flex_shrink(0)
        .items_center()
        .gap(ui::rems(0.5f))
        .padding_y(ui::rems(0.5f))
        .padding_x(ui::rems(0.75f))
        .child(
            ui::div().text_size(ui::rems(0.75f)).text_color(theme_color(slot::accent)).child(ui::text("⟳")))
        .child(ui::div()
                   .text_size(ui::rems(0.75f))
                   .text_color(theme_color(slot::text_muted))
                   .child(ui::text(waiting_for)));
}

}  // namespace

bool workspace_views_missing(const std::string& folder) {
    // Stops at the first missing view. The order of the tabs does not affect the result; the array
    // just supplies the full set of kinds.
    return std::ranges::any_of(vantorel_core::kWorkspaceTabDisplayOrder, [&folder](vantorel_core::WorkspaceTab kind) {
        return !handlers::rulebook_exists(folder, kind);
    });
}

std::int64_t timeline_signature(std::span<const vantorel_core::ChatMessage> messages) {
    if (messages.empty())
        return -1;
    const vantorel_core::ChatMessage& last = messages.back();
    const std::int64_t role = last.role == vantorel_core::ChatRole::Assistant ? 1 : 0;
    // The role sits in the lowest bit, so equal lengths from different speakers still differ:
    // "hello" gives 10 from the user and 11 from the assistant. An empty user message gives 0,
    // distinct from the -1 of an empty list. The message count is left out on purpose of use:
    // sync_timeline relies on the value staying the same when messages are added in front.
    return 2 * static_cast<std::int64_t>(last.text.size()) + role;
}

std::uint64_t history_signature(std::span<const vantorel_core::ChatMessage> messages) {
    const std::uint64_t last = messages.empty() ? 0 : messages.back().text.size();
    // Unlike timeline_signature this includes the count, so a message added anywhere changes the
    // value even when the last one stays the same. An empty list gives 0, and one empty message
    // gives 1000003.
    return static_cast<std::uint64_t>(messages.size()) * kHistorySignatureFactor + last;
}

void sync_timeline(RootView& view) {
    ui::ListState& state = view.timeline_list_state;
    const std::size_t count = view.messages.size();
    const std::size_t items = state.item_count();
    const std::int64_t signature = timeline_signature(view.messages);
    // The pane is compared first because counts from two conversations say nothing about each
    // other: going from 12 messages in one pane to 15 in another would look like three appended
    // messages.
    if (view.active_pane != view.timeline_pane) {
        state.reset(count);
    } else if (count < items) {
        // The counts do not tell which messages went away, so the whole list is rebuilt.
        state.reset(count);
    } else if (count > items) {
        // An unchanged signature means the last message is still the same, so the extra ones came
        // before it: with 30 items and now 80 messages, 50 are spliced in at index 0. An empty
        // list has no view to preserve and takes the appending branch.
        if (items > 0 && signature == view.timeline_signature) {
            // Only older messages came in front: the reader's view stays where it is.
            state.splice(0, 0, count - items);
        } else {
            // New items go behind the existing ones, and the view follows them unless the reader
            // is holding the scrollbar.
            state.splice(items, items, count - items);
            if (!state.scrollbar_drag())
                state.scroll_to_end();
        }
    } else if (count > 0 && signature != view.timeline_signature) {
        // Asked before the remeasure, since a last message that has grown could change the answer.
        // An unknown position is nullopt, which does not equal true, so the view is then left
        // alone.
        const std::optional<bool> at_bottom = state.is_at_bottom();
        state.remeasure(count - 1);
        if (at_bottom == true && !state.scrollbar_drag())
            state.scroll_to_end();
    }
    // Stored at the very end, after whichever branch ran, because the tests above need the values
    // of the previous call.
    view.timeline_signature = signature;
    view.timeline_pane = view.active_pane;
}

void sync_history_list(RootView& view, std::size_t pane) {
    // Both vectors are indexed below and can differ in length, so each is checked.
    if (pane >= view.pane_list_state.size() || pane >= view.pane_messages.size())
        return;
    const std::vector<vantorel_core::ChatMessage>& messages = view.pane_messages[pane];
    // The stored value is the same 64 bits, kept signed: all ones (-1) is the never-synchronised slot.
    const auto signature = static_cast<std::int64_t>(history_signature(messages));
    const bool has_slot = pane < view.pane_list_fingerprint.size();
    // In a frame without changes the list state is not touched, so it is not rebuilt over and over
    // while other panes redraw.
    if (has_slot && view.pane_list_fingerprint[pane] == signature)
        return;
    // Any change rebuilds the list; nothing is spliced or followed as in sync_timeline. A pane
    // without a fingerprint slot has nothing to compare with and is reset on each call.
    view.pane_list_state[pane].reset(messages.size());
    if (has_slot)
        view.pane_list_fingerprint[pane] = signature;
}

std::optional<ScrollbarGeometry> scrollbar_geometry(float viewport, float content, float scroll_fraction) {
    const float overflow = std::max(0.0f, content - viewport);
    // A list not yet laid out has no height and stops here, which also keeps a zero out of the
    // division below.
    if (viewport <= 1 || overflow <= 0)
        return std::nullopt;
    // The thumb takes the share of the track that the viewport has of the content: 400 of 1600
    // gives 400 × 400 / 1600 = 100. For a content of 16000 that would be 10, so it is raised to
    // 20. The outer minimum matters for a viewport below 20, where the thumb would otherwise be
    // longer than its track.
    const float thumb = std::min(viewport, std::max(kMinThumbHeight, viewport * viewport / (viewport + overflow)));
    const float fraction = std::clamp(scroll_fraction, 0.0f, 1.0f);
    // The thumb travels over what it leaves free of the track. With a viewport of 400 and a thumb
    // of 100, a fraction of 0.5 puts its top at 150 and a fraction of 1 at 300, so its lower end
    // stops at 400. The clamp above keeps it from leaving the track.
    return ScrollbarGeometry{viewport, overflow, (viewport - thumb) * fraction, thumb};
}

std::string_view status_dots(std::uint64_t tick) {
    // Each picture lasts four ticks, and the last two quarters share the default case, so three
    // dots stay twice as long. Tick 21 gives 21 / 4 = 5, then 5 % 4 = 1, two dots.
    switch ((tick / 4) % 4) {
        case 0:
            return "·";
        case 1:
            return "··";
        default:
            return "···";
    }
}

// Children are added from top to bottom, so the order of the calls is the order on screen. The
// view is taken as mutable because the bodies update the list states in it.
ui::Div render_agent_pane(RootView& view, RootContext& cx, std::size_t pane, ui::Window& window) {
    ui::Div frame = pane_frame(view, cx, pane);
    if (const std::optional<std::string> root = pane_root(view, pane)) {
        frame = std::move(frame).child(pane_header(view, cx, pane, *root));
        // The active pane shows its conversation whatever split_show_all says; the setting decides
        // just between stored history and placeholder for the others.
        if (pane == view.active_pane) {
            frame = std::move(frame).child(active_timeline(view, cx, window));
        } else if (view.split_show_all) {
            frame = std::move(frame).child(history_body(view, cx, pane));
        } else {
            frame = std::move(frame).child(placeholder_body(view, *root));
        }
    } else {
        frame = std::move(frame).child(open_folder_body(view, cx, pane));
    }
    // A running turn wins over a pending sign-in, so at most one status line appears. It stands
    // outside the folder test above and is therefore added to a pane without a folder too. The
    // sign-in is shown just in the pane it belongs to, and without moving dots.
    if (handlers::is_pane_busy(view, pane))
        frame = std::move(frame).child(status_line(
            view, vantorel_core::i18n_lookup_with(view.language, "status.responding", handlers::pane_agent_label(view, pane)) +
                      std::string(status_dots(view.tick))));
    else if (view.token_refresh && view.token_refresh->pane == pane)
        frame = std::move(frame).child(status_line(view, std::string(vantorel_core::i18n_lookup(view.language, "status.signing_in"))));
    return frame;
}

}  // namespace vantorel::panes
