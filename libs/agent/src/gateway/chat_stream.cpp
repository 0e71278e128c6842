/*
 * Reads a streamed chat reply line by line, showing its text as it comes, and builds the finished
 * reply from what was gathered. feed_line parses the data lines and hands events to apply_event,
 * which sends reasoning and text to sink_ at once and collects text, tool calls, finish reason and
 * token count in members. reply turns those members into message parts and a stop reason, so it
 * reflects only the lines fed before it is called. Limits on size and on tool calls are checked
 * before anything is stored, and a breach leaves its reason in error_.
 */
#include "gateway/chat_stream.hpp"

#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/text/stored_spans.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// Takes a pointer and accepts null, so that lookups can be nested: a missing choices, delta or
// usage simply gives null at the end of the chain.
const Json* member(const Json* holder, const char* key) {
    if (holder == nullptr || !holder->is_object())
        return nullptr;
    auto found = holder->find(key);
    return found == holder->end() ? nullptr : &*found;
}

const std::string* string_member(const Json* holder, const char* key) {
    const Json* value = member(holder, key);
    return value != nullptr && value->is_string() ? value->get_ptr<const std::string*>() : nullptr;
}

// A non-negative JSON integer, whatever its stored sign.
std::optional<std::uint64_t> non_negative_integer(const Json* value) {
    if (value == nullptr)
        return std::nullopt;
    if (value->is_number_unsigned())
        return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        auto number = value->get<std::int64_t>();
        if (number >= 0)
            return static_cast<std::uint64_t>(number);
    }
    return std::nullopt;
}

// Whether a stream's error event says the request's sign-in was refused. Gateways and the services behind
// them say it in different places: a status or code of 401, a type or code naming authentication, or only
// the message ("Unauthorized", "invalid api key").
bool names_authorization_failure(const Json& error) {
    const auto says_401 = [](const Json* value) {
        if (value == nullptr) return false;
        // A code may come as a number or as text, so 401 and " 401 " both count.
        if (const std::optional<std::uint64_t> number = non_negative_integer(value)) return *number == 401;
        return value->is_string() && vantorel_core::trim(value->get<std::string>()) == "401";
    };
    if (says_401(member(&error, "code")) || says_401(member(&error, "status")) ||
        says_401(member(&error, "status_code")))
        return true;
    static constexpr std::string_view kWords[] = {"unauthorized",   "unauthorised",    "unauthenticated",
                                                  "authentication", "invalid_api_key", "invalid api key",
                                                  "token_expired",  "token expired",   "expired token"};
    const auto names_it = [](const std::string* text) {
        if (text == nullptr) return false;
        const std::string lower = vantorel_core::to_lower(*text);
        // Words are searched for inside the lowercased text, so a type such as
        // "authentication_error" matches "authentication".
        for (std::string_view word : kWords)
            if (lower.find(word) != std::string::npos) return true;
        return false;
    };
    if (error.is_string()) return names_it(error.get_ptr<const std::string*>());
    return names_it(string_member(&error, "type")) || names_it(string_member(&error, "code")) ||
           names_it(string_member(&error, "message"));
}

// Arguments of a call that takes none: models send the empty text (or only white space) for them.
bool is_blank_json_text(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

// Does nothing when no span is open, so it can be called wherever reasoning might end without
// closing a span twice.
void ChatStream::close_thinking() {
    if (!think_open_)
        return;
    sink_(vantorel_core::span_close(vantorel_core::StoredSpan::Thinking));
    think_open_ = false;
}

bool ChatStream::keep(std::size_t bytes) {
    // Subtracting from the limit avoids an overflowing sum, and cannot wrap because kept_bytes_
    // never grows past the limit. With 10 bytes left, a piece of 10 is accepted and one of 11 is
    // refused.
    if (bytes > kMaxReplyBytes - kept_bytes_) {
        error_ = "the reply is longer than " + std::to_string(kMaxReplyBytes) +
                 " bytes (text, reasoning and tool calls together)";
        return false;
    }
    kept_bytes_ += bytes;
    return true;
}

// Lines without the data: prefix and payloads that do not parse are passed over. Done and Failed
// come from what the gateway sent, Invalid from a reply that breaks a limit here.
ChatStream::Next ChatStream::feed_line(std::string_view line) {
    if (line.size() < 5 || line.substr(0, 5) != "data:")
        return Next::Continue;
    std::string_view payload = vantorel_core::trim(line.substr(5));
    if (payload == "[DONE]") {
        close_thinking();
        return Next::Done;
    }
    std::optional<Json> event = vantorel_core::parse_outside_json(payload);
    if (!event)
        return Next::Continue;
    // Checked before the event is applied, so an error event adds nothing to the reply. A null
    // error counts as none.
    if (const Json* error = member(&*event, "error"); error != nullptr && !error->is_null()) {
        close_thinking();
        gateway_error_is_authorization_ = names_authorization_failure(*error);
        if (const std::string* message = string_member(error, "message"))
            gateway_error_ = *message;
        else if (error->is_string())
            gateway_error_ = error->get<std::string>();
        else
            gateway_error_ = error->dump(-1, ' ', false, Json::error_handler_t::replace);
        return Next::Failed;
    }
    return apply_event(*event) ? Next::Continue : Next::Invalid;
}

// Returns false as soon as a limit is exceeded; what was taken in before that point stays in the
// members.
bool ChatStream::apply_event(const Json& event) {
    const Json* choice = nullptr;
    if (const Json* choices = member(&event, "choices"); choices && choices->is_array() && !choices->empty())
        choice = &choices->front();
    const Json* delta = member(choice, "delta");

    // Reasoning that arrives after the visible text has begun is dropped, so the thinking span
    // always comes before the text.
    if (const std::string* reasoning = string_member(delta, "reasoning_content");
        reasoning && !reasoning->empty() && !content_started_) {
        if (!keep(reasoning->size()))
            return false;
        if (!think_open_) {
            sink_(vantorel_core::span_open(vantorel_core::StoredSpan::Thinking));
            think_open_ = true;
        }
        sink_(vantorel_core::plain_brackets(*reasoning));
    }

    if (const std::string* content = string_member(delta, "content"); content && !content->empty()) {
        if (!keep(content->size()))
            return false;
        // The span has to be closed before the text goes to the sink, or the text would be shown
        // as part of the thinking.
        close_thinking();
        content_started_ = true;
        visible_text_ += *content;
        sink_(*content);
    }

    if (const Json* calls = member(delta, "tool_calls"); calls && calls->is_array()) {
        for (const Json& call : *calls) {
            // A call arrives in pieces over several events, and index tells which call a piece
            // belongs to; without a usable index it is 0.
            std::uint64_t slot = non_negative_integer(member(&call, "index")).value_or(0);
            // Checked before the resize below, so a huge index cannot make the list grow.
            if (slot >= kMaxToolCalls) {
                error_ = "tool call index " + std::to_string(slot) + " is out of range (at most " +
                         std::to_string(kMaxToolCalls) + " calls in one reply)";
                return false;
            }
            if (tool_calls_.size() <= slot)
                tool_calls_.resize(slot + 1);
            ToolCall& entry = tool_calls_[slot];
            if (const std::string* id = string_member(&call, "id"); id && !id->empty())
                entry.id = *id;
            const Json* function = member(&call, "function");
            if (const std::string* name = string_member(function, "name")) {
                if (!keep(name->size()))
                    return false;
                // Names and arguments are appended piece by piece, whereas an id replaces the one
                // before: arguments {"a": and then 1} join to {"a":1}.
                entry.name += *name;
            }
            if (const std::string* arguments = string_member(function, "arguments")) {
                if (arguments->size() > kMaxToolArgumentBytes - entry.arguments.size()) {
                    error_ = "tool call " + std::to_string(slot) + " has more than " +
                             std::to_string(kMaxToolArgumentBytes) + " bytes of arguments";
                    return false;
                }
                if (!keep(arguments->size()))
                    return false;
                entry.arguments += *arguments;
            }
        }
    }

    // Only a string counts, so a null finish_reason, sent while the reply is still going on,
    // changes nothing.
    if (const std::string* finish = string_member(choice, "finish_reason")) {
        close_thinking();
        finish_reason_ = *finish;
    }

    // Read apart from choices, as the usage may come in an event whose choices are empty. A later
    // total replaces an earlier one.
    if (auto total = non_negative_integer(member(member(&event, "usage"), "total_tokens")))
        total_tokens_ = *total;
    return true;
}

// Puts the visible text first, if there is any, then the calls in index order. Slots without a
// name are left out, such as gaps made when a higher index arrived first.
ChatReply ChatStream::reply() const {
    ChatReply reply;
    if (!visible_text_.empty())
        reply.content.push_back(TextPart{visible_text_});
    bool has_tool_use = false;
    for (const ToolCall& call : tool_calls_) {
        if (call.name.empty())
            continue;
        // Blank arguments stand for a call that takes none and become an empty object without
        // being marked unreadable.
        std::optional<Json> arguments =
            is_blank_json_text(call.arguments) ? Json::object() : vantorel_core::parse_outside_json(call.arguments);
        // Records the call's position among the tool calls, not among the parts, before the call
        // is added. With text and one call already in content, size 2 less 1 for the text gives 1,
        // the second call. The call itself is kept with an empty object.
        if (!arguments) reply.unreadable_calls.push_back(reply.content.size() - (visible_text_.empty() ? 0 : 1));
        reply.content.push_back(ToolUsePart{call.id, call.name, arguments ? std::move(*arguments) : Json::object()});
        has_tool_use = true;
    }
    // When the stream gave no finish reason, the presence of a tool call decides. An unknown
    // reason is passed on by name as Other.
    if (!finish_reason_) {
        reply.stop_reason = {has_tool_use ? StopKind::ToolCalls : StopKind::EndTurn, {}};
    } else if (*finish_reason_ == "stop") {
        reply.stop_reason = {StopKind::EndTurn, {}};
    } else if (*finish_reason_ == "tool_calls") {
        reply.stop_reason = {StopKind::ToolCalls, {}};
    } else if (*finish_reason_ == "length") {
        reply.stop_reason = {StopKind::MaxTokens, {}};
    } else {
        reply.stop_reason = {StopKind::Other, *finish_reason_};
    }
    return reply;
}

}  // namespace agent
