#pragma once
// Typed member lookups for the agents' JSON lines: a missing member and a member of the wrong type
// both give nothing, so the readers can apply their defaults in one place.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "agent/bridge/json_text.hpp"

namespace agent::json_access {

// The member `key` of an object; nullptr when the value is not an object or has no such member.
const Json* member(const Json& value, std::string_view key);
// The value reached by following object members along `path` (a JSON pointer spelt as its parts).
const Json* at_path(const Json& value, std::initializer_list<std::string_view> path);

const std::string* string_member(const Json& value, std::string_view key);
const std::string* string_at_path(const Json& value, std::initializer_list<std::string_view> path);
std::optional<bool> bool_member(const Json& value, std::string_view key);
// A whole number that fits a signed 64-bit integer; none for fractions, larger numbers and other types.
std::optional<std::int64_t> i64_of(const Json& value);

}  // namespace agent::json_access
