/*
 * Two offsets walk one string: bytes before read_offset_ were handed out, and no line feed lies
 * between it and line_scan_from_. Each read that takes bytes ends in compact(), which shifts both
 * together.
 */
#include "body_buffer.hpp"

#include <algorithm>

namespace platform::http {

std::optional<std::string> BodyBuffer::next_line() {
    const std::size_t start = std::max(read_offset_, line_scan_from_);
    const std::size_t newline = received_.find('\n', start);
    if (newline == std::string::npos) {
        line_scan_from_ = received_.size();
        return std::nullopt;
    }
    std::size_t end = newline;
    // When take_some() already took the "\r", the line is empty; without the first test its length
    // would wrap below zero.
    if (end > read_offset_ && received_[end - 1] == '\r') --end;
    std::string line = received_.substr(read_offset_, end - read_offset_);
    read_offset_ = newline + 1;
    line_scan_from_ = read_offset_;
    compact();
    return line;
}

std::string BodyBuffer::take_last_line() {
    std::string last = received_.substr(read_offset_);
    if (!last.empty() && last.back() == '\r') last.pop_back();
    read_offset_ = received_.size();
    line_scan_from_ = read_offset_;
    compact();
    return last;
}

std::string BodyBuffer::take_some(std::size_t max_bytes) {
    const std::size_t take = std::min(max_bytes, unread());
    std::string piece = received_.substr(read_offset_, take);
    read_offset_ += take;
    line_scan_from_ = std::max(line_scan_from_, read_offset_);
    compact();
    return piece;
}

void BodyBuffer::compact() {
    // With 10 bytes kept, 4 read ones stay; at 5 they go, and a scan position of 8 becomes 3.
    if (read_offset_ > 0 && read_offset_ >= received_.size() / 2) {
        received_.erase(0, read_offset_);
        line_scan_from_ -= std::min(line_scan_from_, read_offset_);
        read_offset_ = 0;
    }
}

}  // namespace platform::http
