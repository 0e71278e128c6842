#pragma once
// Shaping of tool results and labels for the timeline.

#include <string>
#include <string_view>

namespace agent {

// A text of at most 30000 bytes unchanged; a longer one becomes its first 20000 and last 8000 bytes (on
// character boundaries) around a marker that names the number of bytes left out.
std::string cut_head_tail(std::string_view text);

}  // namespace agent
