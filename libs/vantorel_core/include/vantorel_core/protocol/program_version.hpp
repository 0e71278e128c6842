#pragma once
// The program's version as it names itself to every peer: MCP clients, the account service, the update check.

#include <string_view>

namespace vantorel_core {

inline constexpr std::string_view program_version = "0.2.85";

}  // namespace vantorel_core
