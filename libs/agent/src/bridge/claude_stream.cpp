/*
 * Translates between the JSON lines of the Claude command-line agent and the program's bridge
 * events. On the way in, parse_claude_event parses one line, picks a reader by its "type", and
 * that reader appends to a single event list in the order the line gives things. On the way out,
 * the builders assemble a JSON object for a user message or a control request and return it as one
 * line ready to be written to the agent. No state is kept between lines, so whatever spans several
 * of them, such as matching a tool result to its call, is left to the receiver through the ids in
 * the events.
 */
#include "agent/bridge/claude_stream.hpp"

#include <nlohmann/json.hpp>

#include <iterator>

#include "agent/bridge/cli_permission.hpp"
#include "agent/bridge/cli_text.hpp"
#include "agent/bridge/json_text.hpp"
#include "base/base64.hpp"
#include "base/result.hpp"
#include "bridge/compaction_notice.hpp"
#include "bridge/json_access.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/store/whole_file.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

using json_access::member;
using json_access::string_at_path;
using json_access::string_member;

constexpr std::string_view kLogTarget = "agent::bridge";

// The stream carries one JSON object per line, so the newline is what ends a message; a builder
// that left it out would run into the next one.
std::string input_line(const Json& object) {
    return to_compact_json(object) + "\n";
}

// A null pointer stands for an absent member and gives empty text, so callers can pass a lookup
// result straight in.
std::string preview_or_empty(const Json* value) {
    return value != nullptr ? json_value_preview(*value) : std::string();
}

// A compaction boundary yields only its notice and returns early. Every other subtype is read as a
// session description, and each part of it is optional: a line with just the model "m" gives
// Status "Claude · m" and Model "m".
void read_system_line(const Json& line, BridgeEvents& events) {
    const std::string* subtype = string_member(line, "subtype");
    if (subtype != nullptr && *subtype == "compact_boundary") {
        const std::string* trigger = string_at_path(line, {"compact_metadata", "trigger"});
        // This general key stays in use when the trigger is missing or is neither "manual" nor
        // "auto".
        std::string_view key = "cli.compacted";
        if (trigger != nullptr && *trigger == "manual")
            key = "cli.compacted.manual";
        if (trigger != nullptr && *trigger == "auto")
            key = "cli.compacted.auto";
        events.push_back(BridgeEvent::TextDelta{compaction_notice(key)});
        return;
    }
    const std::string* model = string_member(line, "model");
    events.push_back(BridgeEvent::Status{"Claude · " + (model != nullptr ? *model : std::string())});
    // Empty values are held back here and for the session id below, so these two events always
    // carry a usable string.
    if (model != nullptr && !model->empty())
        events.push_back(BridgeEvent::Model{*model});
    const std::string* session_id = string_member(line, "session_id");
    if (session_id != nullptr && !session_id->empty())
        events.push_back(BridgeEvent::SessionId{*session_id});
    if (const Json* commands = member(line, "slash_commands"); commands != nullptr && commands->is_array()) {
        std::vector<std::string> names = collect_json_strings(*commands);
        if (!names.empty())
            events.push_back(BridgeEvent::SlashCommands{std::move(names)});
    }
}

// A question that parses becomes a Question event in place of the tool card. If
// parse_ask_user_question rejects the block, control falls through and the call is reported as an
// ordinary ToolUse, so it is not lost.
void read_tool_use_block(const Json& block, BridgeEvents& events) {
    const std::string* name = string_member(block, "name");
    std::string tool = name != nullptr ? *name : "tool";
    if (tool == "AskUserQuestion") {
        if (std::optional<BridgeEvent::Question> question = parse_ask_user_question(block)) {
            events.push_back(std::move(*question));
            return;
        }
    }
    const std::string* id = string_member(block, "id");
    events.push_back(BridgeEvent::ToolUse{std::move(tool), preview_or_empty(member(block, "input")),
                                          id != nullptr ? *id : std::string()});
}

// Blocks are turned into events in their own order, so text, thinking and tool calls keep their
// sequence. When the content is missing or not an array the line gives no event at all, since the
// stop reason is looked at only afterwards.
void read_assistant_line(const Json& line, BridgeEvents& events) {
    const Json* content = json_access::at_path(line, {"message", "content"});
    if (content == nullptr || !content->is_array())
        return;
    for (const Json& block : *content) {
        const std::string* type = string_member(block, "type");
        if (type == nullptr)
            continue;
        if (*type == "text") {
            const std::string* text = string_member(block, "text");
            if (text != nullptr && !text->empty())
                events.push_back(BridgeEvent::TextDelta{*text});
        } else if (*type == "thinking") {
            if (const std::string* thinking = string_member(block, "thinking")) {
                events.push_back(BridgeEvent::ThinkingDelta{*thinking});
            }
        } else if (*type == "tool_use") {
            read_tool_use_block(block, events);
        }
    }
    // Only reasons that finish the turn count. "tool_use" is left out because the agent goes on
    // once it has the tool's result. The result line pushes a TurnEnd of its own, so a receiver
    // must cope with more than one for the same turn.
    const std::string* stop_reason = string_at_path(line, {"message", "stop_reason"});
    if (stop_reason != nullptr &&
        (*stop_reason == "end_turn" || *stop_reason == "max_tokens" || *stop_reason == "stop_sequence")) {
        events.push_back(BridgeEvent::TurnEnd{});
    }
}

// A rejected tool call comes back as a tool result holding the agent's rejection notice.
bool is_rejection_notice(std::string_view output) {
    // Either phrase is enough, and the match is exact, case included. If the agent's wording
    // changes, these strings must follow, or a rejected call is shown as an ordinary result.
    return output.find("The tool use was rejected") != std::string_view::npos ||
           output.find("doesn't want to proceed with this tool use") != std::string_view::npos;
}

// Only tool results matter in the agent's user lines; other blocks, such as text, are skipped.
// Each result carries the id of its call, which is empty when the block has none.
void read_user_line(const Json& line, BridgeEvents& events) {
    const Json* content = json_access::at_path(line, {"message", "content"});
    if (content == nullptr || !content->is_array())
        return;
    for (const Json& block : *content) {
        const std::string* type = string_member(block, "type");
        if (type == nullptr || *type != "tool_result")
            continue;
        bool is_error = json_access::bool_member(block, "is_error").value_or(false);
        const Json* result = member(block, "content");
        std::string output;
        if (result != nullptr) {
            // Plain string content is taken as it is, because a preview would treat it as a JSON
            // value; other shapes, such as a list of blocks, go through the preview.
            output = result->is_string() ? result->get<std::string>() : json_value_preview(*result);
        }
        // Tags go first, so the rejection check below looks at the same text that would be shown.
        output = strip_cli_tags(output);
        const std::string* id = string_member(block, "tool_use_id");
        BridgeEvent::ToolResult tool_result{std::move(output), is_error, id != nullptr ? *id : std::string()};
        // The call never ran: its card says it was denied, not what the agent told itself about it.
        if (is_rejection_notice(tool_result.output)) {
            tool_result.output.clear();
            tool_result.is_error = true;
            tool_result.denied = true;
        }
        events.push_back(std::move(tool_result));
    }
}

// Handles the pieces of a message that arrive while it is still being written. Delta types other
// than text and thinking give nothing; tool calls are taken from the assistant line, where their
// input is complete.
void read_stream_event_line(const Json& line, BridgeEvents& events) {
    const Json* delta = json_access::at_path(line, {"event", "delta"});
    if (delta == nullptr || !delta->is_object())
        return;
    const std::string* type = string_member(*delta, "type");
    if (type == nullptr)
        return;
    if (*type == "text_delta") {
        if (const std::string* text = string_member(*delta, "text")) {
            // A piece may consist of nothing but markers, and then no event is sent for it.
            std::string cleaned = strip_tool_call_markers(*text);
            if (!cleaned.empty())
                events.push_back(BridgeEvent::TextDelta{std::move(cleaned)});
        }
    } else if (*type == "thinking_delta") {
        if (const std::string* thinking = string_member(*delta, "thinking")) {
            events.push_back(BridgeEvent::ThinkingDelta{*thinking});
        }
    }
}

// Every path pushes exactly one TurnEnd, and it carries an error text only when the turn really
// failed.
void read_result_line(const Json& line, BridgeEvents& events) {
    // A missing flag is an empty optional, which is not equal to true, so the line counts as
    // success.
    if (json_access::bool_member(line, "is_error") != true) {
        events.push_back(BridgeEvent::TurnEnd{});
        return;
    }
    std::optional<std::string> error;
    if (const Json* errors = member(line, "errors"))
        error = json_value_preview(*errors);
    // The preview of "errors", if there is one, is passed on together with the line; the general
    // tool error text is used only when that yields nothing.
    std::string text = or_json_subtype(std::move(error), line).value_or(composed_cli_text("tool.error"));
    // Diagnostics the agent reports as an error result do not mean the turn failed.
    if (text.find("ede_diagnostic") != std::string::npos || text.find("_diagnostic") != std::string::npos) {
        events.push_back(BridgeEvent::TurnEnd{});
        return;
    }
    events.push_back(BridgeEvent::TurnEnd{std::move(text)});
}

// Only "can_use_tool" becomes a request to the user; control requests of another subtype are
// dropped without an event. The request id has to survive, as the allow or deny answer is
// addressed with it.
void read_control_request_line(const Json& line, BridgeEvents& events) {
    const std::string* subtype = string_at_path(line, {"request", "subtype"});
    if (subtype == nullptr || *subtype != "can_use_tool")
        return;
    BridgeEvent::PermissionRequest request;
    if (const std::string* id = string_member(line, "request_id"))
        request.request_id = *id;
    const std::string* tool = string_at_path(line, {"request", "tool_name"});
    request.tool_name = tool != nullptr ? *tool : "tool";
    // The input is kept twice: a preview for reading, and the full JSON that claude_allow_response
    // later parses and sends back to the agent.
    if (const Json* input = json_access::at_path(line, {"request", "input"})) {
        request.input = json_value_preview(*input);
        request.input_json = to_compact_json(*input);
    }
    events.push_back(std::move(request));
}

// Only the text is folded, so the suffix must be given in lower case: "A.JPG" matches ".jpg", but
// nothing would match ".JPG".
bool ends_with_ascii_folded(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size())
        return false;
    std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        if (vantorel_core::ascii_lower(tail[i]) != suffix[i])
            return false;
    }
    return true;
}

}  // namespace

// Does not report bad input as an error: text that is not a JSON object, an object without a
// string "type" and a type not listed here all give an empty list. This includes control_response
// lines, so the agent's replies to our own control requests produce no event.
BridgeEvents parse_claude_event(std::string_view text) {
    BridgeEvents events;
    std::optional<Json> line = parse_json_line(text);
    if (!line || !line->is_object())
        return events;
    const std::string* type = string_member(*line, "type");
    if (type == nullptr)
        return events;
    if (*type == "system") {
        read_system_line(*line, events);
    } else if (*type == "assistant") {
        read_assistant_line(*line, events);
    } else if (*type == "user") {
        read_user_line(*line, events);
    } else if (*type == "stream_event") {
        read_stream_event_line(*line, events);
    } else if (*type == "result") {
        read_result_line(*line, events);
    } else if (*type == "control_request") {
        read_control_request_line(*line, events);
    }
    return events;
}

// The content is a bare string here, not a list of blocks; build_claude_user_line uses this form
// whenever it has no block to send.
std::string build_claude_text_line(std::string_view text) {
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = std::string(text);
    Json line = Json::object();
    line["type"] = "user";
    line["message"] = std::move(message);
    return input_line(line);
}

// Judges by the ending alone and never opens the file, so "photo.JPEG" gives image/jpeg, while an
// unknown or missing ending is declared as PNG.
std::string_view claude_image_media_type(const std::filesystem::path& path) {
    const std::string& name = path.native();
    if (ends_with_ascii_folded(name, ".jpg") || ends_with_ascii_folded(name, ".jpeg"))
        return "image/jpeg";
    if (ends_with_ascii_folded(name, ".gif"))
        return "image/gif";
    if (ends_with_ascii_folded(name, ".webp"))
        return "image/webp";
    return "image/png";
}

// Puts the text first and then the images in the order given. An image that cannot be read is
// logged and left out, so one bad file does not hold back the message.
std::string build_claude_user_line(std::string_view text, const std::vector<std::filesystem::path>& images) {
    if (images.empty())
        return build_claude_text_line(text);
    Json blocks = Json::array();
    // Empty text gets no block, so a message of images alone contains only image blocks.
    if (!text.empty()) {
        Json block = Json::object();
        block["type"] = "text";
        block["text"] = std::string(text);
        blocks.push_back(std::move(block));
    }
    for (const std::filesystem::path& path : images) {
        vantorel_core::WholeFile bytes = vantorel_core::read_file_bytes(path);
        if (!bytes.ok()) {
            vantorel_core::log::warn(kLogTarget, "[Claude] 이미지 읽기 실패 {}: {}", path.string(),
                                     bytes.error->message());
            continue;
        }
        Json source = Json::object();
        source["type"] = "base64";
        source["media_type"] = std::string(claude_image_media_type(path));
        // The whole file travels inside this one line and grows by a third: 3 MB of image become
        // about 4 MB of text.
        source["data"] = vantorel_core::encode_base64(bytes.contents);
        Json block = Json::object();
        block["type"] = "image";
        block["source"] = std::move(source);
        blocks.push_back(std::move(block));
    }
    // Reached when the text is empty and no image could be read. Falling back to the text form
    // keeps an empty block list from being sent.
    if (blocks.empty())
        return build_claude_text_line(text);
    Json message = Json::object();
    message["role"] = "user";
    message["content"] = std::move(blocks);
    Json line = Json::object();
    line["type"] = "user";
    line["message"] = std::move(message);
    return input_line(line);
}

// The id is built from the mode, so "plan" gives "set-perm-plan" and asking for the same mode
// twice repeats the id.
std::string claude_control_request(std::string_view permission_mode) {
    Json request = Json::object();
    request["subtype"] = "set_permission_mode";
    request["mode"] = std::string(permission_mode);
    Json line = Json::object();
    line["type"] = "control_request";
    line["request_id"] = "set-perm-" + std::string(permission_mode);
    line["request"] = std::move(request);
    return input_line(line);
}

// The id is fixed, so several interrupts cannot be told apart by it.
std::string claude_interrupt_request() {
    Json request = Json::object();
    request["subtype"] = "interrupt";
    Json line = Json::object();
    line["type"] = "control_request";
    line["request_id"] = "interrupt";
    line["request"] = std::move(request);
    return input_line(line);
}

// Describes a single stdio server. The command must be the program alone, since its argument has
// its own list. Unlike the builders above, this returns a configuration document and adds no
// newline.
std::string claude_mcp_config_json(std::string_view command) {
    Json server = Json::object();
    server["type"] = "stdio";
    server["command"] = std::string(command);
    server["args"] = Json::array({"--mcp-serve"});
    Json servers = Json::object();
    servers["vantorel"] = std::move(server);
    Json config = Json::object();
    config["mcpServers"] = std::move(servers);
    return to_compact_json(config);
}

}  // namespace agent
