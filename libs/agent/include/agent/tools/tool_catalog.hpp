#pragma once
// The 13 built-in tools offered to the model on every gateway call, in their fixed order. Key order
// inside every schema is part of the catalog: it is the order the request serialises.

#include <string>
#include <vector>

#include "agent/tools/tools.hpp"

namespace agent {

inline constexpr std::size_t kBuiltinToolCount = 13;

// A new list on every call; the caller owns it.
std::vector<ToolSpec> builtin_tool_specs();

// The schema of one string parameter: "type" then "description".
Json string_param(const std::string& description);

// True for exactly the 13 catalog names (byte for byte).
bool is_builtin_tool_name(std::string_view name);

}  // namespace agent
