#pragma once
// JSON-RPC 2.0 helpers shared by the program's protocol clients (MCP servers, language servers).

#include <cstdint>

#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// True for an object whose "id" is a non-negative integer equal to `id`; a text or fractional id never is.
bool is_response_to(const Json& message, std::uint64_t id);

}  // namespace vantorel_core
