#pragma once
// The Codex agent's JSON output lines read into events. One reader serves both record families the
// agent writes: the exec event stream ("thread.started", "item.*", "turn.failed", "error") and the
// session records ("session_meta", "event_msg", "response_item"). Also the arguments that register the
// program's own MCP server mode with a Codex turn.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/bridge_event.hpp"
#include "agent/bridge/json_text.hpp"

namespace agent {

// One output line read into its events, in order (possibly none). Keeps no state between lines.
BridgeEvents parse_codex_event(std::string_view line);

// The four arguments "-c", "mcp_servers.vantorel.command=<path as a TOML string>", "-c",
// "mcp_servers.vantorel.args=[\"--mcp-serve\"]". The path stays one TOML value whatever it holds.
std::vector<std::string> codex_mcp_overrides(std::string_view command);

// The first non-empty string found under one of `keys`, in order; none for a value that is not an object.
std::optional<std::string> first_nonempty_json_str(const Json& value,
                                                   std::initializer_list<std::string_view> keys);

}  // namespace agent
