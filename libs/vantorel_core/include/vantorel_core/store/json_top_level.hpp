#pragma once
// What an outside message too deeply nested to read says at its top level (json_file.hpp has the reader).

#include <optional>
#include <string_view>

#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// The top level of an outside message that parse_outside_json refuses only for nesting too deeply: its
// object with the scalar members as they are and every array or object member replaced by `stand_in`.
// Nothing below the top level is built, however deep the text nests. Nullopt when the text is not valid
// JSON in valid UTF-8, or not an object.
std::optional<Json> outside_json_top_level(std::string_view text, const Json& stand_in);

}  // namespace vantorel_core
