// Feeds one input to the conversation view's text rules, raw (memory safety only) and made valid UTF-8 (where
// every property below must hold), and stops the process on the first property that fails.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/block_parser.hpp"
#include "conversation/inline_markdown.hpp"
#include "conversation/message_parser.hpp"
#include "conversation/numbered_choices.hpp"
#include "conversation/selectable_text.hpp"
#include "conversation/table_grid.hpp"
#include "conversation/tool_label.hpp"
#include "conversation/transcript_text.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace {

using namespace vantorel::conversation;
using vantorel_core::char_count;
using vantorel_core::is_valid_utf8;

// Names the failed property on stderr, then aborts, so the fuzzer keeps the input as a crash. It
// never returns, so callers need no path for a failed check.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "conversation property failed: %s\n", what);
    std::abort();
}

// An ordinary function rather than assert, so the properties are still tested in a build that
// defines NDEBUG.
void check(bool ok, const char* what) {
    if (!ok) fail(what);
}

// True at the end of the text and at any byte that is not a UTF-8 continuation byte (10xxxxxx). In
// "é" (C3 A9) offsets 0 and 2 pass, while 1 fails because A9 & C0 is 80. An offset past the end is
// false and reads nothing.
bool on_boundary(std::string_view text, std::size_t at) {
    return at == text.size() || (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80);
}

// Raw input may carry broken bytes into any result, so the encoding is tested only when the input
// was valid to begin with.
void check_text(std::string_view text, bool valid, const char* what) {
    if (valid) check(is_valid_utf8(text), what);
}

// The rules on shape (nothing blank, no empty cells or items) hold for raw input as well; only the
// check_text calls depend on `valid`. A segment that matches no branch passes unchecked, so a new
// kind needs a branch here.
void check_segments(const std::vector<Segment>& segments, bool valid) {
    for (const Segment& segment : segments) {
        if (const auto* s = std::get_if<segment::Text>(&segment)) {
            check(!vantorel_core::trim(s->text).empty(), "blank Text");
            check_text(s->text, valid, "Text UTF-8");
        } else if (const auto* s = std::get_if<segment::Tool>(&segment)) {
            // Output is either absent or non-empty, never present and empty, and the error flag
            // may be set only along with an output.
            check(!s->output || !s->output->empty(), "Tool with empty output");
            check(s->output || !s->is_error, "error flag without output");
            check_text(s->name, valid, "Tool name UTF-8");
            if (s->output) check_text(*s->output, valid, "Tool output UTF-8");
            check_text(tool_card_label(s->name), valid, "tool label UTF-8");
        } else if (const auto* s = std::get_if<segment::ToolOutputBlock>(&segment)) {
            check_text(s->text, valid, "ToolOutputBlock UTF-8");
        } else if (const auto* s = std::get_if<segment::Alert>(&segment)) {
            check_text(s->text, valid, "Alert UTF-8");
        } else if (const auto* s = std::get_if<segment::Table>(&segment)) {
            check(!s->header.empty(), "Table without header cells");
            for (const auto& cell : s->header) check_text(cell, valid, "Table header UTF-8");
            for (const auto& row : s->rows) {
                check(!row.empty(), "Table row without cells");
                for (const auto& cell : row) check_text(cell, valid, "Table cell UTF-8");
            }
        } else if (const auto* s = std::get_if<segment::List>(&segment)) {
            check(!s->items.empty(), "empty List");
            for (const ListItem& item : s->items) {
                check(!item.text.empty(), "empty List item");
                check_text(item.text, valid, "List item UTF-8");
                check_text(item.marker, valid, "List marker UTF-8");
            }
        } else if (const auto* s = std::get_if<segment::Quote>(&segment)) {
            check_text(s->text, valid, "Quote UTF-8");
        } else if (const auto* s = std::get_if<segment::Thinking>(&segment)) {
            check(!vantorel_core::trim(s->text).empty(), "blank Thinking");
            check_text(s->text, valid, "Thinking UTF-8");
        } else if (const auto* s = std::get_if<segment::Code>(&segment)) {
            check_text(s->text, valid, "Code UTF-8");
        }
    }
}

// Renders the table and splits the result at each line feed. The pieces are views into `grid`,
// which must outlive them.
void check_table_grid(const segment::Table& table, bool valid) {
    const std::string grid = render_table_segment(table.header, table.rows);
    const std::vector<std::string_view> lines = [&] {
        std::vector<std::string_view> out;
        std::size_t at = 0;
        for (;;) {
            const std::size_t feed = grid.find('\n', at);
            out.push_back(std::string_view(grid).substr(at, feed == std::string::npos ? std::string::npos : feed - at));
            if (feed == std::string::npos) return out;
            at = feed + 1;
        }
    }();
    // One header line, one rule and one line per row: 3 rows make 5 lines. A trailing line feed
    // would add an empty piece and fail here. Passing also guarantees that lines[1] exists below.
    check(lines.size() == 2 + table.rows.size(), "grid line count");
    if (!valid) return;
    // Cells hold no line feed when they come from the parser, so each grid line is one table line.
    const std::size_t rule = char_count(lines[1]);
    // Width is counted in characters, not bytes, so a row with accented letters can match the
    // rule. The header line is not compared.
    for (std::size_t i = 2; i < lines.size(); ++i) check(char_count(lines[i]) == rule, "grid body line width");
}

// Ranges are byte offsets into styled.text, with the end excluded. Empty ranges are accepted and
// neither order nor overlap is tested, which lets run() append more links at the end of the list.
void check_styled(const StyledText& styled, bool valid) {
    const std::string_view text = styled.text;
    for (const HighlightRun& run : styled.highlights) {
        check(run.range.start <= run.range.end && run.range.end <= text.size(), "run outside the text");
        if (valid) check(on_boundary(text, run.range.start) && on_boundary(text, run.range.end), "run off a boundary");
    }
    for (const LinkSpan& link : styled.links) {
        check(link.range.start <= link.range.end && link.range.end <= text.size(), "link outside the text");
        if (valid) check(on_boundary(text, link.range.start) && on_boundary(text, link.range.end), "link off a boundary");
        check(link.url.starts_with("http://") || link.url.starts_with("https://"), "link without web scheme");
    }
    check_text(text, valid, "styled text UTF-8");
}

// Follows the text through the steps of display: choose a window, clip the styles to it, then lay
// selection and search matches over them. Once clipped, offsets count from the start of the
// window, so they are compared with shown.size().
void check_windows(const StyledText& styled) {
    // One selection in rising order, one whose first point lies far beyond its second, and one
    // whose points differ in their leading number as well.
    static const TimelineSelection kSelections[] = {
        {0, {0, 0, 0}, {0, 0, 5}},
        {0, {0, 0, 40000}, {0, 0, 3}},
        {0, {0, 0, 7}, {2, 0, 1}},
    };
    // "İ" takes two bytes but its full lowercase form takes three, so offsets found in a
    // lowercased copy would not fit the shown text.
    static const TimelineSearch kSearches[] = {
        {true, false, "a"}, {true, false, "The"}, {true, false, "İ"}, {true, false, " ß "}, {true, true, "a"},
    };
    struct Place {
        bool expanded;
        bool last;
    };
    for (const Place place : {Place{false, false}, Place{false, true}, Place{true, false}}) {
        const TextWindow window = choose_text_window(styled.text, place.expanded, place.last);
        check(window.start <= window.end && window.end <= styled.text.size(), "window outside the text");
        check(place.expanded || window.length() <= kLongTextWindowBytes, "window too long");
        const std::string_view shown = std::string_view(styled.text).substr(window.start, window.length());
        const WindowStyles clipped = clip_to_window(window, styled.highlights, styled.links);
        for (const HighlightRun& run : clipped.highlights)
            check(run.range.start <= run.range.end && run.range.end <= shown.size(), "clipped run outside");
        for (const LinkSpan& link : clipped.links)
            check(link.range.start <= link.range.end && link.range.end <= shown.size(), "clipped link outside");

        std::vector<std::optional<ByteRange>> ranges;
        // A selection gives either no range or a non-empty one. For an empty window it must
        // therefore give none, since start < end <= 0 cannot hold.
        for (const TimelineSelection& selection : kSelections) {
            ranges.push_back(text_selection_range(selection, 0, 0, 0, shown.size()));
            if (ranges.back()) check(ranges.back()->start < ranges.back()->end && ranges.back()->end <= shown.size(),
                                     "selection outside");
        }
        // Adds the case without a selection: 4 ranges with 5 searches make 20 combinations for
        // each window.
        ranges.push_back(std::nullopt);
        for (const TimelineSearch& search : kSearches) {
            const std::vector<ByteRange> matches = search_matches(shown, search);
            // Matches must be non-empty, rising and free of overlap, though they may touch: "a" in
            // "aa" gives 0-1 and 1-2, and the second passes because its start equals previous_end.
            std::size_t previous_end = 0;
            for (const ByteRange& m : matches) {
                check(m.start >= previous_end && m.start < m.end && m.end <= shown.size(), "match outside");
                previous_end = m.end;
            }
            for (const auto& range : ranges) {
                for (const HighlightRun& run : highlight_list(clipped, range, matches))
                    check(!run.range.empty() && run.range.end <= shown.size(), "highlight outside");
                (void)selectable_text_key(shown, clipped, "dark", 14.0f, range, search);
            }
        }
    }
}

// The cursor carries the position from one call to the next, and the loop ends when no further
// choice is found.
void check_choices(const std::vector<std::string_view>& lines, bool valid) {
    NumberedChoiceCursor cursor;
    std::size_t count = 0;
    std::size_t previous = 0;
    while (auto choice = numbered_choices_next(lines, cursor)) {
        check(choice->number.size() == 1 || choice->number.size() == 2, "choice number length");
        for (char c : choice->number) check(c >= '0' && c <= '9', "choice number digits");
        check(!choice->title.empty(), "empty choice title");
        if (valid) check(char_count(choice->title) <= kMaxChoiceTitleChars, "choice title too long");
        check(count == 0 || choice->line > previous, "choice lines not rising");
        check(choice->line < lines.size(), "choice line outside");
        previous = choice->line;
        ++count;
    }
}

void run(std::string_view text, bool valid) {
    const std::vector<Segment> segments = parse_segments(text);
    // Parsing the same text again must give equal segments, which catches state left over between
    // calls.
    check(segments == parse_segments(text), "two parses differ");
    check_segments(segments, valid);
    for (const Segment& segment : segments)
        if (const auto* table = std::get_if<segment::Table>(&segment)) check_table_grid(*table, valid);

    // A shown tail from any of the first lines: it starts at or after its line and reads as segments too.
    std::size_t line_start = 0;
    // Each step parses the remaining text again, so 32 lines bound the cost. The <= also tries the
    // empty tail after a final line feed: "a\n" is tried at 0 and at 2, where no feed is found and
    // the loop stops.
    for (int line = 0; line < 32 && line_start <= text.size(); ++line) {
        const TailStart start = message_tail_start(text, line_start);
        check(start.at >= line_start && start.at <= text.size(), "tail start outside");
        check(start.reopen.empty() || start.reopen.ends_with('\n') || start.reopen.ends_with("⟧"), "reopen not whole");
        const std::string shown = start.reopen + std::string(text.substr(start.at));
        check_segments(parse_segments(shown), valid);
        const std::size_t feed = text.find('\n', line_start);
        if (feed == std::string_view::npos) break;
        line_start = feed + 1;
    }

    check_choices(split_message_lines(text), valid);
    for (const std::string& name : patch_file_list(text)) check_text(name, valid, "patch file name UTF-8");
    check_text(tool_card_label(text), valid, "tool label UTF-8");

    StyledText styled = style_inline_markdown(text);
    check_styled(styled, valid);
    // Bare links are searched for in the styled text, not in the source, so their offsets fit the
    // same string as the links already there.
    std::vector<LinkSpan> bare = find_link_spans(styled.text);
    styled.links.insert(styled.links.end(), bare.begin(), bare.end());
    check_styled(styled, valid);
    check_windows(styled);
}

}  // namespace

// Both passes use the same input. The raw one skips the UTF-8 and character-count checks but still
// tests bounds and shape; the second runs everything on the repaired copy, which stays alive while
// run() holds views into it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    run(raw, false);
    const std::string valid = vantorel_core::to_valid_utf8(raw);
    run(valid, true);
    return 0;
}
