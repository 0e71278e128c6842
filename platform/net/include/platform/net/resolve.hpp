#pragma once
// Name resolution through the operating system: a host (name or address literal) and a port to the
// addresses a connection would be tried on, in the resolver's order. The system's lookup cannot be
// interrupted (a DNS server that never answers holds it for tens of seconds), so it runs on a thread of its
// own and the caller waits for it through the one stoppable wait.

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "base/stop_wait.hpp"

namespace platform::net {

struct ResolvedAddress {
    std::string text;  // the standard form: dotted quad, or the compressed IPv6 form
    bool is_ipv6 = false;
    unsigned char bytes[16] = {};  // 4 bytes for IPv4, 16 for IPv6
};

struct ResolveError {
    std::string message;
};

using Resolved = std::variant<std::vector<ResolvedAddress>, ResolveError>;

// The lookup, ended by `bounds`: a stop or the deadline gives the wait up (the lookup's thread finishes on
// its own and its answer is dropped), with the error "lookup stopped" or "lookup timed out". An address
// literal is answered at once.
Resolved resolve_host(const std::string& host, std::uint16_t port, const vantorel_core::WaitBounds& bounds);

// What answers lookups for the whole process; empty: the operating system. Tests install a resolver that
// never answers, or one that answers as they say.
using HostLookup = std::function<Resolved(const std::string& host, std::uint16_t port)>;
void install_host_lookup(HostLookup lookup);

// Parses an IPv4 or IPv6 address literal.
bool parse_address(const std::string& text, ResolvedAddress& out);

}  // namespace platform::net
