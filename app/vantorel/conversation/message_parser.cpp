#include "conversation/message_parser.hpp"

#include <array>
#include <cstddef>
#include <string>

#include "agent/bridge/cli_text.hpp"
#include "conversation/block_parser.hpp"
#include "vantorel_core/text/suggest.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel::conversation {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// The three marker rows, in the order that decides ties between openers at the same offset.
enum class MarkerRow : std::size_t { Think = 0, ToolOut = 1, ToolErr = 2 };

struct Marker {
    std::string_view opener;
    std::string_view closer;
};
constexpr std::array<Marker, 3> kMarkers = {{
    {"⟦think⟧", "⟦/think⟧"},
    {"⟦tool_out⟧", "⟦/tool_out⟧"},
    {"⟦tool_err⟧", "⟦/tool_err⟧"},
}};

// Where the next tool card without output may stand. Cards receive outputs in order, so every card before
// `from` already has one and the search for the next free card never walks the same segments twice.
struct FreeCardCursor {
    std::size_t from = 0;
};

// A warning shows with one mark: the alert block draws its own, so one the text brings along goes.
std::string_view without_warning_mark(std::string_view text) {
    for (std::string_view mark : {std::string_view("⚠️"), std::string_view("⚠")}) {
        if (text.starts_with(mark)) return vantorel_core::trim_start(text.substr(mark.size()));
    }
    return text;
}

// Adds what one span turns into: a thinking block, the output of the first card still without one, or a
// standalone output block or alert when no such card exists. A blank tool span is a card's empty result
// (a silent command, a file change): it closes the first card still without one, and adds nothing else.
void push_marker_segment(MarkerRow row, std::string_view content, std::vector<Segment>& segments,
                         std::vector<Segment>& output, FreeCardCursor& cursor) {
    if (row == MarkerRow::Think) {
        if (!content.empty()) output.push_back(segment::Thinking{std::string(content)});
        return;
    }
    const bool is_error = row == MarkerRow::ToolErr;
    for (std::size_t i = cursor.from; i < segments.size(); ++i) {
        auto* card = std::get_if<segment::Tool>(&segments[i]);
        if (card != nullptr && !card->output) {
            card->output = std::string(content);
            card->is_error = is_error;
            cursor.from = i + 1;
            return;
        }
    }
    cursor.from = segments.size();
    if (content.empty()) return;
    if (is_error)
        output.push_back(segment::Alert{std::string(without_warning_mark(content))});
    else
        output.push_back(segment::ToolOutputBlock{std::string(content)});
}

// The next opener of each row at or after a position of the text. A row's position is searched again only
// when the text consumed so far has passed it, and never again once the row was found absent, so a long
// message with many spans is searched in linear time overall.
class OpenerFinder {
public:
    explicit OpenerFinder(std::string_view text) : text_(text) {
        for (std::size_t row = 0; row < kMarkers.size(); ++row) next_[row] = text_.find(kMarkers[row].opener);
    }

    // The row with the nearest opener at or after `from` and its offset; the earlier row wins a tie.
    std::optional<std::pair<MarkerRow, std::size_t>> nearest(std::size_t from) {
        std::optional<std::pair<MarkerRow, std::size_t>> best;
        for (std::size_t row = 0; row < kMarkers.size(); ++row) {
            if (next_[row] != npos && next_[row] < from) next_[row] = text_.find(kMarkers[row].opener, from);
            if (next_[row] != npos && (!best || next_[row] < best->second))
                best = std::pair{static_cast<MarkerRow>(row), next_[row]};
        }
        return best;
    }

private:
    std::string_view text_;
    std::array<std::size_t, 3> next_{};
};

}  // namespace

std::vector<Segment> parse_segments(std::string_view text) {
    // The suggestion reader keeps the text before the block as it stands; trailing white space goes here,
    // with or without a block.
    const vantorel_core::SuggestionSplit split = vantorel_core::extract_suggestions(text);
    const std::string cleaned = agent::strip_cli_tags(vantorel_core::trim_end(split.text));
    const std::string_view whole = cleaned;

    std::vector<Segment> segments;
    std::vector<Segment> produced;
    FreeCardCursor cursor;
    BlockScratch scratch;
    OpenerFinder finder(whole);
    std::size_t rest = 0;
    for (;;) {
        const auto next = finder.nearest(rest);
        if (!next) {
            parse_blocks(whole.substr(rest), segments, scratch);
            return segments;
        }
        const auto [row, at] = *next;
        parse_blocks(whole.substr(rest, at - rest), segments, scratch);
        const Marker& marker = kMarkers[static_cast<std::size_t>(row)];
        const std::size_t after = at + marker.opener.size();
        const std::size_t close = whole.find(marker.closer, after);
        const std::string_view content =
            vantorel_core::trim(whole.substr(after, close == npos ? npos : close - after));
        produced.clear();
        push_marker_segment(row, content, segments, produced, cursor);
        for (Segment& s : produced) segments.push_back(std::move(s));
        if (close == npos) return segments;
        rest = close + marker.closer.size();
    }
}

TailStart message_tail_start(std::string_view text, std::size_t offset) {
    OpenerFinder finder(text);
    std::size_t rest = 0;
    for (;;) {
        const auto next = finder.nearest(rest);
        if (!next || next->second >= offset) {
            const std::size_t piece_end = next ? next->second : text.size();
            TailStart start = block_tail_start(text.substr(rest, piece_end - rest), offset - rest);
            start.at += rest;
            return start;
        }
        const Marker& marker = kMarkers[static_cast<std::size_t>(next->first)];
        const std::size_t close = text.find(marker.closer, next->second + marker.opener.size());
        if (close == npos || close + marker.closer.size() > offset) return {offset, std::string(marker.opener)};
        rest = close + marker.closer.size();
    }
}

}  // namespace vantorel::conversation
