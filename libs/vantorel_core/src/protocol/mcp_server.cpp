/*
 * Answers MCP requests that arrive as lines of JSON. A parsed line goes to mcp_handle_request,
 * which describes the server, lists or runs tools through a ToolSource, or gives no value when
 * there is nothing to send back. mcp_reply_text then serialises the reply and also needs the
 * request line, because it copies a numeric id from there as the client wrote it. Two predicates
 * recognise tool calls, and tool calls that write, from the message alone. No state is kept here
 * between calls.
 */
#include "vantorel_core/protocol/mcp_server.hpp"

#include <fmt/format.h>

namespace vantorel_core {

namespace {

Json envelope(const Json& id) {
    Json out = Json::object();
    out["jsonrpc"] = "2.0";
    out["id"] = id;
    return out;
}

Json result_reply(const Json& id, Json result) {
    Json out = envelope(id);
    out["result"] = std::move(result);
    return out;
}

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

Json error_reply(const Json& id, int code, std::string message) { return mcp_error_reply(id, code, std::move(message)); }

// JSON-RPC allows only these as a request's id; any other value could not be echoed to a client that
// matches replies by id.
bool is_request_id(const Json& id) { return id.is_string() || id.is_number() || id.is_null(); }

// Where the JSON text at `at` that begins a string ends (one past its closing quote), or npos.
std::size_t string_end(std::string_view text, std::size_t at) {
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        // An escaped character is skipped together with its backslash, so the quote in \" does not
        // end the string.
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return i + 1;
    }
    return std::string_view::npos;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text of the top-level member "id" of the object on the line when it is a number (the last one, as
// the parse keeps the last of repeated keys), as written.
std::optional<std::string_view> written_number_id(std::string_view line) {
    std::optional<std::string_view> found;
    int depth = 0;
    bool expect_key = false;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == '"') {
            const std::size_t end = string_end(line, i);
            if (end == std::string_view::npos) return std::nullopt;
            const std::string_view token = line.substr(i, end - i);
            i = end;
            // Strings that are values or lie deeper are stepped over whole, so braces and commas
            // inside them do not disturb the depth count.
            if (depth != 1 || !expect_key) continue;
            expect_key = false;
            std::optional<Json> key = parse_outside_json(token);
            while (i < line.size() && is_space(line[i])) ++i;
            if (i >= line.size() || line[i] != ':') return std::nullopt;
            ++i;
            while (i < line.size() && is_space(line[i])) ++i;
            if (!key || !key->is_string() || key->get_ref<const std::string&>() != "id") continue;
            std::size_t number_end = i;
            while (number_end < line.size() && std::string_view("+-0123456789.eE").find(line[number_end]) != std::string_view::npos)
                ++number_end;
            // A later "id" that is no number clears an earlier find: {"id":1,"id":"a"} ends with
            // none, in step with the parse.
            found = number_end > i ? std::optional(line.substr(i, number_end - i)) : std::nullopt;
            continue;
        }
        if (c == '{' || c == '[') {
            ++depth;
            // Keys are expected in an outermost object, not in an outermost array, whose strings
            // are values.
            expect_key = c == '{' && depth == 1;
        } else if (c == '}' || c == ']') {
            --depth;
        } else if (c == ',' && depth == 1) {
            expect_key = true;
        }
        ++i;
    }
    return found;
}

}  // namespace

// Serialises the reply with a numeric id spelled as in the request: an id sent as 1e2 goes back as
// 1e2, where a parsed and reprinted number would read 100.0. The request line must be the one the
// reply answers, since its id replaces the reply's own without a comparison. Replies whose id is a
// string, null or absent are serialised as they are.
std::string mcp_reply_text(const Json& reply, std::string_view request_line) {
    auto id = reply.is_object() ? reply.find("id") : reply.end();
    const std::optional<std::string_view> written =
        id != reply.end() && id->is_number() ? written_number_id(request_line) : std::nullopt;
    if (!written) return to_compact_json(reply);
    // A stand-in no reply holds elsewhere: control characters are escaped wherever else they appear, and
    // the id comes first after "jsonrpc", so the stand-in is the first text of its kind.
    constexpr std::string_view stand_in = "\x01request-id\x01";
    Json marked = reply;
    marked["id"] = std::string(stand_in);
    std::string text = to_compact_json(marked);
    const std::string quoted = to_compact_json(Json(std::string(stand_in)));
    const std::size_t at = text.find(quoted);
    if (at == std::string::npos) return to_compact_json(reply);
    text.replace(at, quoted.size(), written->data(), written->size());
    return text;
}

Json mcp_error_reply(const Json& id, int code, std::string message) {
    Json out = envelope(id);
    Json error = Json::object();
    error["code"] = code;
    error["message"] = std::move(message);
    out["error"] = error;
    return out;
}

std::optional<Json> parse_mcp_line(std::string_view line) {
    return parse_outside_json(line);
}

// Gives no value when no reply is due: the message is no object, has no string method, or has no
// id and so is a notification. That test comes before the dispatch, so a "tools/call" without an
// id does not run the tool. With a usable id, each path ends in a result or an error carrying that
// id.
std::optional<Json> mcp_handle_request(const Json& message, ToolSource& tools, std::string_view server_name,
                                       std::string_view server_version) {
    if (!message.is_object()) return std::nullopt;
    auto method_it = message.find("method");
    if (method_it == message.end() || !method_it->is_string()) return std::nullopt;
    auto id_it = message.find("id");
    if (id_it == message.end()) return std::nullopt;
    // The unusable id is not echoed; the error goes out with a null id instead.
    if (!is_request_id(*id_it))
        return error_reply(nullptr, jsonrpc_invalid_request, "invalid request: the id must be a string, a number or null");
    const Json id = *id_it;
    const std::string& method = method_it->get_ref<const std::string&>();

    if (method == "initialize") {
        Json result = Json::object();
        result["protocolVersion"] = "2024-11-05";
        result["capabilities"] = Json::object({{"tools", Json::object()}});
        Json info = Json::object();
        info["name"] = server_name;
        info["version"] = server_version;
        result["serverInfo"] = info;
        return result_reply(id, std::move(result));
    }
    if (method == "tools/list") {
        Json list = Json::array();
        for (const ToolSpec& tool_spec : tools.list_tools()) {
            Json tool = Json::object();
            tool["name"] = tool_spec.name;
            tool["description"] = tool_spec.description;
            tool["inputSchema"] = tool_spec.parameters;
            list.push_back(tool);
        }
        return result_reply(id, Json::object({{"tools", list}}));
    }
    if (method == "tools/call") {
        auto params = message.find("params");
        if (params == message.end() || !params->is_object()) return error_reply(id, -32602, "tools/call: missing 'name'");
        auto name = params->find("name");
        if (name == params->end() || !name->is_string()) return error_reply(id, -32602, "tools/call: missing 'name'");
        auto arguments = params->find("arguments");
        // Absent arguments become an empty object; present ones reach the tool as sent, whatever
        // their JSON type.
        const Json args = arguments == params->end() ? Json::object() : *arguments;
        ToolOutput output = tools.call_tool(name->get_ref<const std::string&>(), args);
        Json content = Json::object();
        content["type"] = "text";
        content["text"] = output.text;
        Json result = Json::object();
        result["content"] = Json::array({content});
        // A tool that fails still yields a JSON-RPC result, with the failure flagged here and its
        // text in the content. Error replies are kept for malformed calls and unknown methods.
        result["isError"] = output.is_error;
        return result_reply(id, std::move(result));
    }
    return error_reply(id, -32601, fmt::format("method not found: {}", method));
}

bool is_tool_call(const Json& message) {
    if (!message.is_object()) return false;
    auto method = message.find("method");
    return method != message.end() && method->is_string() && method->get_ref<const std::string&>() == "tools/call";
}

// Judges by the tool name's ending alone, without asking a ToolSource: "task_add" counts as
// writing, "task_add_all" does not. A new writing tool has to end in one of these suffixes to be
// recognised. A call without a string name gives false.
bool is_writing_call(const Json& message) {
    if (!is_tool_call(message)) return false;
    auto params = message.find("params");
    if (params == message.end() || !params->is_object()) return false;
    auto name = params->find("name");
    if (name == params->end() || !name->is_string()) return false;
    const std::string& text = name->get_ref<const std::string&>();
    return ends_with(text, "_add") || ends_with(text, "_move") || ends_with(text, "_remove");
}

}  // namespace vantorel_core
