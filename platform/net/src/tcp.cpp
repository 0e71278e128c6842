/*
 * Connects to an already resolved IPv4 or IPv6 address and carries bytes over the connection.
 * connect_tcp is the way to get an open TcpStream: it connects in non-blocking mode to bound the
 * wait, then hands the socket over in blocking mode, where the read and write time-outs apply. The
 * stream owns its descriptor, with -1 for none, and moving it empties the source.
 */
#include "platform/net/tcp.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform::net {

namespace {

// The remainder below a second goes into microseconds: 2250 ms gives 2 s and 250000 us. A zero
// time-out means no limit.
bool set_timeout(int fd, int option, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

}  // namespace

TcpStream::TcpStream(TcpStream&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

TcpStream::~TcpStream() { close(); }

void TcpStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool TcpStream::set_read_timeout(std::chrono::milliseconds timeout) { return set_timeout(fd_, SO_RCVTIMEO, timeout); }

bool TcpStream::set_write_timeout(std::chrono::milliseconds timeout) { return set_timeout(fd_, SO_SNDTIMEO, timeout); }

// An empty `bytes` sends nothing and so gives -1; write_all avoids this by not calling it once
// nothing is left.
long TcpStream::write_some(std::string_view bytes) {
    for (;;) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return n <= 0 ? -1 : static_cast<long>(n);
    }
}

bool TcpStream::write_all(std::string_view bytes) {
    while (!bytes.empty()) {
        long n = write_some(bytes);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

long TcpStream::read_some(char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

std::optional<TcpStream> connect_tcp(const ResolvedAddress& address, std::uint16_t port,
                                     std::chrono::milliseconds timeout) {
    // Large enough and suitably aligned for either family; `length` tells connect how much of it
    // is in use.
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (address.is_ipv6) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        // The address bytes are already in network order and are copied as they are; only the port
        // needs converting.
        std::memcpy(&v6->sin6_addr, address.bytes, 16);
        length = sizeof *v6;
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        std::memcpy(&v4->sin_addr, address.bytes, 4);
        length = sizeof *v4;
    }
    int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
    // Owns the descriptor from now on, so the failure returns below close it.
    TcpStream stream(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0) {
        // EINPROGRESS means the connect goes on in the background; other errors are final.
        if (errno != EINPROGRESS) return std::nullopt;
        pollfd waiting{fd, POLLOUT, 0};
        int ready;
        do {
            ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
        } while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
        // Being writable only means that the connect has ended. A refused connection gets here
        // too, and shows as a non-zero socket error.
        int socket_error = 0;
        socklen_t error_length = sizeof socket_error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socket_error, &error_length) != 0 || socket_error != 0)
            return std::nullopt;
    }
    // Blocking mode is restored so that reads and writes wait for their time-outs rather than fail
    // at once.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return stream;
}

}  // namespace platform::net
