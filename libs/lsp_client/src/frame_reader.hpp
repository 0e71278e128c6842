#pragma once
// The reading side of the language-server protocol's framing: header lines, then a body of exactly
// Content-Length bytes, read from the server's output through one buffer, never waiting past a deadline.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/process/pipe.hpp"
#include "platform/process/timed_pipe.hpp"
#include "base/result.hpp"

namespace lsp_client {

using FrameClock = std::chrono::steady_clock;

class FrameReader {
public:
    // `stop` is asked at least every 100 ms while a read waits; true fails the read (kStoppedText).
    explicit FrameReader(platform::process::ReadPipe pipe, platform::process::StopCheck stop = {})
        : pipe_(std::move(pipe)), stop_(std::move(stop)) {}

    static constexpr std::string_view kStoppedText = "LSP 요청 취소됨 (중단)";

    // One line up to and including its line feed.
    vantorel_core::Result<std::string> read_line(FrameClock::time_point deadline) {
        std::string line;
        for (;;) {
            for (std::size_t i = begin_; i < end_; ++i) {
                if (buffer_[i] == '\n') {
                    line.append(buffer_.data() + begin_, i + 1 - begin_);
                    begin_ = i + 1;
                    return line;
                }
            }
            line.append(buffer_.data() + begin_, end_ - begin_);
            begin_ = end_ = 0;
            // Header lines are short; a server that sends an endless line is not speaking the protocol.
            if (line.size() > 64 * 1024) return vantorel_core::Error{"LSP 헤더 줄이 너무 김"};
            if (auto filled = fill(deadline); !filled) return filled.error();
        }
    }

    vantorel_core::Result<std::string> read_exact(std::size_t count, FrameClock::time_point deadline) {
        std::string out;
        out.reserve(count);
        while (out.size() < count) {
            if (begin_ == end_) {
                if (auto filled = fill(deadline); !filled) return filled.error();
            }
            const std::size_t take = std::min(count - out.size(), end_ - begin_);
            out.append(buffer_.data() + begin_, take);
            begin_ += take;
        }
        return out;
    }

private:
    vantorel_core::Status fill(FrameClock::time_point deadline) {
        switch (platform::process::wait_readable(pipe_, deadline, stop_)) {
            case platform::process::Readiness::TimedOut:
                return vantorel_core::Error{"LSP 응답 타임아웃"};
            case platform::process::Readiness::Stopped:
                return vantorel_core::Error{std::string(kStoppedText)};
            case platform::process::Readiness::Failed:
                return vantorel_core::Error{"LSP 출력 읽기 실패"};
            case platform::process::Readiness::Ready:
                break;
        }
        auto read = pipe_.read_some(buffer_.data(), buffer_.size());
        if (!read) return vantorel_core::Error{read.error().message};
        if (*read == 0) return vantorel_core::Error{"LSP 서버 출력 종료 (unexpected end of file)"};
        begin_ = 0;
        end_ = *read;
        return vantorel_core::Status::success();
    }

    platform::process::ReadPipe pipe_;
    platform::process::StopCheck stop_;
    std::string buffer_ = std::string(8192, '\0');
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};


// One message: its header lines up to the blank line (each valid UTF-8), the first usable
// "Content-Length: " value (an optional '+', at most 19 digits), then the body. A missing length, one
// above `max_content_length`, an early end or the deadline is an error.
vantorel_core::Result<std::string> read_frame(FrameReader& reader, FrameClock::time_point deadline,
                                              std::size_t max_content_length);

}  // namespace lsp_client
