/*
 * Turns a host name or address literal into a list of addresses, without letting a slow lookup
 * hold the caller past its bounds. Literals are answered directly; a name goes to a detached
 * thread that runs the installed lookup, or getaddrinfo when none is installed. Thread and caller
 * meet in a shared PendingLookup, which lives until both have let go of it. The installed lookup
 * is process-wide and is read and replaced under installed_mutex.
 */
#include "platform/net/resolve.hpp"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace platform::net {

namespace {

ResolvedAddress from_sockaddr(const sockaddr* address) {
    ResolvedAddress out;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        out.is_ipv6 = true;
        std::memcpy(out.bytes, &v6->sin6_addr, 16);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
    } else {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        std::memcpy(out.bytes, &v4->sin_addr, 4);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    }
    out.text = text;
    return out;
}

}  // namespace

// Tries IPv4 first, then IPv6, and writes the text anew from the parsed bytes, so
// "0:0:0:0:0:0:0:1" comes out as "::1". On failure `out` is left untouched.
bool parse_address(const std::string& text, ResolvedAddress& out) {
    in_addr v4{};
    in6_addr v6{};
    char buffer[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        out = {};
        std::memcpy(out.bytes, &v4, 4);
        inet_ntop(AF_INET, &v4, buffer, sizeof buffer);
        out.text = buffer;
        return true;
    }
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) {
        out = {};
        out.is_ipv6 = true;
        std::memcpy(out.bytes, &v6, 16);
        inet_ntop(AF_INET6, &v6, buffer, sizeof buffer);
        out.text = buffer;
        return true;
    }
    return false;
}

namespace {

Resolved system_lookup(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Fixing the socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (rc != 0) return ResolveError{gai_strerror(rc)};
    std::vector<ResolvedAddress> out;
    // Other families are filtered out because from_sockaddr reads whatever is not IPv6 as IPv4.
    // The entries are copied, so the list can be freed afterwards.
    for (addrinfo* entry = found; entry != nullptr; entry = entry->ai_next)
        if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) out.push_back(from_sockaddr(entry->ai_addr));
    freeaddrinfo(found);
    return out;
}

std::mutex installed_mutex;
HostLookup& installed_lookup() {
    static HostLookup lookup;
    return lookup;
}

// The answer of one lookup, shared by its thread and the caller, who may have given up on it.
struct PendingLookup {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Resolved> answer;
};

}  // namespace

void install_host_lookup(HostLookup lookup) {
    std::lock_guard lock(installed_mutex);
    installed_lookup() = std::move(lookup);
}

Resolved resolve_host(const std::string& host, std::uint16_t port, const vantorel_core::WaitBounds& bounds) {
    if (ResolvedAddress literal; parse_address(host, literal)) return std::vector<ResolvedAddress>{literal};
    HostLookup lookup;
    {
        std::lock_guard lock(installed_mutex);
        // Copied under the lock but called outside it, so a lookup that hangs does not block
        // install_host_lookup or other callers.
        lookup = installed_lookup();
    }
    auto pending = std::make_shared<PendingLookup>();
    // Everything is captured by value, since the thread may outlive this call and the caller's
    // strings.
    std::thread([pending, lookup = std::move(lookup), host, port] {
        Resolved answer = lookup ? lookup(host, port) : system_lookup(host, port);
        std::lock_guard lock(pending->mutex);
        pending->answer = std::move(answer);
        pending->answered.notify_all();
    }).detach();
    const vantorel_core::WaitEnd end = vantorel_core::wait_in_slices(bounds, [&](std::chrono::milliseconds slice) {
        std::unique_lock lock(pending->mutex);
        // Testing the answer itself covers both a wake-up without cause and an answer that came
        // before the wait began.
        return pending->answered.wait_for(lock, slice, [&] { return pending->answer.has_value(); });
    });
    if (end == vantorel_core::WaitEnd::Stopped) return ResolveError{"lookup stopped"};
    if (end == vantorel_core::WaitEnd::TimedOut) return ResolveError{"lookup timed out"};
    // The thread may still hold the mutex just after notifying, so the answer is taken under it.
    std::lock_guard lock(pending->mutex);
    return std::move(*pending->answer);
}

}  // namespace platform::net
