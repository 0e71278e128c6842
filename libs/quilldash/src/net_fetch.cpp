// One GET of the page loader: connect, exchange, read the response, follow redirects.
#include "quilldash/net.hpp"

#include <algorithm>

namespace quilldash {

namespace {

// The lookup ends with the page's deadline, read on its clock; a lookup is bounded by the connect time-out
// as a connection is.
std::optional<platform::net::ResolvedAddress> system_resolve(const std::string& host, std::uint16_t port,
                                                             const FetchSettings& settings) {
    vantorel_core::WaitBounds bounds;
    bounds.deadline = settings.deadline.now() + settings.deadline.cut(settings.connect_timeout);
    // The deadline above was computed on this clock, so the wait has to read the same one for the
    // two times to be comparable.
    if (settings.deadline.clock) bounds.now = settings.deadline.clock;
    auto resolved = platform::net::resolve_host(host, port, bounds);
    // An error result and an empty list both mean no address. Otherwise the first address is the
    // one tried, with no fallback to the others.
    auto* addresses = std::get_if<std::vector<platform::net::ResolvedAddress>>(&resolved);
    if (addresses == nullptr || addresses->empty()) return std::nullopt;
    return addresses->front();
}

std::optional<platform::net::ResolvedAddress> address_of(const ParsedUrl& url, const FetchSettings& settings) {
    // A numeric IPv4 host is used as it stands; every other host goes to the resolver.
    platform::net::ResolvedAddress literal;
    if (platform::net::parse_address(url.host, literal) && !literal.is_ipv6) return literal;
    // A resolver supplied in the settings takes the place of the system lookup.
    return settings.resolve ? settings.resolve(url.host, url.port) : system_resolve(url.host, url.port, settings);
}

}  // namespace

std::chrono::steady_clock::time_point LoadDeadline::now() const {
    return clock ? clock() : std::chrono::steady_clock::now();
}

// Without a deadline set this is false at any time; with one, the exact moment of the deadline
// already counts as passed.
bool LoadDeadline::passed() const { return at && now() >= *at; }

// Shortens a time-out to what is left of the deadline. With a limit of 10000 ms and 300 ms left
// the result is 300 ms; 50 ms past the deadline, left is -50 and the result is 1 ms. The floor of
// 1 ms keeps zero and negative time-outs away from the socket calls.
std::chrono::milliseconds LoadDeadline::cut(std::chrono::milliseconds limit) const {
    if (!at) return limit;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*at - now());
    return std::max(std::chrono::milliseconds(1), std::min(limit, left));
}

// Sends the request, then reads until the peer closes, which the "Connection: close" header asks
// for. Bytes gathered before a close, a failed read or the deadline are returned as they are; no
// bytes at all, or more than max_bytes, give no result.
std::optional<std::string> plain_exchange(platform::net::TcpStream socket, std::string_view request,
                                          std::size_t max_bytes, const FetchSettings& settings) {
    socket.set_write_timeout(settings.deadline.cut(settings.io_timeout));
    if (!socket.write_all(request)) return std::nullopt;
    std::string response;
    char buffer[16384];
    for (;;) {
        // A peer that sends a byte now and then never runs into the read time-out: the deadline ends it.
        if (settings.deadline.passed()) break;
        // Set again in each round, because the time left shrinks as the loop runs.
        socket.set_read_timeout(settings.deadline.cut(settings.io_timeout));
        const long n = socket.read_some(buffer, sizeof buffer);
        if (n <= 0) break;
        // The subtraction cannot wrap, since this test keeps response.size() at or below
        // max_bytes. With a limit of 100 and 90 bytes held, 10 more are accepted and 11 are
        // refused.
        if (static_cast<std::size_t>(n) > max_bytes - response.size()) return std::nullopt;
        response.append(buffer, static_cast<std::size_t>(n));
    }
    if (response.empty()) return std::nullopt;
    return response;
}

std::optional<std::string> fetch_resource(std::string_view address, std::uint8_t budget) {
    return fetch_resource(address, budget, FetchSettings{});
}

// Handles one hop and calls itself for a redirect. The deadline is a fixed point in time passed
// along in settings, so a chain of redirects shares it instead of starting afresh.
std::optional<std::string> fetch_resource(std::string_view address, std::uint8_t budget,
                                          const FetchSettings& settings) {
    if (settings.deadline.passed()) return std::nullopt;
    const std::optional<ParsedUrl> url = parse_url(address);
    if (!url) return std::nullopt;
    const std::optional<platform::net::ResolvedAddress> resolved = address_of(*url, settings);
    if (!resolved) return std::nullopt;
    std::optional<platform::net::TcpStream> socket =
        platform::net::connect_tcp(*resolved, url->port, settings.deadline.cut(settings.connect_timeout));
    if (!socket) return std::nullopt;
    socket->set_read_timeout(settings.deadline.cut(settings.io_timeout));
    socket->set_write_timeout(settings.deadline.cut(settings.io_timeout));

    const std::string request = "GET " + url->path + " HTTP/1.1\r\nHost: " + url->host +
                                "\r\nUser-Agent: quilldash/0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    const std::optional<std::string> raw =
        url->scheme == "https"
            ? tls_exchange(std::move(*socket), url->host, request, tls_client_config(), max_response_bytes, settings)
            : plain_exchange(std::move(*socket), request, max_response_bytes, settings);
    if (!raw) return std::nullopt;
    std::optional<HttpResponse> response = read_response(*raw);
    if (!response) return std::nullopt;
    // A budget of 2 allows two redirects. At 0 a 3xx status falls through to the final return and
    // yields nothing; the test also keeps budget - 1 from wrapping to 255.
    if (response->status >= 300 && response->status <= 399 && budget > 0) {
        const std::optional<std::string> location = header_value(response->head, "location");
        if (!location) return std::nullopt;
        // The location is resolved against the address of this hop, not the one the chain began
        // with.
        return fetch_resource(resolve_url(address, *location), static_cast<std::uint8_t>(budget - 1), settings);
    }
    if (response->status >= 200 && response->status <= 299) return std::move(response->body);
    return std::nullopt;
}

}  // namespace quilldash
