#pragma once
// The rules behind every selectable timeline text: the window over a long text, the styles that survive the
// window, the part of the one timeline selection that falls into a text, in-view search matches, the final
// highlight list, and the key of the laid-out text in the window's cache.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "conversation/styled_text.hpp"

namespace vantorel::conversation {

// A user message is drawn as one text; its points use this segment index.
inline constexpr std::uint64_t kWholeMessageSegment = std::numeric_limits<std::uint64_t>::max();

// A place in a pane's timeline: message, segment, byte offset into the displayed (possibly cut) text.
// Points are ordered by message, then segment, then offset.
struct TimelinePoint {
    std::uint64_t message = 0;
    std::uint64_t segment = 0;
    std::uint64_t offset = 0;
    auto operator<=>(const TimelinePoint&) const = default;
};

// The window's one selection over its chat timelines. Either end may come first in reading order.
struct TimelineSelection {
    std::uint64_t pane = 0;
    TimelinePoint anchor;  // where the press was
    TimelinePoint focus;   // where the pointer is now
    bool operator==(const TimelineSelection&) const = default;
};

// The (message, segment) pairs of long texts the user asked to see whole, in any pane.
using ExpandedTexts = std::set<std::pair<std::uint64_t, std::uint64_t>>;

// Texts longer than this show a window of at most this many bytes.
inline constexpr std::size_t kLongTextWindowBytes = 12288;

struct TextWindow {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t length() const { return end - start; }
    bool operator==(const TextWindow&) const = default;
};

// The part of `text` to show: all of it when expanded or short enough; otherwise the tail for a pane's last
// message and the head elsewhere, cut on character boundaries.
TextWindow choose_text_window(std::string_view text, bool expanded, bool last_message);

// A shown text longer than this (a long text the user asked to see whole) is drawn as a list of parts of
// about kTextPartBytes that lays out only the parts in view: shaping two megabytes at once stalls the
// window for seconds.
inline constexpr std::size_t kPartedTextBytes = 2 * kLongTextWindowBytes;
inline constexpr std::size_t kTextPartBytes = 4096;

// Consecutive windows that cover `text`, each ending behind the last line feed before about
// kTextPartBytes, else behind a space, else on a character boundary.
std::vector<TextWindow> text_parts(std::string_view text);

// The part of `range` that lies inside `part`, moved to the part's offsets; none when they do not meet.
std::optional<ByteRange> range_in_part(const std::optional<ByteRange>& range, const TextWindow& part);

// The runs and links that lie wholly inside the window, moved to window offsets; the others are dropped.
struct WindowStyles {
    std::vector<HighlightRun> highlights;
    std::vector<LinkSpan> links;
};
WindowStyles clip_to_window(const TextWindow& window, std::vector<HighlightRun> highlights,
                            std::vector<LinkSpan> links);

// The selected byte range of the text at (pane, message, segment) whose window is `window_length` bytes long,
// or none when the selection misses it or is collapsed there.
std::optional<ByteRange> text_selection_range(const std::optional<TimelineSelection>& selection, std::uint64_t pane,
                                              std::uint64_t message, std::uint64_t segment,
                                              std::size_t window_length);

// A long shown text with its runs and links, the parts it is drawn in and its widest line.
struct PartedText {
    std::string text;
    WindowStyles styles;
    std::vector<TextWindow> parts;
    TextWindow widest_line;
};

// The line of `text` with the most characters (the first of them), without its line feed, and at most
// kTextPartBytes of it: what the widest part can show of one line.
TextWindow widest_line(std::string_view text);

// The in-view search as the timeline sees it.
struct TimelineSearch {
    bool open = false;
    bool terminal_mode = false;  // the search bar searches the terminal, not the timeline
    std::string_view query;
};

// The non-overlapping, case-insensitive matches of the trimmed query in the window text, left to right.
std::vector<ByteRange> search_matches(std::string_view window_text, const TimelineSearch& search);

// The runs to draw: only the selection while the text holds one; otherwise the styled runs and the link
// underlines without overlaps, with the search matches cut out of them and drawn on top.
std::vector<HighlightRun> highlight_list(const WindowStyles& styles, const std::optional<ByteRange>& selection,
                                         const std::vector<ByteRange>& matches);

// The cache key of a laid-out window text; none for an empty text, which is not cached. It covers the text's
// own runs and links, so texts of the same words in different styles never share a laid-out element. It needs
// no highlight list, so a hit can skip building one.
std::optional<std::uint64_t> selectable_text_key(std::string_view window_text, const WindowStyles& styles,
                                                 std::string_view theme_id, float font_size,
                                                 const std::optional<ByteRange>& selection,
                                                 const TimelineSearch& search);

}  // namespace vantorel::conversation
