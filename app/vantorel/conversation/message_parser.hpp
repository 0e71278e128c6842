#pragma once
// The marker level of message parsing: thinking and tool-output spans cut an assistant text into pieces, and
// the block parser reads the pieces between them. A pure function of the text: equal texts give equal lists.

#include <string_view>
#include <vector>

#include "conversation/segment.hpp"

namespace vantorel::conversation {

// The segments of an assistant message's text. Never fails; an empty or blank text gives an empty list. The
// last suggestion block and everything behind it are not part of the message.
std::vector<Segment> parse_segments(std::string_view text);

}  // namespace vantorel::conversation
