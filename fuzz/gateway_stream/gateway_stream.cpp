// The gateway's streamed reply as it arrives: the body cut into pieces at points the input chooses, read
// back line by line through the HTTP client's body buffer, and each line fed to the reply parser, as the
// gateway client does. The lines must not depend on where the body was cut.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "body_buffer.hpp"
#include "gateway/chat_stream.hpp"
#include "fuzz_input.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace {

// The body's lines by the client's rules, from the whole body at once.
std::vector<std::string> whole_lines(std::string_view body) {
    std::vector<std::string> lines;
    while (!body.empty()) {
        const std::size_t lf = body.find('\n');
        std::string_view line = body.substr(0, lf);
        body.remove_prefix(lf == std::string_view::npos ? body.size() : lf + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::string_view sizes = input.take_line();
    const std::string_view body = input.rest();

    std::vector<std::string> lines;
    platform::http::BodyBuffer buffer;
    for (std::string_view piece : vantorel_fuzz::split_by_sizes(body, sizes)) {
        buffer.append(piece);
        while (auto line = buffer.next_line()) lines.push_back(std::move(*line));
    }
    if (buffer.unread() > 0) lines.push_back(buffer.take_last_line());
    if (lines != whole_lines(body)) std::abort();

    std::string shown;
    agent::TextSink sink = [&](std::string_view text) { shown.append(text); };
    agent::ChatStream stream(sink);
    for (const std::string& line : lines) {
        if (!vantorel_core::is_valid_utf8(line)) break;
        if (stream.feed_line(line) == agent::ChatStream::Next::Done) break;
    }
    // Text decoded from valid lines stays valid, however the reasoning markers fall.
    if (!vantorel_core::is_valid_utf8(shown)) std::abort();
    const agent::ChatReply reply = stream.reply();
    (void)reply;
    (void)stream.total_tokens();
    return 0;
}
