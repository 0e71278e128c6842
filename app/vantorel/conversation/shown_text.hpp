#pragma once
// The text of a message as the timeline shows it. A conversation keeps every answer whole; an assistant
// text longer than the pane-message bound shows only its tail, behind the cut marker in the window's own
// language, until the user asks for the whole. The tail starts at a line, and a fence, table or span open
// there is reopened in front of it, so every shown line reads as it reads in the whole text. Messages cut
// to their tail by earlier versions start with the stored marker, which is shown in the window's language.
// A selection copies this text, as it copies what is seen; a message's copy button gives the message as
// stored.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/render_cache.hpp"
#include "conversation/segment.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace vantorel::conversation {

// Whether a long assistant text shows its tail (the pane's bound) or the whole text the user asked for.
enum class LongText : std::uint8_t { Tail, Whole };

// The shown tail of a long text: the text from `keep_from` on, behind the lines in `reopen`.
struct ShownCut {
    std::size_t keep_from = 0;
    std::string reopen;
};

// The line the shown tail of a text over the pane-message bound begins at, before anything open there is
// looked at (the reading of the whole text stays with shown_cut); none for a text shown whole. Cheap: for
// labels drawn every frame.
std::optional<std::size_t> shown_tail_line(std::string_view text);

// The cut of a text over the pane-message bound; none for a text shown whole.
std::optional<ShownCut> shown_cut(std::string_view text);

// `text` itself, or, for a cut text, the shown text written into `storage` (which then holds it).
std::string_view shown_message_text(vantorel_core::Language language, std::string_view text, LongText long_text,
                                    std::string& storage);

// The window's parsed assistant texts, under the hash of the text (and of the language, for a cut text).
using SegmentCache = RenderCache<std::vector<Segment>>;

// The segments of an assistant text as the window shows it (shown_message_text), from `cache`, parsed and
// stored on a miss. The list is shared with the cache and never changed after it is made.
std::shared_ptr<const std::vector<Segment>> cached_message_segments(SegmentCache& cache,
                                                                    vantorel_core::Language language,
                                                                    std::string_view text, LongText long_text);

// Which segment of a whole text the segment at `index` of its shown tail stands for: the tail is the whole
// text's last lines, so its segments are the whole text's last ones, counted from the end. None for the cut
// marker's own paragraph (`marker`, as shown) and for a tool output whose card lies before the cut.
std::optional<std::size_t> whole_segment_index(const std::vector<Segment>& shown, const std::vector<Segment>& whole,
                                               std::size_t index, std::string_view marker);

}  // namespace vantorel::conversation
