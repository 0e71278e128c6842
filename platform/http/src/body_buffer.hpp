#pragma once
// The bytes of a response body that arrived and were not read yet, handed out line by line or in pieces.
// A line is looked for only in bytes not searched before, so a long line that arrives in many pieces costs
// one pass; what was read is dropped once it is at least half of what is kept.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::http {

class BodyBuffer {
public:
    void append(std::string_view bytes) {
        received_.append(bytes);
        total_ += bytes.size();
    }
    // Every byte appended so far, read or not.
    std::size_t total() const { return total_; }
    std::size_t unread() const { return received_.size() - read_offset_; }

    // The next whole line without its "\n" or "\r\n"; none while no further line feed has arrived.
    std::optional<std::string> next_line();
    // The unread bytes after the last line feed, as the body's last line (a final "\r" dropped).
    std::string take_last_line();
    // Up to `max_bytes` unread bytes.
    std::string take_some(std::size_t max_bytes);

private:
    void compact();

    std::string received_;
    std::size_t read_offset_ = 0;
    std::size_t line_scan_from_ = 0;
    std::size_t total_ = 0;
};

}  // namespace platform::http
