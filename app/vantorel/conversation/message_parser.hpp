#pragma once
// The marker level of message parsing: thinking and tool-output spans cut an assistant text into pieces, and
// the block parser reads the pieces between them. A pure function of the text: equal texts give equal lists.

#include <string_view>
#include <vector>

#include "conversation/block_parser.hpp"
#include "conversation/segment.hpp"

namespace vantorel::conversation {

// The segments of an assistant message's text. Never fails; an empty or blank text gives an empty list. The
// last suggestion block and everything behind it are not part of the message.
std::vector<Segment> parse_segments(std::string_view text);

// Where a shown tail of an assistant text that begins at line start `offset` starts, and what it needs in
// front to read as the whole text reads from there: the opener of a thinking or tool-output span still open
// at that point, else what the block level keeps open (block_tail_start).
TailStart message_tail_start(std::string_view text, std::size_t offset);

}  // namespace vantorel::conversation
