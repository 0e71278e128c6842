#pragma once
// Both directions of the Claude agent's stream-json line protocol: its output lines read into events,
// and the input lines the program writes to it. Everything here is pure; a line that cannot be
// understood yields no events.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "agent/bridge/bridge_event.hpp"

namespace agent {

// One output line of the agent read into its events, in order (possibly none).
BridgeEvents parse_claude_event(std::string_view line);

// A user message: the text alone, or a text block followed by one base64 image block per readable image
// (an unreadable image is skipped with a warning in the log).
std::string build_claude_user_line(std::string_view text, const std::vector<std::filesystem::path>& images);
std::string build_claude_text_line(std::string_view text);

// Switches the agent's permission mode ("default", "acceptEdits", "bypassPermissions", "plan").
std::string claude_control_request(std::string_view permission_mode);
// Interrupts the running turn.
std::string claude_interrupt_request();

// The value of the agent's "--mcp-config" argument: registers the program itself, started with
// "--mcp-serve", as the MCP server "vantorel". No line feed follows.
std::string claude_mcp_config_json(std::string_view command);

// The image media type for a path, chosen by its ending alone.
std::string_view claude_image_media_type(const std::filesystem::path& path);

}  // namespace agent
