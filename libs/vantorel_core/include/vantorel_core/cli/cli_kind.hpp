#pragma once
// Which command-line agent a session belongs to.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel_core {

enum class CliKind : std::uint8_t { Claude = 0, Codex = 1 };

// "Claude" / "Codex".
std::string_view cli_display_name(CliKind kind);
// "claude" / "codex": the executable and the prefix of stored session references.
std::string_view cli_executable_name(CliKind kind);
// The kind of a stored agent name ("claude", "codex"); nullopt for any other name.
std::optional<CliKind> cli_kind_from_name(std::string_view name);

}  // namespace vantorel_core
