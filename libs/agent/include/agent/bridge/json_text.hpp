#pragma once
// Reading the command-line agents' JSON lines and pulling display texts out of their values.
// Every helper is a pure function over a parsed value and never fails: a member of the wrong type
// counts as missing.

#include "vantorel_core/store/json_value.hpp"

#include "vantorel_core/store/json_file.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace agent {

using Json = vantorel_core::Json;

// Trims Unicode white space from both ends and parses the rest with the core library's reader of outside
// JSON: exactly one value, none when it is not one (or nests deeper than vantorel_core::json_max_nesting).
// A key repeated within an object keeps its first place and its last value.
std::optional<Json> parse_json_line(std::string_view line);

// The compact JSON text of a value (the core library's one serialiser).
using vantorel_core::to_compact_json;

// The display text of a value: a string as it is, any other value as its compact JSON text; a result
// over 2000 bytes is cut back to a character boundary and "…" is appended.
std::string json_value_preview(const Json& value);
inline constexpr std::size_t kJsonPreviewMaxBytes = 2000;

// The string elements of an array in order, each without its leading '/' characters; other elements
// (and a value that is not an array) give nothing.
std::vector<std::string> collect_json_strings(const Json& array);

// Walks the text blocks of a content array: from `position` on, finds the next object whose "type" is
// "text", "output_text" or "input_text" and whose "text" is a string, moves `position` past it and gives
// its text. None once the array is exhausted (or when `blocks` is not an array).
std::optional<std::string> next_text_block(const Json& blocks, std::size_t& position);

// Fallback chain for a message text: each gives `earlier` when it is present, else its own member.
// "message" when it is a string.
std::optional<std::string> or_json_message(std::optional<std::string> earlier, const Json& value);
// The preview of "error", whatever its type.
std::optional<std::string> or_json_error(std::optional<std::string> earlier, const Json& value);
// "subtype" when it is a string.
std::optional<std::string> or_json_subtype(std::optional<std::string> earlier, const Json& value);

}  // namespace agent
