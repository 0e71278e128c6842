/*
 * Turns one line of Codex's JSON output into the BridgeEvents it stands for, and builds the
 * command-line overrides that register an MCP server. parse_codex_event parses the line, picks a
 * reader by the line's type and hands it the event list, to which the readers append in the order
 * the events are to be seen. Two families of lines are understood: thread and item lines, and
 * session_meta, event_msg and response_item lines, whose data sits under payload. No state is kept
 * between calls, so a call and a result on different lines are tied only by the id both carry.
 */
#include "agent/bridge/codex_stream.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>

#include "agent/bridge/cli_text.hpp"
#include "bridge/compaction_notice.hpp"
#include "bridge/json_access.hpp"
#include "vantorel_core/log/log.hpp"

namespace agent {

namespace {

using json_access::member;
using json_access::string_at_path;
using json_access::string_member;

constexpr std::string_view kLogTarget = "agent::bridge";

std::string preview_or_empty(const Json* value) {
    return value != nullptr ? json_value_preview(*value) : std::string();
}

std::string string_or_empty(const std::string* text) {
    return text != nullptr ? *text : std::string();
}

// The first of `keys` whose value is a string (possibly empty).
const std::string* first_string_member(const Json& value, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (const std::string* text = string_member(value, key))
            return text;
    }
    return nullptr;
}

// The first of `keys` that is present, whatever its value.
const Json* first_present_member(const Json& value, std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) {
        if (const Json* found = member(value, key))
            return found;
    }
    return nullptr;
}

// A string itself; the concatenated texts of the text blocks of an array; nothing for other values.
std::string json_content_text(const Json& content) {
    if (content.is_string())
        return content.get<std::string>();
    std::string out;
    std::size_t position = 0;
    // next_text_block moves position past the blocks it looks at and gives nothing for a value
    // that is no array, so a number or an object ends the loop at once with an empty text.
    while (std::optional<std::string> text = next_text_block(content, position))
        out += *text;
    return out;
}

std::string exit_code_text(std::int64_t code) {
    return fmt::format("exit code {}", code);
}

// Ends the turn with the most exact message there is: error.message, then a preview of error, then
// the line's own message, then a preview of the whole line. {"type":"error","message":"x"} has no
// error member and so gives x.
void read_failure_line(const Json& line, BridgeEvents& events) {
    std::optional<std::string> error;
    if (const std::string* message = string_at_path(line, {"error", "message"}))
        error = *message;
    // The inner call runs first, so error is tried before message; both helpers hand an earlier
    // find back untouched.
    error = or_json_message(or_json_error(std::move(error), line), line);
    events.push_back(BridgeEvent::TurnEnd{error ? std::move(error) : json_value_preview(line)});
}

// The id an item or a call record names its tool call by; empty when it has none.
std::string call_id(const Json& value, std::string_view key) {
    return string_or_empty(string_member(value, key));
}

// The item says it did not succeed: its status, or (a tool call) an error it carries.
bool item_reports_failure(const Json& item) {
    const std::string* status = string_member(item, "status");
    if (status != nullptr && (*status == "failed" || *status == "declined"))
        return true;
    // A null error counts as none; another value, even an empty object, marks the item as failed.
    const Json* error = member(item, "error");
    return error != nullptr && !error->is_null();
}

// Every finished call gets its result, also an empty one: each card then carries its own.
void read_command_result(const Json& item, BridgeEvents& events) {
    const Json* exit_member = member(item, "exit_code");
    // A missing exit code, or one that is no whole number, counts as 0 and leaves the item's
    // status and error to decide.
    std::int64_t exit_code = exit_member != nullptr ? json_access::i64_of(*exit_member).value_or(0) : 0;
    std::string output = string_or_empty(string_member(item, "aggregated_output"));
    // A silent failure still gets a text to show: exit code 2 without output becomes "exit code
    // 2". With code 0 the output stays empty.
    if (output.empty() && exit_code != 0)
        output = exit_code_text(exit_code);
    events.push_back(
        BridgeEvent::ToolResult{std::move(output), exit_code != 0 || item_reports_failure(item), call_id(item, "id")});
}

// A call the item both announces and finishes: its card and its (empty) result.
void push_finished_call(const Json& item, std::string name, std::string input, BridgeEvents& events) {
    std::string id = call_id(item, "id");
    // The id is copied here and moved only into the next event, since the call and its result must
    // carry the same one.
    events.push_back(BridgeEvent::ToolUse{std::move(name), std::move(input), id});
    events.push_back(BridgeEvent::ToolResult{std::string(), item_reports_failure(item), std::move(id)});
}

// Joins the paths of the changed files for the card, so changes to a.cpp and b.cpp read "a.cpp,
// b.cpp". Entries that are no object or hold no string path are skipped; when none is left, the
// item's own path is used, or an empty text.
std::string changed_paths(const Json& item) {
    std::vector<std::string> paths;
    if (const Json* changes = member(item, "changes"); changes != nullptr && changes->is_array()) {
        for (const Json& change : *changes) {
            if (!change.is_object())
                continue;
            // "path" decides when present, even when it is not a string.
            const Json* path = first_present_member(change, {"path", "file"});
            if (path != nullptr && path->is_string())
                paths.push_back(path->get<std::string>());
        }
    }
    if (paths.empty())
        return string_or_empty(string_member(item, "path"));
    std::string joined;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i > 0)
            joined += ", ";
        joined += paths[i];
    }
    return joined;
}

// Messages and reasoning arrive whole and become a single delta, with empty text dropped. A
// command was already announced by its item.started line, so it gets just its result here; the
// other kinds get card and result together.
void read_completed_item(const Json& item, const std::string& type, BridgeEvents& events) {
    if (type == "agent_message") {
        const std::string* text = string_member(item, "text");
        if (text != nullptr && !text->empty())
            events.push_back(BridgeEvent::TextDelta{*text});
    } else if (type == "reasoning") {
        const std::string* text = string_member(item, "text");
        if (text != nullptr && !text->empty())
            events.push_back(BridgeEvent::ThinkingDelta{*text});
    } else if (type == "command_execution") {
        read_command_result(item, events);
    } else if (type == "file_change") {
        push_finished_call(item, "Edit", changed_paths(item), events);
    } else if (type == "mcp_tool_call") {
        // Server "docs" and tool "search" give "docs/search"; a missing part leaves its side of
        // the slash empty.
        std::string name = string_or_empty(string_member(item, "server")) + "/" +
                           string_or_empty(string_member(item, "tool"));
        push_finished_call(item, std::move(name), preview_or_empty(member(item, "arguments")), events);
    } else if (type == "web_search") {
        push_finished_call(item, "WebSearch", string_or_empty(string_member(item, "query")), events);
    } else {
        // An item type without a branch of its own still gets a card, titled with the type and
        // showing the first non-empty string among these members.
        std::optional<std::string> input =
            first_nonempty_json_str(item, {"command", "query", "text", "path", "name", "url"});
        push_finished_call(item, type, input.value_or(std::string()), events);
    }
}

void read_item_line(const Json& line, const std::string& line_type, BridgeEvents& events) {
    const Json* item = member(line, "item");
    if (item == nullptr)
        return;
    const std::string* type = string_member(*item, "type");
    if (type == nullptr || line_type == "item.updated")
        return;
    // Only a command opens its card at the start. The other kinds push theirs on completion, so
    // announcing them here as well would show the card twice.
    if (line_type == "item.started") {
        if (*type == "command_execution") {
            events.push_back(BridgeEvent::ToolUse{"Bash", string_or_empty(string_member(*item, "command")),
                                                  call_id(*item, "id")});
        }
        return;
    }
    read_completed_item(*item, *type, events);
}

// The event_msg counterpart of read_command_result: here the exit code alone decides failure, and
// the call is named by call_id, the same member exec_command_begin uses.
void read_command_end(const Json& payload, BridgeEvents& events) {
    // "exit_code" decides when present, even when it is not a whole number.
    const Json* exit_member = first_present_member(payload, {"exit_code", "exitCode"});
    std::int64_t exit_code = 0;  // counts only when read
    if (exit_member != nullptr) {
        if (const std::optional<std::int64_t> read = json_access::i64_of(*exit_member))
            exit_code = *read;
    }
    const bool failed = exit_code != 0;
    std::string output =
        string_or_empty(first_string_member(payload, {"output", "aggregated_output", "message"}));
    if (output.empty() && failed)
        output = exit_code_text(exit_code);
    events.push_back(BridgeEvent::ToolResult{std::move(output), failed, call_id(payload, "call_id")});
}

// A payload without a string type is dropped, and a type without a branch is only logged, so new
// kinds of messages do not disturb the stream.
void read_event_msg_line(const Json& line, BridgeEvents& events) {
    const Json* payload = member(line, "payload");
    if (payload == nullptr)
        return;
    const std::string* type = string_member(*payload, "type");
    if (type == nullptr)
        return;
    if (*type == "task_complete") {
        events.push_back(BridgeEvent::TurnEnd{});
    } else if (*type == "error" || *type == "task_failed") {
        // error.message is preferred, then message; the preview of the payload is the last resort,
        // so that a failed turn has a text to show.
        const std::string* message = string_at_path(*payload, {"error", "message"});
        if (message == nullptr)
            message = string_member(*payload, "message");
        events.push_back(BridgeEvent::TurnEnd{message != nullptr ? *message : json_value_preview(*payload)});
    } else if (*type == "exec_command_begin") {
        events.push_back(BridgeEvent::ToolUse{"Bash", string_or_empty(first_string_member(*payload, {"command", "cmd"})),
                                              call_id(*payload, "call_id")});
    } else if (*type == "exec_command_end") {
        read_command_end(*payload, events);
    } else {
        vantorel_core::log::info(kLogTarget, "[Codex] 미처리 event_msg type={}", *type);
    }
}

void read_response_item_line(const Json& line, BridgeEvents& events) {
    const Json* payload = member(line, "payload");
    if (payload == nullptr)
        return;
    const std::string* type = string_member(*payload, "type");
    if (type == nullptr)
        return;
    if (*type == "message") {
        const std::string* role = string_member(*payload, "role");
        const Json* content = member(*payload, "content");
        // Only the assistant's own messages become text; those of other roles, such as the user's
        // prompt, are left out.
        if (role == nullptr || *role != "assistant" || content == nullptr)
            return;
        std::string text = json_content_text(*content);
        if (!text.empty())
            events.push_back(BridgeEvent::TextDelta{std::move(text)});
    } else if (*type == "reasoning") {
        // The first member present decides, even when it holds no text.
        const Json* content = first_present_member(*payload, {"content", "summary", "text"});
        if (content == nullptr)
            return;
        std::string text = json_content_text(*content);
        if (!text.empty())
            events.push_back(BridgeEvent::ThinkingDelta{std::move(text)});
    } else if (*type == "function_call" || *type == "custom_tool_call") {
        // The dereference relies on type being the last key, as it was found to be a string above.
        // A call with neither name nor tool is titled with its type, such as function_call.
        std::string name = *first_string_member(*payload, {"name", "tool", "type"});
        std::string input;
        // The input of a custom_tool_call is taken whole when it is a string; otherwise arguments
        // is used, which json_value_preview shortens when it is long.
        const std::string* direct = *type == "custom_tool_call" ? string_member(*payload, "input") : nullptr;
        input = direct != nullptr ? *direct : preview_or_empty(member(*payload, "arguments"));
        events.push_back(BridgeEvent::ToolUse{std::move(name), std::move(input), call_id(*payload, "call_id")});
    } else if (*type == "function_call_output" || *type == "custom_tool_call_output") {
        const Json* output = first_present_member(*payload, {"output", "content"});
        std::string text = output != nullptr ? json_content_text(*output) : std::string();
        // No exit code is read for these outputs, so failure is judged from the text. This has to
        // happen before the text is moved into the event.
        bool failed = output_indicates_failure(text);
        events.push_back(BridgeEvent::ToolResult{std::move(text), failed, call_id(*payload, "call_id")});
    } else {
        vantorel_core::log::info(kLogTarget, "[Codex] 미처리 response_item type={}", *type);
    }
}

// The id is pushed only when payload.id is a string; the status follows either way.
void read_session_meta_line(const Json& line, BridgeEvents& events) {
    if (const std::string* id = string_at_path(line, {"payload", "id"}))
        events.push_back(BridgeEvent::SessionId{*id});
    events.push_back(BridgeEvent::Status{"Codex"});
}

// Gives the same events as session_meta, but the id sits on the line itself as thread_id.
void read_thread_started_line(const Json& line, BridgeEvents& events) {
    if (const std::string* id = string_member(line, "thread_id"))
        events.push_back(BridgeEvent::SessionId{*id});
    events.push_back(BridgeEvent::Status{"Codex"});
}

// A single-quoted TOML literal string cannot hold a single quote or a control character.
bool fits_toml_literal_string(std::string_view text) {
    for (char c : text) {
        // Where char is signed, bytes of 0x80 and above are negative and would pass for control
        // characters; the cast keeps UTF-8 letters in a path acceptable.
        auto byte = static_cast<unsigned char>(c);
        if (c == '\'' || byte < 0x20 || byte == 0x7F)
            return false;
    }
    return true;
}

// Serves the texts a literal string cannot hold, at the price of escaping backslashes: C:\it's
// becomes "C:\\it's" with the double quotes included.
std::string toml_basic_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    out += fmt::format("\\u{:04X}", byte);
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

}  // namespace

// A blank, unparsable or non-object line, one without a string type and one whose type has no
// branch here give an empty list, not an error.
BridgeEvents parse_codex_event(std::string_view text) {
    BridgeEvents events;
    std::optional<Json> line = parse_json_line(text);
    if (!line || !line->is_object())
        return events;
    const std::string* type = string_member(*line, "type");
    if (type == nullptr)
        return events;
    // Tested before the exact names: a type with "compact" anywhere in it gives the notice and
    // nothing else.
    if (type->find("compact") != std::string::npos) {
        events.push_back(BridgeEvent::TextDelta{compaction_notice("cli.compacted")});
        return events;
    }
    if (*type == "thread.started") {
        read_thread_started_line(*line, events);
    } else if (*type == "session_meta") {
        read_session_meta_line(*line, events);
    } else if (*type == "error" || *type == "turn.failed") {
        read_failure_line(*line, events);
    } else if (*type == "item.started" || *type == "item.updated" || *type == "item.completed") {
        read_item_line(*line, *type, events);
    } else if (*type == "event_msg") {
        read_event_msg_line(*line, events);
    } else if (*type == "response_item") {
        read_response_item_line(*line, events);
    }
    return events;
}

// Returns two "-c" pairs for the Codex command line, one for the server's command and one for its
// arguments. The command is written as a TOML string, by preference a literal one, which keeps
// backslashes as they are: C:\app.exe becomes 'C:\app.exe'.
std::vector<std::string> codex_mcp_overrides(std::string_view command) {
    std::string value =
        fits_toml_literal_string(command) ? "'" + std::string(command) + "'" : toml_basic_string(command);
    return {"-c", "mcp_servers.vantorel.command=" + value, "-c",
            R"(mcp_servers.vantorel.args=["--mcp-serve"])"};
}

// Passes over empty strings as well as missing or non-string members, where first_string_member
// would stop at an empty one: {"command":"","query":"x"} gives x for the keys command and query.
std::optional<std::string> first_nonempty_json_str(const Json& value,
                                                   std::initializer_list<std::string_view> keys) {
    if (!value.is_object())
        return std::nullopt;
    for (std::string_view key : keys) {
        const std::string* text = string_member(value, key);
        if (text != nullptr && !text->empty())
            return *text;
    }
    return std::nullopt;
}

}  // namespace agent
