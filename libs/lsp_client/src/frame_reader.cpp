/*
 * Takes one message off a FrameReader: header lines are gathered up to the blank one, the body
 * length is found among them, and exactly that many bytes are read next. The same deadline covers
 * headers and body. Bytes that arrived beyond the body stay in the reader's buffer, so successive
 * messages must be read through the same reader.
 */
#include "frame_reader.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

#include "platform/process/timed_pipe.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"

namespace lsp_client {

using vantorel_core::Error;
using vantorel_core::Result;

Result<std::string> read_frame(FrameReader& reader, FrameClock::time_point deadline, std::size_t max_content_length) {
    std::string headers;
    for (;;) {
        auto line = reader.read_line(deadline);
        if (!line) return line.error();
        if (!vantorel_core::is_valid_utf8(*line)) return Error{"stream did not contain valid UTF-8"};
        if (*line == "\r\n" || *line == "\n") break;
        headers += *line;
    }
    std::optional<std::uint64_t> length;
    std::size_t start = 0;
    while (start < headers.size() && !length) {
        std::size_t lf = headers.find('\n', start);
        std::string_view line(headers.data() + start, (lf == std::string::npos ? headers.size() : lf) - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Moved on before the checks below, so a `continue` goes to the next line.
        start = lf == std::string::npos ? headers.size() : lf + 1;
        if (line.substr(0, 16) != "Content-Length: ") continue;
        std::string_view value = vantorel_core::trim(line.substr(16));
        if (!value.empty() && value.front() == '+') value.remove_prefix(1);
        // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the sum in
        // `n` cannot wrap.
        if (value.empty() || value.size() > 19) continue;
        bool digits = true;
        std::uint64_t n = 0;
        for (char c : value) {
            if (c < '0' || c > '9') digits = false;
            else n = n * 10 + static_cast<std::uint64_t>(c - '0');
        }
        if (digits) length = n;
    }
    if (!length) return Error{fmt::format("Content-Length 헤더 없음: {}", headers)};
    // Checked before the body is read, since read_exact reserves the full count at once.
    if (*length > max_content_length)
        return Error{fmt::format("Content-Length 너무 큼: {}", *length)};
    auto body = reader.read_exact(static_cast<std::size_t>(*length), deadline);
    if (!body) return body.error();
    return body;
}

}  // namespace lsp_client
