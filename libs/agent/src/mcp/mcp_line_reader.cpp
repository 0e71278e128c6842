#include "mcp/mcp_line_reader.hpp"

#include <fmt/format.h>

#include <string_view>

#include "base/utf8.hpp"
#include "vantorel_core/store/json_file.hpp"
#include "vantorel_core/store/json_top_level.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

namespace {

// A line too deeply nested to read is dropped like a line that is not JSON, unless it is an error reply: that
// one fails its request at once (with a stand-in for the error's value) instead of leaving it to time out.
std::optional<Json> deep_error_reply(std::string_view text) {
    auto top = vantorel_core::outside_json_top_level(
        text, Json(fmt::format("(nested more than {} levels deep)", vantorel_core::json_max_nesting)));
    if (!top || !top->contains("error")) return std::nullopt;
    return top;
}

}  // namespace

// Reads the server's output line by line into the queue until it ends, fails, or breaks the protocol.
void read_mcp_stdout_lines(platform::process::ReadPipe pipe, std::shared_ptr<MessageQueue> queue,
                           std::size_t max_line_bytes) {
    std::string line;
    char buffer[8192];
    std::optional<std::string> reason;
    auto deliver = [&]() {
        if (!vantorel_core::is_valid_utf8(line)) return false;
        std::string_view text = vantorel_core::trim(line);
        std::optional<Json> value = vantorel_core::parse_outside_json(text);
        if (!value) value = deep_error_reply(text);
        line.clear();
        return !value || queue->push(std::move(*value));
    };
    for (bool open = true; open;) {
        auto read = pipe.read_some(buffer, sizeof buffer);
        if (!read || *read == 0) {
            if (!line.empty()) deliver();
            break;
        }
        std::string_view chunk(buffer, *read);
        while (!chunk.empty()) {
            std::size_t lf = chunk.find('\n');
            line.append(chunk.substr(0, lf));
            // A line no real message reaches ends this server's output instead of exhausting memory.
            if (line.size() > max_line_bytes) {
                reason = fmt::format("MCP 응답 줄이 너무 김 ({} 바이트 초과)", max_line_bytes);
                open = false;
                break;
            }
            if (lf == std::string_view::npos) break;
            chunk.remove_prefix(lf + 1);
            if (!deliver()) {
                open = false;
                break;
            }
        }
    }
    queue->close(std::move(reason));
}

}  // namespace agent
