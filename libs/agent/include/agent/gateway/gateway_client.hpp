#pragma once
// The client of the hosted chat-completions gateway. One call sends the whole conversation as one
// streamed request, hands the visible text and the model's reasoning (between "⟦think⟧" and
// "⟦/think⟧") to the caller's sink while the server-sent events arrive, assembles the tool calls and
// returns the assistant's reply. Calls block their thread; only the token count carries over.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/conversation/messages.hpp"
#include "agent/tools/tools.hpp"
#include "base/result.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace agent {

// One tool call while it is assembled from the stream; `arguments` is the raw JSON text.
struct ToolCall {
    std::string id;
    std::string name;
    std::string arguments;
};

enum class StopKind { EndTurn, ToolCalls, MaxTokens, Other };

struct StopReason {
    StopKind kind = StopKind::EndTurn;
    std::string finish_reason;  // the gateway's text, for Other
    bool operator==(const StopReason&) const = default;
};

// At most one text part, first, then the tool calls in the order the model numbered them.
struct ChatReply {
    std::vector<MessagePart> content;
    StopReason stop_reason;
    // The gateway's own failure text when it ended the stream with an error event; `content` holds what
    // came before it.
    std::optional<std::string> failure;
    // The stream closed without "[DONE]" and without a finish reason: the answer may stop mid-sentence.
    bool cut_off = false;
    // The stream was still going when the client's stream deadline passed: the answer ends where it was.
    bool timed_out = false;
    // Positions, among the reply's tool calls, of those whose argument text was not valid JSON; their
    // arguments are an empty object.
    std::vector<std::size_t> unreadable_calls;
};

using StopCheck = std::function<bool()>;
using TextSink = std::function<void(std::string_view)>;

// Holders of a client call it through this without knowing its type.
class ChatModel {
  public:
    virtual ~ChatModel() = default;
    virtual vantorel_core::Result<ChatReply> chat_stream(std::string_view system_prompt,
                                                         const std::vector<AgentMessage>& messages,
                                                         const std::vector<ToolSpec>& tools,
                                                         const StopCheck& stop, const TextSink& sink) = 0;
    virtual std::uint64_t tokens_used() const = 0;
};

// The HTTP side of the client: its time-outs, the stream's deadline and the pauses between attempts.
// Tests shorten them; `sleep` replaces the real pause.
struct GatewayAgent {
    std::chrono::milliseconds connect_timeout{15000};
    std::chrono::milliseconds read_timeout{75000};  // per read, not for the whole answer
    std::chrono::milliseconds write_timeout{30000};
    std::chrono::milliseconds stream_deadline{120000};  // counted from the start of reading
    std::vector<std::chrono::milliseconds> retry_delays{
        std::chrono::milliseconds(2000), std::chrono::milliseconds(4000), std::chrono::milliseconds(4000)};
    std::function<void(std::chrono::milliseconds)> sleep;  // empty: the thread sleeps
};

class GatewayClient : public ChatModel {
  public:
    GatewayClient() = default;
    GatewayClient(GatewayClient&& other) noexcept;
    GatewayClient& operator=(GatewayClient&&) = delete;

    std::string token;
    std::string base_url;  // never ending in '/'
    std::string model;
    std::optional<std::string> reasoning_effort;
    std::optional<double> temperature;
    std::optional<double> top_p;
    std::optional<std::uint32_t> max_tokens;
    std::optional<std::string> reasoning_effort_override;
    GatewayAgent agent;

    vantorel_core::Result<ChatReply> chat_stream(std::string_view system_prompt,
                                                 const std::vector<AgentMessage>& messages,
                                                 const std::vector<ToolSpec>& tools, const StopCheck& stop,
                                                 const TextSink& sink) override;
    std::uint64_t tokens_used() const override { return tokens_used_.load(); }

  private:
    std::atomic<std::uint64_t> tokens_used_{0};
};

// The request body of one call, keys in wire order.
Json chat_request_body(const GatewayClient& client, std::string_view system_prompt,
                       const std::vector<AgentMessage>& messages, const std::vector<ToolSpec>& tools);
// Adds the client's optional sampling settings to a request body.
void add_sampling_options(Json& body, const GatewayClient& client);
// A failure text of the client in `language`, its values (the cause's own text among them) kept; any other
// text unchanged.
std::string shown_gateway_error(std::string_view text, vantorel_core::Language language);

// Whether the token may be sent to this base: https, or plain http to a loopback address.
bool is_safe_gateway_base(std::string_view base_url);

}  // namespace agent
