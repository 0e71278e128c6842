/*
 * Rebuilds the text under a timeline selection from the stored messages. selected_timeline_text
 * walks the messages between the two ends, has message_display_texts produce their displayed
 * pieces, applies the same window choice as the drawing code, and cuts each piece at the stored
 * offsets. Those offsets count in the drawn form, so the cut is mapped back to the piece's own
 * bytes before it is copied. The windows and texts built here must match what the timeline draws,
 * or the copy shifts against what the user sees selected.
 */
#include "conversation/selection_copy.hpp"

#include <algorithm>
#include <optional>

#include "base/shown_text.hpp"
#include "conversation/inline_markdown.hpp"
#include "conversation/list_text.hpp"
#include "conversation/message_parser.hpp"
#include "conversation/shown_text.hpp"
#include "conversation/table_grid.hpp"

namespace vantorel::conversation {

namespace {

bool is_boundary(std::string_view text, std::size_t at) {
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t forward_to_boundary(std::string_view text, std::size_t at) {
    while (!is_boundary(text, at)) ++at;
    return at;
}

// The text the timeline shows for a segment, or none for the kinds that are not part of a copy.
std::optional<std::string> display_text(const Segment& segment) {
    if (const auto* s = std::get_if<segment::Text>(&segment)) return style_inline_markdown(s->text).text;
    if (const auto* s = std::get_if<segment::Table>(&segment)) return render_table_segment(s->header, s->rows);
    if (const auto* s = std::get_if<segment::List>(&segment)) return list_display_text(s->items).text;
    if (const auto* s = std::get_if<segment::Quote>(&segment)) return style_inline_markdown(s->text).text;
    if (const auto* s = std::get_if<segment::Code>(&segment)) return s->text;
    return std::nullopt;
}

// The index counts every parsed segment, including the kinds that are not copied: a text, a tool
// card and a list give the indices 0 and 2, which are the ones a selection point is compared with.
struct IndexedText {
    std::uint64_t segment;
    std::string text;
};

std::vector<IndexedText> message_display_texts(const vantorel_core::ChatMessage& message,
                                               vantorel_core::Language language, LongText long_text) {
    std::vector<IndexedText> texts;
    if (message.role != vantorel_core::ChatRole::Assistant) {
        texts.push_back({kWholeMessageSegment, style_inline_markdown(message.text).text});
        return texts;
    }
    // Declared outside the call so that a view into it stays valid while the parser reads; the
    // segments own their texts.
    std::string cut_storage;
    const std::vector<Segment> segments = parse_segments(shown_message_text(language, message.text, long_text, cut_storage));
    for (std::size_t i = 0; i < segments.size(); ++i)
        if (std::optional<std::string> text = display_text(segments[i])) texts.push_back({i, std::move(*text)});
    return texts;
}

}  // namespace

// The result is a view into `text`, which lets the caller recover the cut's offset from its data
// pointer. In "aé" (three bytes) an end of 2 lies inside the second character and moves to 3, so
// that character is included whole.
std::string_view slice_at_char_boundaries(std::string_view text, std::size_t start, std::size_t end) {
    start = std::min(start, text.size());
    end = std::min(end, text.size());
    if (start != 0 && start != text.size()) start = forward_to_boundary(text, start);
    if (end < text.size()) end = forward_to_boundary(text, end);
    if (end < start) return {};
    return text.substr(start, end - start);
}

std::span<const vantorel_core::ChatMessage> pane_message_list(
    const std::vector<vantorel_core::ChatMessage>& active_messages,
    const std::vector<std::vector<vantorel_core::ChatMessage>>& pane_messages, std::uint64_t active_pane,
    std::uint64_t pane) {
    // The active pane is tested first, so an entry for it in `pane_messages` is not read. The span
    // refers to the caller's vectors and holds only as long as they stay unchanged.
    if (pane == active_pane) return active_messages;
    if (pane < pane_messages.size()) return pane_messages[pane];
    return {};
}

std::string selected_timeline_text(std::span<const vantorel_core::ChatMessage> messages,
                                   const ExpandedTexts& expanded_texts, const TimelineSelection& selection,
                                   vantorel_core::Language language) {
    const TimelinePoint start = std::min(selection.anchor, selection.focus);
    const TimelinePoint end = std::max(selection.anchor, selection.focus);
    const std::pair first{start.message, start.segment};
    const std::pair last{end.message, end.segment};
    const std::uint64_t count = messages.size();

    std::string joined;
    bool any = false;
    // Messages past the end of the list are left out, so a selection that outlived some of its
    // messages yields what remains. The selection's pane is not checked here.
    for (std::uint64_t m = start.message; m <= end.message && m < count; ++m) {
        for (const IndexedText& piece : message_display_texts(
                 messages[m], language,
                 expanded_texts.contains({m, kWholeMessageSegment}) ? LongText::Whole : LongText::Tail)) {
            const std::pair here{m, piece.segment};
            if (here < first || here > last) continue;
            // The selection's offsets are those of the text as drawn (shown_text); what it copies is the
            // bytes the selected part stands for.
            const vantorel_core::ShownText drawn(piece.text, vantorel_core::LineBreaks::Keep);
            // The last message shows its tail, so its offsets count from there: in a 20000-byte
            // ASCII text, offset 10 is byte 7722.
            const TextWindow window =
                choose_text_window(drawn.text(), expanded_texts.contains(here), m + 1 >= count);
            const std::string_view shown = std::string_view(drawn.text()).substr(window.start, window.length());
            const std::size_t w = shown.size();
            const std::size_t local_start = here == first ? std::min<std::uint64_t>(start.offset, w) : 0;
            const std::size_t local_end = here == last && end.offset <= w ? end.offset : w;
            if (local_start >= local_end) continue;
            const std::string_view shown_cut = slice_at_char_boundaries(shown, local_start, local_end);
            // This test must come before the pointer subtraction below, because an empty slice may
            // carry a null data pointer.
            if (shown_cut.empty()) continue;
            const std::size_t cut_start = static_cast<std::size_t>(shown_cut.data() - drawn.text().data());
            const std::size_t from = drawn.original_offset(cut_start);
            const std::size_t to = drawn.original_offset(cut_start + shown_cut.size());
            if (to <= from) continue;
            const std::string_view cut = std::string_view(piece.text).substr(from, to - from);
            // The line feed goes in only ahead of a further piece, so the result neither starts
            // nor ends with an added one.
            if (any) joined.push_back('\n');
            joined.append(cut);
            any = true;
        }
        if (m == end.message) break;  // also keeps the loop finite when end.message is the largest index
    }
    return joined;
}

}  // namespace vantorel::conversation
