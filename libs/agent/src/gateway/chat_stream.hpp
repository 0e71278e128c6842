#pragma once
// The state of one streamed reply: fed one server-sent-event line at a time, it forwards text and
// reasoning to the sink and assembles what the reply will hold.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/gateway/gateway_client.hpp"

namespace agent {

class ChatStream {
  public:
    explicit ChatStream(const TextSink& sink) : sink_(sink) {}

    enum class Next { Continue, Done, Invalid, Failed };
    // One line without its line ending. "[DONE]" ends the stream; other lines that are no "data:"
    // events, and events that do not parse, are passed over. An event whose tool call has an index of
    // kMaxToolCalls or more, would grow one call's argument text past kMaxToolArgumentBytes, or would take
    // the reply past kMaxReplyBytes makes the stream invalid (error() tells why); the piece that would pass
    // a bound is neither kept nor given to the sink.
    // An event with an "error" member ends the stream as failed (gateway_error() holds its message).
    Next feed_line(std::string_view line);
    const std::string& error() const { return error_; }
    const std::string& gateway_error() const { return gateway_error_; }
    // Whether that error says the sign-in is not (or no longer) accepted: a 401 status or code, an
    // authentication type, or a message such as "Unauthorized".
    bool gateway_error_is_authorization() const { return gateway_error_is_authorization_; }
    // Whether a choice named its finish reason.
    bool finished() const { return finish_reason_.has_value(); }

    // No model makes this many calls in one reply; the bound keeps a server's index from sizing memory.
    static constexpr std::size_t kMaxToolCalls = 256;
    // Far above any real call's arguments; the bound keeps a server from filling memory through one call.
    static constexpr std::size_t kMaxToolArgumentBytes = std::size_t{16} << 20;
    // Everything one reply makes the program keep: its text, its reasoning (which the sink's owner keeps in
    // the pane) and its tool calls' names and arguments together. A real reply is a few hundred KiB at most;
    // the bound keeps a server that streams without end from filling memory within the stream's deadline.
    static constexpr std::size_t kMaxReplyBytes = std::size_t{32} << 20;

    std::uint64_t total_tokens() const { return total_tokens_; }
    // The reply from what arrived so far.
    ChatReply reply() const;

  private:
    void close_thinking();
    // False when the event is refused (error_ says why).
    bool apply_event(const Json& event);
    // Counts `bytes` more toward kMaxReplyBytes; false (error_ says why) when they would pass it.
    bool keep(std::size_t bytes);

    const TextSink& sink_;
    std::string visible_text_;
    // Bytes of text, reasoning, tool names and arguments taken so far. Reasoning itself is not held here:
    // it goes to the sink only and never into the reply.
    std::size_t kept_bytes_ = 0;
    std::vector<ToolCall> tool_calls_;
    std::optional<std::string> finish_reason_;
    std::uint64_t total_tokens_ = 0;
    std::string error_;
    std::string gateway_error_;
    bool gateway_error_is_authorization_ = false;
    bool think_open_ = false;
    bool content_started_ = false;
};

}  // namespace agent
