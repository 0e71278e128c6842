/*
 * Runs the TCP client against real sockets on the loopback interface: an exchange over IPv4, a
 * connect over IPv6 and a refused connect. The cases take a port the system picks, so parallel
 * runs do not collide. The 30-second limits only keep a broken run from hanging.
 */
#include "platform/net/tcp.hpp"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "platform/net/loopback.hpp"

namespace platform::net {
namespace {

// Throws on a bad literal, so a typing error in a test ends it with the text at fault.
ResolvedAddress address(const char* text) {
    ResolvedAddress out;
    if (!parse_address(text, out)) throw std::runtime_error(text);
    return out;
}

TEST(TcpStream, ConnectsOverIpv4AndExchangesBytes) {
    std::string error;
    auto listener = LoopbackListener::bind(0, error);
    ASSERT_TRUE(listener) << error;
    std::thread server([&] {
        auto peer = listener->accept();
        char buffer[16];
        long n = peer->read_some(buffer, sizeof buffer);
        // A failed read gives a negative count, which is turned into an empty string here instead
        // of a huge size.
        peer->write_all(std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0)) + "!");
    });
    auto stream = connect_tcp(address("127.0.0.1"), listener->port(), std::chrono::seconds(30));
    ASSERT_TRUE(stream);
    EXPECT_TRUE(stream->set_read_timeout(std::chrono::seconds(30)));
    EXPECT_TRUE(stream->set_write_timeout(std::chrono::seconds(30)));
    EXPECT_TRUE(stream->write_all("ping"));
    std::string got;
    char buffer[16];
    // The loop ends only when the server's side closes or a read fails, so the answer may arrive
    // in several pieces.
    for (long n; (n = stream->read_some(buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
    EXPECT_EQ(got, "ping!");
    server.join();
}

TEST(TcpStream, ConnectsOverIpv6) {
    int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 bound{};
    bound.sin6_family = AF_INET6;
    bound.sin6_addr = in6addr_loopback;
    socklen_t length = sizeof bound;
    // A machine without IPv6 skips the test instead of failing it.
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(fd, 1) != 0) {
        if (fd >= 0) ::close(fd);
        GTEST_SKIP() << "no IPv6 loopback here";
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    // Nobody calls accept: the kernel completes the connection from the listen backlog.
    auto stream = connect_tcp(address("::1"), ntohs(bound.sin6_port), std::chrono::seconds(30));
    EXPECT_TRUE(stream);
    ::close(fd);
}

TEST(TcpStream, RefusedConnectionIsNothing) {
    std::string error;
    std::uint16_t port;
    {
        auto listener = LoopbackListener::bind(0, error);
        ASSERT_TRUE(listener);
        // The number outlives the listener, so the connect below meets a port just given up.
        port = listener->port();
    }
    EXPECT_FALSE(connect_tcp(address("127.0.0.1"), port, std::chrono::seconds(30)));
}

}  // namespace
}  // namespace platform::net
