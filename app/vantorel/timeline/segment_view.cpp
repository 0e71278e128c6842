/*
 * Draws one segment of a message: a visitor picks the drawing for the segment's kind, and the
 * segment's text goes through render_selectable_text. There the text is made showable, cut to a
 * window, and either laid out as one element or, when the window is very long, listed in parts
 * that are laid out as they come into view. Pointer positions become byte offsets in that window,
 * which the handlers turn into selections and link clicks. The root view holds what must last
 * between frames: the caches, the part lists, the unfolded texts and cards, the selection and the
 * search.
 */
#include "timeline/segment_view.hpp"

#include <string>
#include <tuple>
#include <utility>
#include <variant>

#include "conversation/inline_markdown.hpp"
#include "conversation/list_text.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/selection_copy.hpp"
#include "conversation/styled_text_cache.hpp"
#include "conversation/table_grid.hpp"
#include "conversation/tool_label.hpp"
#include "handlers/chat_actions.hpp"
#include "handlers/copy_with_toast.hpp"
#include "handlers/timeline_text.hpp"
#include "platform/ui/window.hpp"
#include "state/root_view.hpp"
#include "state/window_text.hpp"
#include "style/theme_color.hpp"
#include "style/theme_slots.hpp"
#include "vantorel_core/text/theme.hpp"
#include "widgets/copy_button.hpp"
#include "vantorel_core/text/visible_text.hpp"

namespace vantorel::conversation {

namespace ui = platform::ui;
namespace slot = frame::slot;
using frame::to_color;
using handlers::listener;
using handlers::Redraw;
using shell::RootView;

// Packs the three indices into one number for element ids: pane 1, message 2, segment 3 give
// 1000200003. Message indices below 10000 keep the panes apart.
std::uint64_t selectable_text_number(std::uint64_t pane, std::uint64_t message, std::uint64_t segment) {
    // The remainder keeps even a huge segment value, as a special marker may be, below the step of
    // 100000 between messages: 70000 becomes 4464 and does not reach into the next message's
    // numbers.
    return pane * 1000000000ULL + message * 100000ULL + (segment % 65536ULL);
}

// Message 1, segment 1 gives 100001. There is no pane in it, so the same segment has the same
// number in each pane, and segments are expected to stay below 100000.
std::uint64_t segment_number(std::uint64_t message, std::uint64_t segment) { return message * 100000ULL + segment; }

namespace {

// Carries over only what the highlight sets. A field left unset keeps the TextRun's own default,
// so a run that is only underlined does not force a colour or a weight on its text.
ui::TextRun to_text_run(const HighlightRun& run) {
    ui::TextRun out;
    out.start = run.range.start;
    out.end = run.range.end;
    if (run.color) out.color = to_color(*run.color);
    // The cast takes the number as it is, so a highlight's weight must use the same scale as
    // ui::FontWeight.
    if (run.font_weight) out.weight = static_cast<ui::FontWeight>(*run.font_weight);
    if (run.background) out.background = to_color(*run.background);
    if (run.underline)
        out.underline = ui::Underline{to_color(run.underline->color), run.underline->thickness, run.underline->wavy};
    // Monospace can only be switched on here: a run without it leaves the family unset, so text
    // inside a monospace block is not turned back to another font.
    if (run.monospace) out.family = ui::FontFamily::Mono;
    return out;
}

// The laid-out window text from the window's cache, or shaped anew and stored. The highlight list is built
// only on a miss.
std::shared_ptr<const ui::StyledText> laid_out_text(RootView& root, std::string_view window_text,
                                                    const WindowStyles& styles,
                                                    const std::optional<ByteRange>& selection,
                                                    const TimelineSearch& search) {
    // Kept as a lambda because two paths need it, the text without a key and the cache miss; on a
    // hit neither the search nor the merging of highlights for the layout is run.
    const auto build = [&] {
        std::vector<ui::TextRun> runs;
        for (const auto& run : highlight_list(styles, selection, search_matches(window_text, search)))
            runs.push_back(to_text_run(run));
        // The text is copied into the StyledText, so the view passed in need not outlive the call.
        return std::make_shared<const ui::StyledText>(std::string(window_text), std::move(runs));
    };
    // The key takes in whatever changes the look of the result: text, styles, theme, font size,
    // selection and search. With the theme left out, for example, a switch of theme would go on
    // showing text in the old colours.
    const auto key = selectable_text_key(window_text, styles, vantorel_core::current_theme_row().id,
                                         root.font_size, selection, search);
    if (!key) return build();  // an empty text is not cached
    if (auto hit = root.selectable_text_cache.get(*key)) return hit;
    auto made = build();
    root.selectable_text_cache.insert(*key, made);
    return made;
}

}  // namespace

// The text is fixed when the listener is made: a click copies what was passed in then, even if the
// message has changed since. copy_segment_click is the one that looks its text up at the click.
handlers::FrameCallback<ui::ClickEvent> copy_text_click(const handlers::RootContext& cx, std::string text) {
    return listener<ui::ClickEvent>(cx, Redraw::Yes,
                                    [text = std::move(text)](RootView& view, const ui::ClickEvent&, ui::Window& window,
                                                             handlers::RootContext&) {
                                        handlers::copy_with_toast(view, window, text);
                                    });
}

// Captures indices instead of text, so building a frame copies no block just to have it ready for
// a click, and the click sees the message as it is by then.
handlers::FrameCallback<ui::ClickEvent> copy_segment_click(const handlers::RootContext& cx, std::uint64_t pane,
                                                           std::uint64_t message, std::uint64_t segment) {
    return listener<ui::ClickEvent>(cx, Redraw::Yes,
                                    [pane, message, segment](RootView& view, const ui::ClickEvent&, ui::Window& window,
                                                             handlers::RootContext&) {
                                        // When the lookup yields no text, the click copies nothing
                                        // and shows no toast.
                                        if (auto text = handlers::segment_copy_text(view, pane, message, segment))
                                            handlers::copy_with_toast(view, window, *text);
                                    });
}

namespace {

// Over the text of the message the last search step showed, a canvas that paints nothing and brings the
// text's first match into view in the boxes around it that scroll sideways (a wide table, a code block),
// once for that step; none for other texts.
std::optional<ui::Div> search_hit_reveal(const RootView& root, std::uint64_t pane, std::uint64_t message,
                                         std::string_view text, const TimelineSearch& search, ui::TextLayout layout) {
    // The request is met only in the active pane, for the message it names, and while the search
    // is open on the timeline and not on the terminal.
    if (!root.search_reveal || pane != root.active_pane || root.search_reveal->message != message || !search.open ||
        search.terminal_mode)
        return std::nullopt;
    // The search runs in the text passed in, which for a long text is one part, so the offsets fit
    // the layout that comes with it.
    const std::vector<ByteRange> matches = search_matches(text, search);
    if (matches.empty()) return std::nullopt;
    // The first callback has nothing to prepare; the work is in the second, at paint time, because
    // the positions of characters are known only once the text has been laid out.
    return ui::canvas([](ui::Bounds, ui::Window&) {},
                      [layout = std::move(layout), match = matches.front(),
                       request = root.search_reveal->request](ui::Bounds, ui::PaintContext& paint) {
                          // Both ends are asked of the layout as byte offsets. If either has no
                          // position, nothing is scrolled.
                          const auto start = layout.position_for_index(match.start);
                          const auto end = layout.position_for_index(match.end);
                          if (!start || !end) return;
                          // A match that a line break splits is shown from its start.
                          const float right = end->origin.y == start->origin.y ? end->origin.x : start->origin.x + 1;
                          // A match from x = 100 to x = 142 on one line asks for a width of 42. If
                          // its end lies on another line, right becomes 101 and the width is 1,
                          // because the end's x says nothing about how far the match runs on the
                          // first line. The lower limit of 1 keeps the rectangle from being empty
                          // or negative.
                          paint.reveal_sideways({start->origin, {std::max(1.0f, right - start->origin.x),
                                                                 start->line_height}},
                                                request);
                      })
        .absolute()
        .top(ui::px(0))
        .left(ui::px(0))
        .size_full();
}

// One laid-out text with the timeline's pointer listeners. `base` is where the text starts in the shown text
// of (pane, message, segment), so a press or drag names the offset there; the links are the text's own.
ui::Div text_element(RootView& root, std::uint64_t pane, std::uint64_t message, std::uint64_t segment,
                     std::string_view text, WindowStyles styles, const std::optional<ByteRange>& selection,
                     const TimelineSearch& search, std::size_t base, handlers::RootContext& cx) {
    // The styles are only read here; their links are moved into the mouse-up listener at the end
    // of the function, so this call has to come first.
    auto styled = laid_out_text(root, text, styles, selection, search);
    // Each listener below keeps its own copy of this handle and asks it for positions when an
    // event arrives, by which time the text has been laid out.
    const ui::TextLayout layout = styled->layout();
    ui::Div element = ui::div()
        .w_full()
        .min_w(ui::px(0))
        .text_color(frame::theme_color(slot::text_secondary))
        .child(ui::styled_text(*styled));
    // The canvas is absolute and fills its positioned parent, so the element is made relative
    // here; otherwise it would cover some box further out.
    if (std::optional<ui::Div> reveal = search_hit_reveal(root, pane, message, text, search, layout))
        element = std::move(element).relative_position().child(std::move(*reveal));
    return std::move(element)
        .on_mouse_down(ui::MouseButton::Left,
                       listener<ui::MouseDownEvent>(
                           cx, Redraw::Yes,
                           [layout, pane, message, segment, base](RootView& view, const ui::MouseDownEvent& event,
                                                                  ui::Window&, handlers::RootContext&) {
                               // The layout knows only its own text. In a part that starts at byte
                               // 30000, a press on its byte 12 is reported as 30012, so a
                               // selection can run from one part into another.
                               handlers::press_selectable_text(view, pane, message, segment,
                                                               base + layout.index_for_position(event.position),
                                                               event.modifiers.shift);
                           }))
        .on_mouse_move(listener<ui::MouseMoveEvent>(
            cx, Redraw::No,
            [layout, pane, message, segment, base](RootView& view, const ui::MouseMoveEvent& event, ui::Window&,
                                                   handlers::RootContext& root_cx) {
                // Moves without the left button, or outside this element, are not this text's
                // business: a drag that goes on over another text is reported by that text, with
                // its own segment and base.
                if (!event.pressed.left || !event.bounds.contains(event.position)) return;
                // The listener asks for no redraw by itself; a frame is requested only when the
                // handler reports a change, so moving the pointer within one character need not
                // redraw the window.
                if (handlers::drag_selectable_text(view, pane, message, segment,
                                                   base + layout.index_for_position(event.position)))
                    root_cx.notify();
            }))
        .on_mouse_up(ui::MouseButton::Left,
                     listener<ui::MouseUpEvent>(
                         cx, Redraw::No,
                         [layout, links = std::move(styles.links)](RootView& view, const ui::MouseUpEvent& event,
                                                                   ui::Window&, handlers::RootContext& root_cx) {
                             // Without `base`, unlike the press and the drag: the links were
                             // clipped to this text and count from its own first byte.
                             if (handlers::release_selectable_text(view, links,
                                                                   layout.index_for_position(event.position), root_cx))
                                 root_cx.notify();
                         }));
}

// A fixed height is what leaves parts out of view, and so not laid out.
constexpr float kPartedTextHeightRem = 30.0f;

// The window's copy of a long shown text in parts, made once per text and styles.
std::shared_ptr<const PartedText> cached_parted_text(RootView& root, std::string_view text, WindowStyles styles,
                                                    std::uint64_t key) {
    // The key stands for the text together with its styles, so a hit can be used as it is, without
    // comparing either.
    if (auto hit = root.parted_text_cache.get(key)) return hit;
    // The text is copied into the entry, since the parts and the widest line are ranges into it
    // and rows are cut from it in later frames, when the caller's view may be gone.
    auto made = std::make_shared<const PartedText>(
        PartedText{std::string(text), std::move(styles), text_parts(text), widest_line(text)});
    root.parted_text_cache.insert(key, made);
    return made;
}

// A long shown text as a box of its own height that lists its parts and lays out only those in view; the
// selection and the search are those of the whole text, met part by part.
ui::Div parted_text(RootView& root, std::uint64_t pane, std::uint64_t message, std::uint64_t segment,
                    std::string_view text, WindowStyles styles, TextLines lines, handlers::RootContext& cx) {
    // Theme, font size, selection and search are left out on purpose: the key changes only with
    // the text or its styles, so selecting or searching neither cuts the text again nor disturbs
    // the list's scroll position. Only an empty text has no key, and a text long enough to come
    // here is not empty.
    const std::uint64_t key = selectable_text_key(text, styles, {}, 0, std::nullopt, {}).value_or(0);
    // Moves the styles away, so the key has to be computed before it.
    auto parted = cached_parted_text(root, text, std::move(styles), key);
    // The list's state is kept per pane, message and segment, so the same text open in two panes
    // scrolls independently.
    RootView::TextPartList& shown = root.text_part_lists[{pane, message, segment}];
    // Brings the list in line with a changed text. Growing from 5 parts to 7 calls splice(4, 5,
    // 3): the old last part, whose end may have moved, and the two new ones take its place, and
    // parts 0 to 3 keep their positions. Fewer parts than before, or a list not filled yet, start
    // over with a reset.
    if (shown.key != key) {
        const std::size_t count = parted->parts.size();
        // A text that grew keeps the parts before its last one where they are.
        if (shown.count > 0 && count >= shown.count)
            shown.state.splice(shown.count - 1, shown.count, count - shown.count + 1);
        else
            shown.state.reset(count);
        // Count and key are stored together, so the next frame with the same text leaves the list
        // alone.
        shown.count = count;
        shown.key = key;
    }
    // The list is only as wide as its box: unbroken lines get the width of the widest from that line, laid
    // out with no height beside the list, so the box that scrolls them sideways reaches their end.
    ui::Div widest_row = ui::div().h(ui::px(0)).overflow_hidden();
    // A wrapped text leaves this row empty, since its lines never need more than the width of the
    // box.
    if (lines == TextLines::Unbroken)
        widest_row = std::move(widest_row).child(ui::text(std::string(
            std::string_view(parted->text).substr(parted->widest_line.start, parted->widest_line.length()))));
    // The box scrolls on its own: a rule above and below it shows where, so lines scrolled out of it do
    // not read as lines missing from the answer.
    ui::Div parts = ui::div()
                        .id(ui::ElementId("seltext", selectable_text_number(pane, message, segment)))
                        .w_full()
                        .min_w(ui::px(0))
                        .border_widths({.top = 1, .bottom = 1})
                        .border_color(frame::theme_color(slot::border))
                        .child(
        ui::list(shown.state,
                 [weak = cx.weak_entity(), pane, message, segment, parted = std::move(parted)](std::size_t i) {
                     // Stays empty for an index past the last part or a view that is gone, and the
                     // list is given an empty row.
                     std::optional<ui::Div> row;
                     if (i < parted->parts.size())
                         weak.update([&](RootView& view, handlers::RootContext& rcx) {
                             const TextWindow part = parted->parts[i];
                             // The selection is read from the view when the row is built, not
                             // captured with the closure, so rows built later show the current
                             // one. It is a range of the whole text: with a part covering bytes
                             // 1000 to 2000, a selection from 1500 to 2500 concerns this part's
                             // bytes 500 to 1000.
                             const auto selection = range_in_part(
                                 text_selection_range(view.timeline_selection, pane, message, segment,
                                                      parted->text.size()),
                                 part);
                             const TimelineSearch search{view.search_open, view.search_in_terminal, view.search_query};
                             // The part's styles are clipped to it in the same way, and part.start
                             // goes in as the base that turns pointer offsets back into those of
                             // the whole text.
                             row.emplace(text_element(
                                 view, pane, message, segment,
                                 std::string_view(parted->text).substr(part.start, part.length()),
                                 clip_to_window(part, parted->styles.highlights, parted->styles.links), selection,
                                 search, part.start, rcx));
                         });
                     return row ? std::move(*row) : ui::div();
                 })
            .id(ui::ElementId("seltext-parts", 0))
            .w_full()
            .min_w(ui::px(0))
            .h(ui::rems(kPartedTextHeightRem)));
    // The flat row and the list share one parent, so the row's width also becomes the width that
    // the list fills.
    return ui::div().w_full().min_w(ui::px(0)).child(std::move(widest_row)).child(std::move(parts));
}

}  // namespace

// The steps build on each other: first the text as shown, with its styles moved along, then the
// window cut from it, then the styles clipped to that window. Each later step counts bytes in the
// result of the one before, so their order cannot be changed.
ui::Element render_selectable_text(RootView& root, std::uint64_t pane, std::uint64_t message, std::uint64_t segment,
                                   std::string_view drawn, std::vector<HighlightRun> highlights,
                                   std::vector<LinkSpan> links, handlers::RootContext& cx, TextLines lines) {
    // Every block of the timeline is outside text: it is drawn as shown_text shows it, its styles moved
    // with it; the selection and the search work in the text as shown, which is what a selection copies.
    std::optional<vantorel_core::ShownText> shown;
    // Most of the cost is avoided when the text can be drawn unchanged: no copy is made and the
    // styles keep their offsets.
    if (!vantorel_core::shows_as_is(drawn, vantorel_core::LineBreaks::Keep)) {
        shown.emplace(drawn, vantorel_core::LineBreaks::Keep);
        // Both ends go through the same mapping, so a range still covers the same characters after
        // others before or inside it were replaced by something longer or shorter.
        const auto move_range = [&](ByteRange& range) {
            range = {shown->shown_offset(range.start), shown->shown_offset(range.end)};
        };
        for (HighlightRun& run : highlights) move_range(run.range);
        for (LinkSpan& link : links) move_range(link.range);
    }
    // A view into either `shown` or the caller's text; `shown` is therefore declared at function
    // level and must live until the elements below are built.
    const std::string_view text = shown ? std::string_view(shown->text()) : drawn;
    const auto pane_messages = pane_message_list(root.messages, root.pane_messages, root.active_pane, pane);
    // Unfolding is remembered by message and segment without the pane, so it applies to the text
    // in each pane that draws this message.
    const bool expanded = root.expanded_texts.contains({message, segment});
    // The last argument tells whether this is the last message of the pane's list, or lies beyond
    // its end, which has a say in the window that is chosen.
    const TextWindow window = choose_text_window(text, expanded, message + 1 >= pane_messages.size());
    const std::string_view window_text = text.substr(window.start, window.length());
    // From here on the styles count from the start of the window, as window_text does.
    WindowStyles styles = clip_to_window(window, std::move(highlights), std::move(links));
    const std::uint64_t number = selectable_text_number(pane, message, segment);
    // The window is measured, not the whole text: a long text of which only a short window is
    // shown stays a single element.
    if (window.length() > kPartedTextBytes)
        return parted_text(root, pane, message, segment, window_text, std::move(styles), lines, cx).into_element();
    // The base is 0 and the selection is limited to the window's length, so selection offsets
    // count from the start of the window and not of the whole text.
    ui::Div element = text_element(root, pane, message, segment, window_text, std::move(styles),
                                   text_selection_range(root.timeline_selection, pane, message, segment,
                                                        window.length()),
                                   {root.search_open, root.search_in_terminal, root.search_query}, 0, cx)
                          .id(ui::ElementId("seltext", number));

    // With nothing cut off there is no need for a column or for buttons.
    if (window.start == 0 && window.end == text.size()) return std::move(element).into_element();

    ui::Div column = ui::div().flex().flex_col().w_full().min_w(ui::px(0));
    // The button above the text tells how much is hidden before the window, in whole units of 1024
    // bytes: a window that starts at byte 51200 shows 50.
    if (window.start > 0) {
        column = std::move(column).child(
            render_expand_button(cx, "seg-more-top", number,
                          vantorel_core::i18n_lookup_with(root.language, "timeline.more_before",
                                                          std::to_string(window.start >> 10)),
                          pane, message, segment)
                .mb(ui::rems(0.25f)));
    }
    column = std::move(column).child(std::move(element));
    // The same for what follows: 70000 bytes with the window ending at 60000 leave 10000, shown as
    // 9, since the shift rounds down. The id name differs from the upper button's because both use
    // the same number.
    if (window.end < text.size()) {
        column = std::move(column).child(
            render_expand_button(cx, "seg-more", number,
                          vantorel_core::i18n_lookup_with(root.language, "timeline.more_after",
                                                          std::to_string((text.size() - window.end) >> 10)),
                          pane, message, segment)
                .mt(ui::rems(0.25f)));
    }
    return std::move(column).into_element();
}

// `number` serves only the element's id; the click works from pane, message and segment. A caller
// that unfolds a whole message passes kWholeMessageSegment as the segment.
ui::Div render_expand_button(handlers::RootContext& cx, const char* id_name, std::uint64_t number, std::string label,
                             std::uint64_t pane, std::uint64_t message, std::uint64_t segment) {
    // As wide as its label: the text it stands by may be far wider than the pane (a block that scrolls
    // sideways), and a button stretched along it would put its middle out of sight.
    return ui::div()
        .id(ui::ElementId(id_name, number))
        .self_align(platform::layout::AlignSelf::Start)
        .padding_y(ui::rems(0.25f))
        .padding_x(ui::rems(0.5f))
        .rounded(ui::rems(0.375f))
        .text_size(ui::rems(0.75f))
        .text_color(frame::theme_color(slot::accent))
        .cursor(ui::Cursor::PointingHand)
        .hover({.background = frame::theme_color(slot::hover)})
        .child(ui::text(std::move(label)))
        .on_click(listener<ui::ClickEvent>(
            cx, Redraw::Yes,
            [pane, message, segment](RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                handlers::expand_text(view, pane, message, segment);
            }));
}

// Calls the overload that takes the cache itself, which the first argument selects; it does not
// call itself.
std::shared_ptr<const StyledText> cached_markdown(RootView& root, std::string_view text) {
    return conversation::cached_markdown(root.markdown_cache, text);
}

// Selection and search offsets count in the styled text, not in the source passed in.
ui::Element cached_text_block(RootView& root, std::uint64_t pane, std::uint64_t message, std::uint64_t segment,
                              std::string_view text, handlers::RootContext& cx) {
    // The pointer is held for the whole call because the text is passed on as a view into it;
    // highlights and links are copied, which leaves the cached entry unchanged for the next frame.
    auto styled = cached_markdown(root, text);
    return render_selectable_text(root, pane, message, segment, styled->text, styled->highlights, styled->links, cx);
}

namespace {

// Message 2, segment 5 of kind "tool" gives "tool-2-5". The block and its copy button must be
// given the same kind, or hovering the block would not reach the button.
std::string group_name(const char* kind, std::uint64_t message, std::uint64_t segment) {
    return std::string(kind) + "-" + std::to_string(message) + "-" + std::to_string(segment);
}

// A block container: positioned for its copy button and the hover group of its kind.
ui::Div block(std::string group) { return ui::div().group(std::move(group)).relative_position(); }

// The visitor for the segment variant, with one call operator for each kind; a kind without a
// fitting operator does not compile. It holds references to the root view and the context and
// lives for a single visit, so listeners capture the indices by value and never the drawer.
struct SegmentDrawer {
    RootView& root;
    std::uint64_t pane;
    std::uint64_t message;
    std::uint64_t index;
    handlers::RootContext& cx;

    std::uint64_t n() const { return segment_number(message, index); }
    // The text is registered under (pane, message, index), so a segment's drawing may use this
    // once: a second text would share the element id and the selection of the first.
    ui::Element selectable(std::string_view text, std::vector<HighlightRun> runs = {},
                           std::vector<LinkSpan> links = {}, TextLines lines = TextLines::Wrapped) {
        return render_selectable_text(root, pane, message, index, text, std::move(runs), std::move(links), cx,
                                      lines);
    }
    // The text with the links found in it (which then point at what the text holds).
    ui::Element linked_selectable(const std::string& text) { return selectable(text, {}, find_link_spans(text)); }
    // Content whose rows or lines are not to be broken: kept whole, it scrolls sideways inside its box when
    // wider than the box, with the bar along the bottom edge in the room the box keeps below its content.
    ui::Div sideways(const char* id, ui::Element content) {
        // The outer box is held to the available width and scrolls; the inner one must not shrink,
        // so it takes the width of its longest line. Its minimum of the full width makes short
        // content fill the box, which keeps the pointer area of the text as wide as the box.
        return ui::div()
            .id(ui::ElementId(id, n()))
            .w_full()
            .min_w(ui::px(0))
            .overflow_x_scroll()
            .whitespace_nowrap()
            .padding({.bottom = ui::rems(0.5f)})
            .child(ui::div().flex_none().min_w(ui::relative(1)).child(std::move(content)));
    }
    // The button copies its block of the whole message as it is when clicked (handlers::segment_copy_text),
    // whatever part of it this frame shows.
    ui::Div copy(const char* id, const char* kind) {
        // `kind` has to be the one the surrounding block was made with, since the group name is
        // built from it again here.
        return dialogs::copy_button(id, n(), group_name(kind, message, index),
                                    copy_segment_click(cx, pane, message, index));
    }

    // Prose goes through the markdown cache, and its links come from there rather than from a
    // search for addresses.
    ui::Element operator()(const segment::Text& s) {
        return block(group_name("seg", message, index))
            .w_full()
            .min_w(ui::px(0))
            .child(cached_text_block(root, pane, message, index, s.text, cx))
            .child(copy("seg-copy", "seg"))
            .into_element();
    }

    ui::Element operator()(const segment::Tool& s) {
        const std::string label = tool_card_label(s.name);
        // A call that finished without output shows its mark but has nothing to unfold.
        const bool has_output = s.output.has_value();
        // This gives three states: a call without output has neither mark nor arrow, one with
        // empty output has a mark only, and one with text has both and can be unfolded.
        const bool expandable = has_output && !s.output->empty();
        // Each pane keeps its own card state: the key carries the pane being drawn.
        const std::tuple<std::uint64_t, std::uint64_t, std::uint64_t> card{pane, message, index};
        // A card left in the set does not count as open while its output is missing or empty.
        const bool expanded = expandable && root.expanded_tool_cards.contains(card);

        // The arrow, the icon and the mark keep their size and the label takes what is left,
        // wrapping when it is long. A blank stands in for the arrow where nothing can be unfolded.
        ui::Div header = ui::div()
                             .id(ui::ElementId("toolcard", n()))
                             .flex()
                             .flex_row()
                             .items_start()
                             .gap(ui::rems(0.5f))
                             .w_full()
                             .min_w(ui::px(0))
                             .child(ui::div()
                                        .flex_none()
                                        .text_color(frame::theme_color(slot::text_faint))
                                        .child(ui::text(!expandable ? " "
                                                        : expanded  ? "▾"
                                                                    : "▸")))
                             .child(ui::div().flex_none().child(ui::text("🔧")))
                             .child(ui::div()
                                        .flex_1()
                                        .min_w(ui::px(0))
                                        .text_color(frame::theme_color(slot::text_muted))
                                        .child(ui::outside_text(label)));
        if (has_output) {
            header = std::move(header)
                         .child(ui::div()
                                    .flex_none()
                                    .text_color(frame::theme_color(s.is_error ? slot::danger : slot::success))
                                    .child(ui::text(s.is_error ? "✗" : "✓")));
        }
        if (expandable) {
            // The listener sits on the header and not on the whole card, so pressing and dragging
            // in the output selects text without folding the card.
            header = std::move(header)
                         .cursor(ui::Cursor::PointingHand)
                         .on_click(listener<ui::ClickEvent>(
                             cx, Redraw::Yes,
                             [card](RootView& view, const ui::ClickEvent&, ui::Window&, handlers::RootContext&) {
                                 handlers::toggle_tool_card(view, card);
                             }));
        }

        // The body goes below the header.
        ui::Div container = block(group_name("tool", message, index))
                                .flex()
                                .flex_col()
                                .w_full()
                                .min_w(ui::px(0))
                                .padding({.left = ui::rems(0.5f),
                                          .right = ui::rems(1.5f),
                                          .top = ui::rems(0.25f),
                                          .bottom = ui::rems(0.25f)})
                                .rounded(ui::rems(0.375f))
                                .bg(frame::theme_color(slot::selected))
                                .border(1, frame::theme_color(expanded && s.is_error ? slot::danger : slot::border))
                                .text_size(ui::rems(0.75f))
                                .child(std::move(header));
        // The output is given to the layout only while the card is open, so a folded card costs no
        // more than its header, however long its output is.
        if (expanded) {
            const std::string_view key = s.is_error ? "tool.error" : "tool.result";
            container = std::move(container).child(
                ui::div()
                    .mt(ui::rems(0.25f))
                    .padding({.top = ui::rems(0.25f)})
                    .border_widths({.top = 1})
                    .border_color(frame::theme_color(slot::border))
                    .flex()
                    .flex_col()
                    .gap(ui::rems(0.25f))
                    .child(ui::div()
                               .text_color(frame::theme_color(s.is_error ? slot::danger : slot::text_faint))
                               .child(ui::text(shell::window_text(root, key))))
                    .child(ui::div()
                               .text_color(frame::theme_color(slot::text_muted))
                               .font_family(ui::FontFamily::Mono)
                               .child(linked_selectable(*s.output))));
        }
        return std::move(container)
            .child(copy("tool-copy", "tool"))
            .into_element();
    }

    // Drawn without a group or a copy button. The arrow belongs to the selectable text, so
    // selection offsets count it: it takes 3 bytes in UTF-8 and the space 1, which puts the first
    // byte of s.text at offset 4.
    ui::Element operator()(const segment::ToolOutputBlock& s) {
        return ui::div()
            .w_full()
            .min_w(ui::px(0))
            .padding({.left = ui::rems(0.75f)})
            .text_size(ui::rems(0.75f))
            .text_color(frame::theme_color(slot::text_faint))
            .font_family(ui::FontFamily::Mono)
            .child(selectable("↳ " + s.text))
            .into_element();
    }

    ui::Element operator()(const segment::Alert& s) {
        // The sign is part of the selectable text and can be selected with it. The copy button
        // does not use this string but looks the segment up.
        const std::string text = "⚠️ " + s.text;
        return block(group_name("alert", message, index))
            .w_full()
            .min_w(ui::px(0))
            .mt(ui::rems(0.25f))
            .mb(ui::rems(0.25f))
            .padding({.left = ui::rems(0.75f),
                      .right = ui::rems(1.5f),
                      .top = ui::rems(0.5f),
                      .bottom = ui::rems(0.5f)})
            .rounded(ui::rems(0.375f))
            .bg(frame::theme_color(slot::selected))
            .border_widths({.left = 2})
            .border_color(frame::theme_color(slot::danger))
            .text_size(ui::rems(0.75f))
            .text_color(frame::theme_color(slot::text_secondary))
            .child(selectable(text))
            .child(copy("alert-copy", "alert"))
            .into_element();
    }

    // The grid is one text and not an element for each cell, so a selection can run across cells
    // and rows. Unbroken matters once the grid is long enough to be listed in parts: the box then
    // still gets the width of its widest line. The padding has no bottom because sideways keeps
    // that room for the scroll bar.
    ui::Element operator()(const segment::Table& s) {
        const auto table = cached_table(root.table_cache, s);
        return block(group_name("tbl", message, index))
            .w_full()
            .min_w(ui::px(0))
            .mt(ui::rems(0.25f))
            .mb(ui::rems(0.25f))
            .rounded(ui::rems(0.375f))
            .border(1, frame::theme_color(slot::border))
            .padding({.left = ui::rems(0.75f), .right = ui::rems(0.75f), .top = ui::rems(0.5f)})
            .text_size(ui::rems(0.75f))
            .text_color(frame::theme_color(slot::text_secondary))
            .font_family(ui::FontFamily::Mono)  // the grid's bars and rules line up only in equal columns
            .child(sideways("tbl-scroll", selectable(table->styled.text, table->styled.highlights,
                                                     table->styled.links, TextLines::Unbroken)))
            .child(copy("tbl-copy", "tbl"))
            .into_element();
    }

    ui::Element operator()(const segment::List& s) {
        // The items are joined into one text, so the whole list shares one selection and one set
        // of offsets.
        const auto list = cached_list(root.markdown_cache, s.items);
        return block(group_name("list", message, index))
            .w_full()
            .min_w(ui::px(0))
            .child(selectable(list->text, list->highlights, list->links))
            .child(copy("list-copy", "list"))
            .into_element();
    }

    // The bar at the left is a border and not part of the text, so it is not selected along with
    // the quote.
    ui::Element operator()(const segment::Quote& s) {
        const auto styled = cached_markdown(root, s.text);
        return block(group_name("quote", message, index))
            .w_full()
            .min_w(ui::px(0))
            .mt(ui::rems(0.25f))
            .mb(ui::rems(0.25f))
            .padding({.left = ui::rems(0.75f)})
            .border_widths({.left = 2})
            .border_color(frame::theme_color(slot::border))
            .child(selectable(styled->text, styled->highlights, styled->links))
            .child(copy("quote-copy", "quote"))
            .into_element();
    }

    // The text is shown as written, without markdown styles or links. The label is an element of
    // its own outside the selectable text, so selection offsets start at the thought itself.
    ui::Element operator()(const segment::Thinking& s) {
        return block(group_name("think", message, index))
            .flex()
            .flex_col()
            .gap(ui::rems(0.5f))
            .padding({.left = ui::rems(0.5f)})
            .border_widths({.left = 2})
            .border_color(frame::theme_color(slot::border))
            .child(ui::div()
                       .text_size(ui::rems(0.75f))
                       .text_color(frame::theme_color(slot::text_faint))
                       .child(ui::text(
                           shell::window_text(root, "thinking.label"))))
            .child(ui::div().text_size(ui::rems(0.75f)).child(selectable(s.text)))
            .child(copy("think-copy", "think"))
            .into_element();
    }

    // No highlights or links are passed, so markdown signs and addresses in code stay plain
    // characters. Long lines are kept whole and reached by scrolling, and as with the table the
    // bottom room comes from sideways.
    ui::Element operator()(const segment::Code& s) {
        return block(group_name("code", message, index))
            .w_full()
            .min_w(ui::px(0))
            .mt(ui::rems(0.25f))
            .mb(ui::rems(0.25f))
            .padding({.left = ui::rems(0.75f), .right = ui::rems(0.75f), .top = ui::rems(0.5f)})
            .rounded(ui::rems(0.375f))
            .bg(frame::theme_color(slot::panel))
            .border(1, frame::theme_color(slot::border))
            .text_size(ui::rems(0.75f))
            .text_color(frame::theme_color(slot::text_secondary))
            .font_family(ui::FontFamily::Mono)
            .child(sideways("code-scroll", selectable(s.text, {}, {}, TextLines::Unbroken)))
            .child(copy("code-copy", "code"))
            .into_element();
    }
};

}  // namespace

// The entry point for both ways of showing a message, the inline column and the list of rows. The
// index must be the segment's place in the message, since selection, unfolding, copying and
// element ids are all derived from it.
ui::Element render_message_segments(RootView& root, std::uint64_t pane, std::uint64_t message,
                                    std::uint64_t segment_index, const Segment& segment, handlers::RootContext& cx) {
    return std::visit(SegmentDrawer{root, pane, message, segment_index, cx}, segment);
}

}  // namespace vantorel::conversation
