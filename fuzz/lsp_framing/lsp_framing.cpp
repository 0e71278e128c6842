// The language-server client's framing reader over a real pipe: the server's output cut into pieces at
// points the input chooses, read message by message until the stream ends or breaks, each body then read
// as JSON as the client does.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frame_reader.hpp"
#include "fuzz_input.hpp"
#include "lsp_client/client.hpp"
#include "pipe_feed.hpp"
#include "vantorel_core/store/json_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    vantorel_fuzz::FuzzInput input(data, size);
    const std::string_view sizes = input.take_line();
    const std::size_t max_content_length = 1 + input.take_byte() * 64;
    const std::string_view output = input.rest();

    std::size_t delivered = 0;
    {
        vantorel_fuzz::PipeFeed feed(vantorel_fuzz::split_by_sizes(output, sizes));
        lsp_client::FrameReader reader(feed.take_reader());
        // Generous: the whole output is on its way, so only a reader that waits for bytes that never come
        // reaches it.
        const auto deadline = lsp_client::FrameClock::now() + std::chrono::seconds(60);
        for (;;) {
            auto body = lsp_client::read_frame(reader, deadline, max_content_length);
            if (!body) break;
            if (body->size() > max_content_length) std::abort();
            delivered += body->size();
            const auto value = vantorel_core::parse_outside_json(*body);
            (void)value;
        }
        // The reader is dropped here, closing its end, so the writer never blocks on a full pipe.
    }
    if (delivered > output.size()) std::abort();
    return 0;
}
