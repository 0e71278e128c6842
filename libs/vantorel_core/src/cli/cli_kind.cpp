/*
 * Maps a CLI kind to its display label and its lower-case executable name, and reads that
 * executable name back, compared exactly, without a fallback.
 */
#include "vantorel_core/cli/cli_kind.hpp"

namespace vantorel_core {

std::string_view cli_display_name(CliKind kind) { return kind == CliKind::Claude ? "Claude" : "Codex"; }

std::string_view cli_executable_name(CliKind kind) { return kind == CliKind::Claude ? "claude" : "codex"; }

std::optional<CliKind> cli_kind_from_name(std::string_view name) {
    if (name == "claude") return CliKind::Claude;
    if (name == "codex") return CliKind::Codex;
    return std::nullopt;
}

}  // namespace vantorel_core
