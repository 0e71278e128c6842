#pragma once
// The agent a pane talks to, with the names the settings and window layouts store under `pane_mode`.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vantorel::shell {

enum class PaneAgent : std::uint8_t { Claude = 0, Codex = 1, Builtin = 2 };

// "claude", "codex", "vantorel".
std::string_view pane_agent_name(PaneAgent agent);
// Exact names; none for any other text.
std::optional<PaneAgent> pane_agent_from_name(std::string_view name);

// The models a Claude pane offers, in display order.
inline constexpr std::array<std::string_view, 6> kClaudeModelChoices = {"opus",     "sonnet",     "haiku",
                                                                         "opus[1m]", "sonnet[1m]", "default"};

}  // namespace vantorel::shell
