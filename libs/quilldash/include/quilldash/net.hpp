#pragma once
// The renderer's own HTTP/1.1 loader over TCP, with TLS for https: address parsing and resolution, one GET
// with up to a budget of redirects, chunked and length-limited bodies. Every failure is simply no result.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/resolve.hpp"
#include "platform/net/tcp.hpp"

namespace quilldash {

struct ParsedUrl {
    std::string scheme;  // "http" or "https"
    std::string host;    // as written
    std::uint16_t port = 0;
    std::string path;    // starts with "/", query included
    bool operator==(const ParsedUrl&) const = default;
};

std::optional<ParsedUrl> parse_url(std::string_view address);
// `reference` (a redirect target) against the address it came from.
std::string resolve_url(std::string_view base, std::string_view reference);
// The trimmed value of the first header line whose name matches without regard to ASCII case.
std::optional<std::string> header_value(std::string_view head, std::string_view name);
std::string decode_chunked(std::string_view body);

// A response split into its head and body, with the status of its first line and the body decoded by its
// Transfer-Encoding or cut to its Content-Length.
struct HttpResponse {
    std::uint16_t status = 0;
    std::string head;
    std::string body;
};
std::optional<HttpResponse> read_response(std::string_view raw);

// The TLS client settings: the library's default suites and versions from TLS 1.2 on, peer verification on,
// a fixed set of trust anchors. Read-only once made.
class TlsClientConfig {
public:
    // A configuration trusting exactly the certificates of `pem_anchors`; null when none can be read.
    static std::shared_ptr<const TlsClientConfig> with_anchors(std::string_view pem_anchors);
    ~TlsClientConfig();
    TlsClientConfig(const TlsClientConfig&) = delete;
    TlsClientConfig& operator=(const TlsClientConfig&) = delete;

    void* native() const { return context_; }

private:
    friend const TlsClientConfig& tls_client_config();
    static std::shared_ptr<const TlsClientConfig> make(std::string_view pem_anchors, bool require_anchors);
    explicit TlsClientConfig(void* context) : context_(context) {}
    void* context_;
};

// The shared configuration, made once per process, trusting the public web roots built into the program.
const TlsClientConfig& tls_client_config();

// A response longer than this fails its load.
constexpr std::size_t max_response_bytes = 32u * 1024 * 1024;

// One end for all the loads of a page, read on an injectable clock. Without `at` it never passes.
struct LoadDeadline {
    std::optional<std::chrono::steady_clock::time_point> at;
    std::function<std::chrono::steady_clock::time_point()> clock;  // empty: the steady clock

    std::chrono::steady_clock::time_point now() const;
    bool passed() const;
    // `limit`, cut to the time left before the end (at least 1 ms, since a time-out of 0 means none).
    std::chrono::milliseconds cut(std::chrono::milliseconds limit) const;
};

// What a load may be given in place of the real network settings (tests use other resolvers and time-outs).
struct FetchSettings {
    // A host name to the one address to connect to; empty uses the system resolver's first address.
    std::function<std::optional<platform::net::ResolvedAddress>(const std::string& host, std::uint16_t port)>
        resolve;
    std::chrono::milliseconds connect_timeout{8000};
    std::chrono::milliseconds io_timeout{12000};  // for each read or write that makes no progress
    // Past it no load starts and a running one stops reading, keeping what came; every time-out above is cut
    // to the time left.
    LoadDeadline deadline;
};

// Writes the request and reads until the peer closes or the deadline of `settings` passes; nothing when no
// byte came back or the response grew past `max_bytes`. The socket is closed in every case.
std::optional<std::string> plain_exchange(platform::net::TcpStream socket, std::string_view request,
                                          std::size_t max_bytes = max_response_bytes,
                                          const FetchSettings& settings = {});
// The same through TLS with `host` (a DNS name or an IP literal) as the verified server name.
std::optional<std::string> tls_exchange(platform::net::TcpStream socket, const std::string& host,
                                        std::string_view request, const TlsClientConfig& config = tls_client_config(),
                                        std::size_t max_bytes = max_response_bytes,
                                        const FetchSettings& settings = {});

// The body of a successful GET of `address`, following up to `budget` redirects; nothing on any failure.
std::optional<std::string> fetch_resource(std::string_view address, std::uint8_t budget);
std::optional<std::string> fetch_resource(std::string_view address, std::uint8_t budget,
                                          const FetchSettings& settings);

}  // namespace quilldash
