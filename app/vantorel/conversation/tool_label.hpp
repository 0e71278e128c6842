#pragma once
// The label a tool card shows for the names on its "🔧 " line.

#include <string>
#include <string_view>

namespace vantorel::conversation {

// A name with "·" stays as it is. Otherwise the comma-separated names are trimmed, empty ones dropped, and
// repeats counted in order of first appearance: "read_file, read_file, bash, read_file" gives
// "read_file ×3, bash".
std::string tool_card_label(std::string_view name);

}  // namespace vantorel::conversation
