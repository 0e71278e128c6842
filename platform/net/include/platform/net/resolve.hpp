#pragma once
// Name resolution through the operating system: a host (name or address literal) and a port to the
// addresses a connection would be tried on, in the resolver's order.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace platform::net {

struct ResolvedAddress {
    std::string text;  // the standard form: dotted quad, or the compressed IPv6 form
    bool is_ipv6 = false;
    unsigned char bytes[16] = {};  // 4 bytes for IPv4, 16 for IPv6
};

struct ResolveError {
    std::string message;
};

std::variant<std::vector<ResolvedAddress>, ResolveError> resolve_host(const std::string& host, std::uint16_t port);

// Parses an IPv4 or IPv6 address literal.
bool parse_address(const std::string& text, ResolvedAddress& out);

}  // namespace platform::net
