#pragma once
// Strict reading of a tool call's arguments: a value of another JSON type counts as absent, nothing is
// converted. Arguments that are not an object have no members at all.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/store/json_file.hpp"

namespace agent {

using Json = vantorel_core::Json;

// The member when it holds a JSON string.
const std::string* text_argument(const Json& arguments, std::string_view key);
// The member when it holds a non-negative whole number (no fraction, no exponent) that fits 64 bits.
std::optional<std::uint64_t> integer_argument(const Json& arguments, std::string_view key);
// True only for the JSON value true.
bool bool_argument(const Json& arguments, std::string_view key);

}  // namespace agent
