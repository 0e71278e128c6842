#pragma once
// TCP sockets on the IPv4 loopback interface, with time-outs, and the local user behind a peer.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::net {

// A connected stream. Closed when the object goes.
class LoopbackStream {
public:
    LoopbackStream() = default;
    explicit LoopbackStream(int fd) : fd_(fd) {}
    LoopbackStream(LoopbackStream&& other) noexcept;
    LoopbackStream& operator=(LoopbackStream&& other) noexcept;
    LoopbackStream(const LoopbackStream&) = delete;
    LoopbackStream& operator=(const LoopbackStream&) = delete;
    ~LoopbackStream();

    bool is_open() const { return fd_ >= 0; }
    void close();

    // Time-outs for single reads and writes; false when the option cannot be set.
    bool set_read_timeout(std::chrono::milliseconds timeout);
    bool set_write_timeout(std::chrono::milliseconds timeout);
    // Writes everything, repeating partial writes; false on an error or a time-out.
    bool write_all(std::string_view bytes);
    // Reads what is there (at most `capacity` bytes): the count, 0 at the end of the stream, -1 on an error
    // or a time-out.
    long read_some(char* buffer, std::size_t capacity);
    // Local and remote ports of the connection.
    std::uint16_t local_port() const;
    std::uint16_t remote_port() const;

private:
    int fd_ = -1;
};

// A listening socket bound to 127.0.0.1.
class LoopbackListener {
public:
    // Binds 127.0.0.1:`port` (0 lets the system choose) and listens; nullopt with `error` set on failure.
    static std::optional<LoopbackListener> bind(std::uint16_t port, std::string& error);

    LoopbackListener(LoopbackListener&& other) noexcept;
    LoopbackListener& operator=(LoopbackListener&& other) noexcept;
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;
    ~LoopbackListener();

    std::uint16_t port() const { return port_; }
    // Blocks for the next connection; nullopt when accepting failed.
    std::optional<LoopbackStream> accept();

private:
    LoopbackListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// Connects to 127.0.0.1:`port` within `timeout`; nullopt when refused, timed out or impossible.
std::optional<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout);

// The user id of the process at the other end of a loopback connection, from the kernel's socket table.
std::optional<unsigned> loopback_peer_uid(const LoopbackStream& stream);
// This process's user id.
unsigned current_uid();

}  // namespace platform::net
