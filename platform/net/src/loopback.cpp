#include "platform/net/loopback.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace platform::net {

namespace {

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Splits the time into seconds and microseconds, as tv_usec must stay below one million: 1500 ms
// gives 1 s and 500000 us. Zero switches the time-out off, so calls may block without limit.
bool set_timeout(int fd, int option, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    return ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv) == 0;
}

// Returns 0 when the kernel has no answer; no bound TCP socket has that port, so
// LoopbackListener::bind can use it as its failure test.
std::uint16_t port_of(int fd, bool peer) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return rc == 0 ? ntohs(address.sin_port) : 0;
}

}  // namespace

LoopbackStream::LoopbackStream(LoopbackStream&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

LoopbackStream& LoopbackStream::operator=(LoopbackStream&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first, or overwriting it would leak it. The
        // self-assignment check keeps this from closing the descriptor that is about to be taken
        // over.
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LoopbackStream::~LoopbackStream() { close(); }

void LoopbackStream::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool LoopbackStream::set_read_timeout(std::chrono::milliseconds timeout) { return set_timeout(fd_, SO_RCVTIMEO, timeout); }

bool LoopbackStream::set_write_timeout(std::chrono::milliseconds timeout) {
    return set_timeout(fd_, SO_SNDTIMEO, timeout);
}

bool LoopbackStream::write_all(std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would, by default, end the process.
        ssize_t n = ::send(fd_, bytes.data() + written, bytes.size() - written, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += static_cast<std::size_t>(n);
    }
    return true;
}

long LoopbackStream::read_some(char* buffer, std::size_t capacity) {
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, capacity, 0);
        // A signal that arrives before any data is no failure, so the read starts again. A
        // time-out sets EAGAIN instead and leaves the loop as -1.
        if (n < 0 && errno == EINTR) continue;
        return static_cast<long>(n);
    }
}

std::uint16_t LoopbackStream::local_port() const { return port_of(fd_, false); }
std::uint16_t LoopbackStream::remote_port() const { return port_of(fd_, true); }

std::optional<LoopbackListener> LoopbackListener::bind(std::uint16_t port, std::string& error) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    sockaddr_in address = loopback_address(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
        // The message is taken before the close, which may change errno.
        error = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    // When port 0 was asked for, the system has picked one by now, so the real number is read back
    // for port() to report.
    std::uint16_t bound = port_of(fd, false);
    if (bound == 0) {
        error = std::strerror(errno);
        ::close(fd);
        return std::nullopt;
    }
    return LoopbackListener(fd, bound);
}

LoopbackListener::LoopbackListener(LoopbackListener&& other) noexcept : fd_(other.fd_), port_(other.port_) {
    other.fd_ = -1;
}

LoopbackListener& LoopbackListener::operator=(LoopbackListener&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.fd_;
        port_ = other.port_;
        other.fd_ = -1;
    }
    return *this;
}

LoopbackListener::~LoopbackListener() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<LoopbackStream> LoopbackListener::accept() {
    for (;;) {
        int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) return LoopbackStream(fd);
        if (errno != EINTR) return std::nullopt;
    }
}

std::optional<LoopbackStream> connect_loopback(std::uint16_t port, std::chrono::milliseconds timeout) {
    if (port == 0) return std::nullopt;
    // Non-blocking, so that connect returns at once and the wait for it can be bounded by poll.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return std::nullopt;
    // The stream owns the descriptor from here on, so each early return below closes it.
    LoopbackStream stream(fd);
    sockaddr_in address = loopback_address(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return std::nullopt;
        pollfd waiting{fd, POLLOUT, 0};
        int ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
        if (ready <= 0) return std::nullopt;
        // A socket turns writable when its connect fails as well as when it succeeds; the pending
        // socket error tells the two apart.
        int socket_error = 0;
        socklen_t length = sizeof socket_error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &socket_error, &length) != 0 || socket_error != 0)
            return std::nullopt;
    }
    // Back to blocking mode: a non-blocking socket would fail at once when no data is there, and
    // the stream's read and write time-outs would have no effect.
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return stream;
}

std::optional<unsigned> loopback_peer_uid(const LoopbackStream& stream) {
    // The peer's socket is the table row whose local end is our remote end and whose remote end is ours.
    const std::uint16_t ours = stream.local_port();
    const std::uint16_t theirs = stream.remote_port();
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // column headings
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits;
        unsigned uid = 0;
        // The user id is the eighth field, so seven are read just to get past them. A row that
        // does not parse this far is skipped.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid)) continue;
        // Endpoints are written as hexadecimal address and port, so "0100007F:1F90" gives 8080.
        // Without a colon the result is -1, which equals no port.
        auto port_in = [](const std::string& endpoint) -> long {
            auto colon = endpoint.find(':');
            return colon == std::string::npos ? -1 : std::stol(endpoint.substr(colon + 1), nullptr, 16);
        };
        // With our port 8080 and the peer's 50000, the row sought has local port C350 and remote
        // port 1F90. Our own socket's row has them the other way round and does not match.
        if (port_in(local) == theirs && port_in(remote) == ours) return uid;
    }
    return std::nullopt;
}

unsigned current_uid() { return static_cast<unsigned>(::getuid()); }

}  // namespace platform::net
