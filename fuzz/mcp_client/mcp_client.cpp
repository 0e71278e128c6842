// The MCP client's two readers of outside input. An input whose first byte is even is a configuration
// file's text for the configuration parser. Otherwise the next line gives the piece sizes and the longest
// line allowed, and the rest is a server's standard output, fed through a real pipe to the line reader
// while the request with id 1 waits; every message it queues (never more than the bound) is then read as a
// reply, a tool list and a tool result would be.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "agent/mcp/mcp_client.hpp"
#include "fuzz_input.hpp"
#include "mcp/mcp_line_reader.hpp"
#include "pipe_feed.hpp"
#include "vantorel_core/protocol/json_rpc.hpp"

namespace {

void read_config(std::string_view text) {
    auto parsed = agent::mcp_parse_config(text);
    if (!parsed) return;
    for (const agent::McpServerConfig& server : *parsed)
        if (server.command.empty()) std::abort();
}

void read_stream(vantorel_fuzz::FuzzInput& input) {
    const std::string_view sizes = input.take_line();
    const std::size_t max_line_bytes = 1 + input.take_byte() * 16;
    auto queue = std::make_shared<agent::MessageQueue>();
    // As while a request waits: its answers are kept, and what else comes up to the bound.
    queue->expect(1);
    {
        vantorel_fuzz::PipeFeed feed(vantorel_fuzz::split_by_sizes(input.rest(), sizes));
        agent::read_mcp_stdout_lines(feed.take_reader(), queue, max_line_bytes);
    }
    if (queue->size() > agent::kMaxQueuedMessages) std::abort();
    const auto now = std::chrono::steady_clock::now();
    agent::Json message;
    while (queue->pop_until(now, message) == agent::MessageQueue::Wait::Message) {
        (void)vantorel_core::is_response_to(message, 1);
        if (auto result = message.find("result"); message.is_object() && result != message.end()) {
            (void)agent::mcp_tools_from_list(*result);
            (void)agent::mcp_result_text(*result);
        }
    }
    (void)queue->close_reason();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    if (input.take_byte() % 2 == 0)
        read_config(input.rest());
    else
        read_stream(input);
    return 0;
}
