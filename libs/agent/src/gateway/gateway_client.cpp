#include "agent/gateway/gateway_client.hpp"

#include <fmt/core.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <thread>
#include <variant>

#include "chat_stream.hpp"
#include "platform/http/client.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/log/log.hpp"
#include "base/utf8.hpp"
#include "gateway/chat_stream.hpp"

namespace agent {

namespace http = platform::http;
using vantorel_core::Error;
using vantorel_core::Result;

namespace {

constexpr std::uint32_t kDefaultMaxTokens = 65536;

// Compact JSON; text that is not valid UTF-8 becomes U+FFFD instead of failing.
std::string compact_json(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json finite_or_null(double value) {
    return std::isfinite(value) ? Json(value) : Json(nullptr);
}

Json assistant_message(const AgentMessage& message) {
    std::string text = concat_text_parts(message);
    Json tool_calls = Json::array();
    for (const MessagePart& part : message.parts) {
        if (const auto* use = std::get_if<ToolUsePart>(&part)) {
            tool_calls.push_back(
                Json{{"id", use->id},
                     {"type", "function"},
                     {"function", Json{{"name", use->name}, {"arguments", compact_json(use->arguments)}}}});
        }
    }
    Json wire = Json::object();
    wire["role"] = "assistant";
    if (!text.empty())
        wire["content"] = text;
    else if (!tool_calls.empty())
        wire["content"] = nullptr;
    else
        wire["content"] = "";
    if (!tool_calls.empty())
        wire["tool_calls"] = std::move(tool_calls);
    return wire;
}

void append_user_message(Json& wire_messages, const AgentMessage& message) {
    bool has_results = false;
    for (const MessagePart& part : message.parts) {
        if (const auto* result = std::get_if<ToolResultPart>(&part)) {
            has_results = true;
            wire_messages.push_back(Json{
                {"role", "tool"},
                {"tool_call_id", result->tool_call_id},
                {"content", result->is_error ? fmt::format("ERROR: {}", result->content) : result->content}});
        }
    }
    if (!has_results)
        wire_messages.push_back(Json{{"role", "user"}, {"content", concat_text_parts(message)}});
}

// What one POST came back with.
struct TransportFailure {
    http::HttpError error;
};
struct ErrorStatus {
    int status;
    http::Response response;
};
struct Streaming {
    http::Response response;
};
using PostOutcome = std::variant<TransportFailure, ErrorStatus, Streaming>;

PostOutcome post_json_bearer(const GatewayClient& client, const Json& body, const StopCheck& stop) {
    http::Request request;
    request.method = "POST";
    request.url = fmt::format("{}/chat/completions", client.base_url);
    request.headers = {{"authorization", fmt::format("Bearer {}", client.token)},
                       {"content-type", "application/json"}};
    request.body = compact_json(body);
    request.timeouts.connect = client.agent.connect_timeout;
    request.timeouts.read = client.agent.read_timeout;
    request.timeouts.write = client.agent.write_timeout;
    // A stop ends the wait at once, whether the gateway is silent before its head or inside the stream.
    request.cancelled = stop;
    auto sent = http::send(std::move(request));
    if (!sent)
        return TransportFailure{sent.error()};
    int status = sent.value().status();
    if (status >= 400)
        return ErrorStatus{status, std::move(sent).value()};
    return Streaming{std::move(sent).value()};
}

// The first bytes of a response body, kept until the first event line, for the failure of a body that holds
// none.
struct BodyStart {
    static constexpr std::size_t kKeptBytes = 120;
    bool saw_event = false;
    std::string bytes;

    void note(std::string_view line) {
        if (saw_event) return;
        if (line.substr(0, 5) == "data:") {
            saw_event = true;
            return;
        }
        if (bytes.size() >= kKeptBytes) return;
        if (!bytes.empty()) bytes += '\n';
        bytes.append(line.substr(0, kKeptBytes + 1 - bytes.size()));
    }
    // As the failure shows them: valid UTF-8, line breaks and other control characters written out.
    std::string shown() const {
        const bool cut = bytes.size() > kKeptBytes;
        const std::string valid = vantorel_core::to_valid_utf8(bytes);
        std::string text;
        for (char c : vantorel_core::cut_to_bytes(valid, kKeptBytes)) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '\n')
                text += "\\n";
            else if (byte < 0x20 || byte == 0x7f)
                text += fmt::format("\\x{:02x}", byte);
            else
                text += c;
        }
        return cut ? text + "…" : text;
    }
};

// A request that went out and then waited past the read time-out for its answer: the gateway may be at
// work on it, so it is not sent again (a second copy would be answered and billed twice) and the failure is
// the stall it was, not a failed connection.
bool stalled_after_sending(const http::HttpError& error) {
    return error.request_sent && (error.kind == http::ErrorKind::TimedOut || error.kind == http::ErrorKind::WouldBlock);
}

// Whether a POST's outcome is sent again: a transport failure, unless the request went out and then stalled.
bool retried(const PostOutcome& outcome) {
    const auto* failure = std::get_if<TransportFailure>(&outcome);
    return failure != nullptr && !stalled_after_sending(failure->error);
}

// The keys of the client's failure texts, the more specific of two similar texts first.
constexpr std::array<std::string_view, 11> kFailureKeys = {
    "gateway.auth_expired", "gateway.error_status", "gateway.stalled",       "gateway.corrupt",
    "gateway.dropped_kind", "gateway.dropped",      "gateway.read_failed",   "gateway.unsafe_base",
    "gateway.connect_failed", "gateway.stream_error", "gateway.no_events",
};

// A failure's text as the logs record it and the turn runner reads it (it looks for the sign-in words): the
// Korean text of the key with the values in order. The window shows it in its own language (`shown_gateway_error`).
std::string logged_text(std::string_view key, std::initializer_list<std::string_view> values) {
    std::string text(vantorel_core::i18n_lookup(vantorel_core::Language::Korean, key));
    std::string filled;
    std::size_t at = 0;
    for (const std::string_view value : values) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string::npos ? open : text.find('}', open);
        if (close == std::string::npos) break;
        filled.append(text, at, open - at).append(value);
        at = close + 1;
    }
    return filled.append(text, at);
}

// An error body is a short JSON object or a proxy's small page; only this much of one is read, so a body
// without end costs no more. A body that ends within it is the detail as it stands (or its "message").
constexpr std::size_t kMaxErrorBodyBytes = 64 * 1024;
// How much of a longer body the error shows.
constexpr std::size_t kShownErrorBodyBytes = 1024;

std::string error_status_message(ErrorStatus& failed) {
    std::string body;
    bool cut = false;
    for (;;) {
        auto piece = failed.response.read_some(kMaxErrorBodyBytes + 1 - body.size());
        if (!piece) {
            body.clear();  // a failed read gives no detail
            break;
        }
        if (!piece.value()) break;
        body += *piece.value();
        if (body.size() > kMaxErrorBodyBytes) {
            cut = true;
            break;
        }
    }
    std::string detail;
    if (cut) {
        detail = std::string(vantorel_core::cut_to_bytes(vantorel_core::to_valid_utf8(body), kShownErrorBodyBytes)) +
                 "…";
    } else {
        detail = vantorel_core::to_valid_utf8(body);
        std::optional<Json> parsed = vantorel_core::parse_outside_json(detail);
        if (parsed && parsed->is_object()) {
            auto error = parsed->find("error");
            if (error != parsed->end() && error->is_object()) {
                auto message = error->find("message");
                if (message != error->end() && message->is_string())
                    detail = message->get<std::string>();
            }
        }
    }
    if (failed.status == 401) return logged_text("gateway.auth_expired", {detail});
    return logged_text("gateway.error_status", {std::to_string(failed.status), detail});
}

// The longest event line read: the largest tool-call argument text accepted, plus room for the event's
// envelope. A longer line could only end in the argument bound's error, so it ends the stream as soon as it
// is that long instead of after the server sent all of it.
constexpr std::size_t kMaxEventLineBytes = ChatStream::kMaxToolArgumentBytes + (std::size_t{1} << 20);

long long whole_seconds_rounded_up(std::chrono::milliseconds duration) {
    return (duration.count() + 999) / 1000;
}

std::string read_failure_message(const http::HttpError& error, std::uint64_t line,
                                 std::chrono::milliseconds read_timeout) {
    using http::ErrorKind;
    std::string_view kind = http::error_kind_name(error.kind);
    switch (error.kind) {
        case ErrorKind::WouldBlock:
        case ErrorKind::TimedOut:
            return logged_text("gateway.stalled", {std::to_string(whole_seconds_rounded_up(read_timeout))});
        case ErrorKind::InvalidInput:
            vantorel_core::log::warn("agent", "SSE 청크 디코드 실패(line={}): {}", line, error.description);
            return logged_text("gateway.corrupt", {std::to_string(line)});
        case ErrorKind::ConnectionReset:
        case ErrorKind::ConnectionAborted:
        case ErrorKind::BrokenPipe:
        case ErrorKind::UnexpectedEof:
            return logged_text("gateway.dropped_kind", {kind, std::to_string(line)});
        default:
            break;
    }
    const std::string& text = error.description;
    bool decoding = text.find("decode") != std::string::npos;  // "decoding" contains it too
    bool closed = text.find("connection") != std::string::npos && text.find("closed") != std::string::npos;
    if (decoding || closed)
        return logged_text("gateway.dropped", {std::to_string(line)});
    return logged_text("gateway.read_failed", {std::to_string(line), kind, text});
}

// The pause before a retry, cut short by a stop: it is slept in slices no longer than the 100 ms a stop
// is noticed within. A pause the tests put in place is taken whole.
void pause_unless_stopped(const GatewayAgent& agent, std::chrono::milliseconds pause,
                          const std::function<bool()>& stopped) {
    if (agent.sleep) {
        agent.sleep(pause);
        return;
    }
    constexpr std::chrono::milliseconds kSlice{100};
    for (auto left = pause; left > std::chrono::milliseconds(0) && !stopped(); left -= kSlice)
        std::this_thread::sleep_for(std::min(left, kSlice));
}

}  // namespace

GatewayClient::GatewayClient(GatewayClient&& other) noexcept
    : token(std::move(other.token)),
      base_url(std::move(other.base_url)),
      model(std::move(other.model)),
      reasoning_effort(std::move(other.reasoning_effort)),
      temperature(other.temperature),
      top_p(other.top_p),
      max_tokens(other.max_tokens),
      reasoning_effort_override(std::move(other.reasoning_effort_override)),
      agent(std::move(other.agent)),
      tokens_used_(other.tokens_used_.load()) {}

void add_sampling_options(Json& body, const GatewayClient& client) {
    if (client.temperature)
        body["temperature"] = finite_or_null(*client.temperature);
    if (client.top_p)
        body["top_p"] = finite_or_null(*client.top_p);
    if (client.max_tokens)
        body["max_tokens"] = *client.max_tokens;
    if (client.reasoning_effort_override)
        body["reasoning_effort"] = *client.reasoning_effort_override;
}

Json chat_request_body(const GatewayClient& client, std::string_view system_prompt,
                       const std::vector<AgentMessage>& messages, const std::vector<ToolSpec>& tools) {
    Json wire_messages = Json::array();
    wire_messages.push_back(Json{{"role", "system"}, {"content", std::string(system_prompt)}});
    for (const AgentMessage& message : messages) {
        if (message.role == MessageRole::Assistant)
            wire_messages.push_back(assistant_message(message));
        else
            append_user_message(wire_messages, message);
    }
    Json wire_tools = Json::array();
    for (const ToolSpec& tool : tools) {
        wire_tools.push_back(Json{
            {"type", "function"},
            {"function",
             Json{{"name", tool.name}, {"description", tool.description}, {"parameters", tool.parameters}}}});
    }
    Json body = Json::object();
    body["model"] = client.model;
    body["messages"] = std::move(wire_messages);
    body["tools"] = std::move(wire_tools);
    body["max_tokens"] = kDefaultMaxTokens;
    body["stream"] = true;
    body["stream_options"] = Json{{"include_usage", true}};
    if (client.reasoning_effort)
        body["reasoning_effort"] = *client.reasoning_effort;
    add_sampling_options(body, client);
    return body;
}

std::string shown_gateway_error(std::string_view text, vantorel_core::Language language) {
    return vantorel_core::i18n_refill(text, vantorel_core::Language::Korean, language, kFailureKeys)
        .value_or(std::string(text));
}

bool is_safe_gateway_base(std::string_view base_url) {
    std::string scheme = http::url_scheme(base_url);
    return scheme == "https" || (scheme == "http" && http::is_loopback_url(base_url));
}

Result<ChatReply> GatewayClient::chat_stream(std::string_view system_prompt,
                                             const std::vector<AgentMessage>& messages,
                                             const std::vector<ToolSpec>& tools, const StopCheck& stop,
                                             const TextSink& sink) {
    // The bearer token travels only encrypted or within this machine.
    if (!is_safe_gateway_base(base_url))
        return Error{logged_text("gateway.unsafe_base", {vantorel_core::to_valid_utf8(base_url)})};

    const auto stopped = [&stop] { return stop && stop(); };
    Json body = chat_request_body(*this, system_prompt, messages, tools);
    PostOutcome outcome = post_json_bearer(*this, body, stop);
    for (std::size_t retry = 0; retried(outcome) && retry < agent.retry_delays.size(); ++retry) {
        if (stopped()) break;
        pause_unless_stopped(agent, agent.retry_delays[retry], stopped);
        if (stopped()) break;
        outcome = post_json_bearer(*this, body, stop);
    }
    // A stop before the stream began ends the reply normally, with nothing in it.
    if (stopped() && !std::holds_alternative<Streaming>(outcome)) return ChatReply{};
    if (auto* failure = std::get_if<TransportFailure>(&outcome)) {
        if (stalled_after_sending(failure->error))
            return Error{read_failure_message(failure->error, 0, agent.read_timeout)};
        return Error{logged_text("gateway.connect_failed", {failure->error.description})};
    }
    if (auto* failed = std::get_if<ErrorStatus>(&outcome))
        return Error{error_status_message(*failed)};

    http::Response& response = std::get<Streaming>(outcome).response;
    ChatStream stream(sink);
    // A body that ends without a single event was no stream at all (a proxy's page, an empty answer): the
    // failure says what came instead. The content type is only reported, never a reason to refuse events.
    BodyStart body_start;
    auto deadline = std::chrono::steady_clock::now() + agent.stream_deadline;
    std::uint64_t line_number = 0;
    bool body_ended = false;
    bool timed_out = false;
    std::optional<std::string> failure;
    for (;;) {
        // The deadline holds within a line too: a peer that trickles one never moves it.
        auto line = response.read_line(kMaxEventLineBytes, deadline);
        if (line && !line.value()) {
            body_ended = true;
            break;
        }
        ++line_number;
        // A stop or the deadline ends the reply normally; what was just read is discarded.
        if (stop && stop())
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out = true;
            break;
        }
        if (!line)
            return Error{read_failure_message(line.error(), line_number, agent.read_timeout)};
        const std::string& text = *line.value();
        body_start.note(text);
        if (!vantorel_core::is_valid_utf8(text))
            return Error{
                read_failure_message({http::ErrorKind::InvalidData, "stream did not contain valid UTF-8"},
                                     line_number, agent.read_timeout)};
        const ChatStream::Next next = stream.feed_line(text);
        if (next == ChatStream::Next::Invalid)
            return Error{read_failure_message({http::ErrorKind::InvalidData, stream.error()}, line_number,
                                              agent.read_timeout)};
        if (next == ChatStream::Next::Failed) {
            // A refused sign-in reads as the 401 answer does, so the turn's end offers to sign in again.
            const std::string detail = vantorel_core::to_valid_utf8(stream.gateway_error());
            failure = logged_text(stream.gateway_error_is_authorization() ? "gateway.auth_expired" : "gateway.stream_error",
                                  {detail});
            break;
        }
        if (next == ChatStream::Next::Done)
            break;
    }
    if (body_ended && !body_start.saw_event) {
        const std::optional<std::string> type = response.header("content-type");
        return Error{logged_text("gateway.no_events", {type ? vantorel_core::to_valid_utf8(*type) : std::string("-"),
                                                       body_start.shown()})};
    }
    tokens_used_.fetch_add(stream.total_tokens());
    ChatReply reply = stream.reply();
    reply.failure = std::move(failure);
    reply.cut_off = body_ended && !stream.finished();
    reply.timed_out = timed_out;
    return reply;
}

}  // namespace agent
