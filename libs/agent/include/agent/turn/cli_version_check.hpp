#pragma once
// The window's check for newer releases of the installed command-line agents: the installed version
// against the newest one the npm registry publishes, asked through the user's own `npm`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/turn/cli_update.hpp"
#include "vantorel_core/cli/cli_kind.hpp"

namespace agent {

// The npm package of each agent.
inline constexpr std::string_view kClaudePackage = "@anthropic-ai/claude-code";
inline constexpr std::string_view kCodexPackage = "@openai/codex";
std::string_view cli_package_name(vantorel_core::CliKind kind);

// Where the two versions come from.
struct CliVersionProbes {
    // The installed version; none when the agent is missing or does not answer.
    std::function<std::optional<std::string>(vantorel_core::CliKind)> installed;
    // The standard output of `npm view <package> version`; none when npm cannot be started or fails.
    std::function<std::optional<std::string>(std::string_view package)> published;
};
// The agents' own "--version" and `npm_view_version` along the agents' PATH.
CliVersionProbes default_cli_version_probes();
// The standard output of `npm view <package> version`, with the npm found along `search_path` run with
// the agents' environment (the one that installs them) and a generous time limit; none when no npm is
// found there, or it fails or does not answer in time.
std::optional<std::string> npm_view_version(std::string_view package, const std::string& search_path);

// Asks both agents, Claude first; when at least one is behind, replaces the slot's list by the updates
// found. A run that finds none leaves the slot as it was. Blocking: meant for a thread of its own.
void check_cli_versions(CliUpdates& slot);
void check_cli_versions(CliUpdates& slot, const CliVersionProbes& probes);

// One step over the parts of a version text split at ".": the number of the part at `position` (which
// moves past it), or none once every part was read. A part of decimal digits, optionally after one
// "+", gives its value; any other part (empty, a lone sign, letters, too large) gives 0.
std::optional<std::uint64_t> next_version_number(std::string_view text, std::size_t& position);
// The numbers of the part before the first "-", one per "."-separated piece (1..2 gives 1, 0, 2).
std::vector<std::uint64_t> parse_version_parts(std::string_view text);
// Whether `installed` is older than `latest`, compared part by part, a missing part counting as 0.
bool version_is_behind(std::string_view installed, std::string_view latest);

}  // namespace agent
