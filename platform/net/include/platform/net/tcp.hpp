#pragma once
// TCP streams to a resolved address of either family (IPv4 or IPv6), with a connect time-out and time-outs for
// single reads and writes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/net/resolve.hpp"

namespace platform::net {

// A connected TCP stream. Closed when the object goes.
class TcpStream {
public:
    TcpStream() = default;
    TcpStream(TcpStream&& other) noexcept;
    TcpStream& operator=(TcpStream&& other) noexcept;
    TcpStream(const TcpStream&) = delete;
    TcpStream& operator=(const TcpStream&) = delete;
    ~TcpStream();

    bool is_open() const { return fd_ >= 0; }
    void close();

    // Time-outs for single reads and writes; false when the option cannot be set.
    bool set_read_timeout(std::chrono::milliseconds timeout);
    bool set_write_timeout(std::chrono::milliseconds timeout);
    // Writes what it can of `bytes` in one call: the count (at least 1), or -1 on an error or a time-out.
    long write_some(std::string_view bytes);
    // Writes everything, repeating partial writes; false on an error, a time-out or a write that takes nothing.
    bool write_all(std::string_view bytes);
    // Reads what is there (at most `capacity` bytes): the count, 0 at the end of the stream, -1 on an error
    // or a time-out.
    long read_some(char* buffer, std::size_t capacity);

private:
    friend std::optional<TcpStream> connect_tcp(const ResolvedAddress&, std::uint16_t, std::chrono::milliseconds);
    explicit TcpStream(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// Connects to `address`:`port` within `timeout`; nullopt when refused, timed out or impossible.
std::optional<TcpStream> connect_tcp(const ResolvedAddress& address, std::uint16_t port,
                                     std::chrono::milliseconds timeout);

}  // namespace platform::net
