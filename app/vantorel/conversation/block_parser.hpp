#pragma once
// The block level of message parsing: fences, pipe tables, quotes, lists, tool-call, tool-output and alert
// lines, and paragraphs, read line by line with a fixed order of tests.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversation/segment.hpp"

namespace vantorel::conversation {

// Appends the block segments of one piece of message text (the text between two marker spans) to `out`.
// Nothing continues from one call into the next. Never fails.
void parse_blocks(std::string_view piece, std::vector<Segment>& out);

// Working lists of one call, kept by a caller that parses many pieces so their storage is reused.
struct BlockScratch {
    std::vector<std::string_view> lines;
    std::vector<std::string_view> paragraph;
    std::vector<std::string_view> code;
};
void parse_blocks(std::string_view piece, std::vector<Segment>& out, BlockScratch& scratch);

// Where a shown tail of a piece starts and what goes in front of it so that every line from there on is
// read as the whole piece reads it: the opening line of a fence still open there (its language with it), or
// a table's header and separator lines when the start falls among its rows. A start on the closing line of
// an open fence moves past that line, so the tail does not open a fence the piece closes.
struct TailStart {
    std::size_t at = 0;
    std::string reopen;  // whole lines, each ending in a line feed; empty when nothing is open
};
// `offset` is a line start of `piece` (or its end).
TailStart block_tail_start(std::string_view piece, std::size_t offset);

// Appends at most one `Text` made of the pending paragraph lines, then empties them.
void flush_paragraph(std::vector<std::string_view>& paragraph, std::vector<Segment>& out);

// The list item of one raw line, or none.
std::optional<ListItem> parse_list_item(std::string_view line);

// The trimmed cells of one table line; never empty.
std::vector<std::string> split_table_row(std::string_view line);

// The lines of a text: split at line feeds, a carriage return before a line feed removed with it, no empty
// last line after a final line feed.
std::vector<std::string_view> split_message_lines(std::string_view text);
void split_message_lines(std::string_view text, std::vector<std::string_view>& lines);

}  // namespace vantorel::conversation
