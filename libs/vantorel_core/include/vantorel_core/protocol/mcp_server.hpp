#pragma once
// The request handler of the MCP server mode: one parsed JSON-RPC 2.0 message in, an optional reply out.
// It knows nothing of the workspace; it reaches the tools through a tool source.

#include <optional>
#include <string>
#include <string_view>

#include "vantorel_core/protocol/tool_source.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel_core {

// Messages nested deeper than this are not read as JSON.
inline constexpr std::size_t mcp_max_nesting = json_max_nesting;

// Parses one line of the wire format: exactly one JSON value, a repeated key allowed, at most 127 levels.
std::optional<Json> parse_mcp_line(std::string_view line);

// nullopt for a message that gets no reply (not an object, a batch among them, no string "method", or no
// "id"). A request whose id is no string, number or null is answered with the invalid-request error
// (-32600, id null): it names no request a client could match the reply to, and nothing of it is done.
std::optional<Json> mcp_handle_request(const Json& message, ToolSource& tools, std::string_view server_name,
                                       std::string_view server_version);

// The reply as one line of the wire format (compact JSON, no line feed). A numeric id comes back as the
// request line wrote it, byte for byte: a number no double holds exactly (12345678901234567890123) would
// otherwise be sent back rounded, and the client could match the reply to no request.
std::string mcp_reply_text(const Json& reply, std::string_view request_line);

// JSON-RPC error codes the server answers with besides its methods' own (the parse error for a line
// longer than the server reads).
inline constexpr int jsonrpc_parse_error = -32700;
inline constexpr int jsonrpc_invalid_request = -32600;
// The reply {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}.
Json mcp_error_reply(const Json& id, int code, std::string message);

// True for a "tools/call" message.
bool is_tool_call(const Json& message);
// True for "tools/call" of a tool whose name ends in "_add", "_move" or "_remove".
bool is_writing_call(const Json& message);

}  // namespace vantorel_core
