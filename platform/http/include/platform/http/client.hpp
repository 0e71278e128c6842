#pragma once
// The program's one HTTP client: a blocking request whose response body is read incrementally, line by
// line or in pieces, while it arrives. One connection per request; redirects are followed only when the
// request asks for it (a hop limit), a body is decoded only when the request asks for it, error statuses
// come back as ordinary responses with a readable body, and the only headers sent are the ones the caller
// gives (plus Host, Content-Length and, when asked, User-Agent and Accept-Encoding).
//
// Every host is looked up through the one bounded lookup (platform/net/resolve.hpp) before anything is
// handed to libcurl: the request's cancel check and its time-outs end a lookup that never answers, and
// libcurl connects only to the addresses found. A proxy taken from the environment (http_proxy,
// https_proxy, all_proxy, no_proxy, as curl reads them) is looked up instead of the target.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::http {

// What went wrong on the wire, in the vocabulary the callers classify failures by.
enum class ErrorKind {
    ConnectionRefused,
    HostNotFound,
    TimedOut,
    WouldBlock,
    InvalidInput,  // a body whose transfer encoding cannot be decoded (a broken chunk)
    InvalidData,   // a reply that is not HTTP, or bytes the caller cannot accept
    ConnectionReset,
    ConnectionAborted,
    BrokenPipe,
    UnexpectedEof,     // the peer closed the connection before the body was complete
    PermissionDenied,  // the address guard refused the peer
    Tls,
    InvalidUrl,
    TooManyRedirects,  // the chain of redirects was longer than the request's hop limit
    Cancelled,         // the request's cancel check said to give up
    Other,
};

// The kind as a word ("ConnectionReset", "TimedOut", …), used in user-facing error texts.
std::string_view error_kind_name(ErrorKind kind);

struct HttpError {
    ErrorKind kind = ErrorKind::Other;
    std::string description;
    // The connection was up and the request on its way when the exchange failed: the peer may have acted
    // on it, so sending it again could do its work twice.
    bool request_sent = false;
};

// A value or an HttpError.
template <class T>
class [[nodiscard]] Outcome {
  public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(HttpError error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    const T& value() const& { return std::get<0>(state_); }
    const HttpError& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, HttpError> state_;
};

struct Header {
    std::string name;
    std::string value;
};

// Time limits of one request. A limit left unset does not apply.
struct Timeouts {
    std::optional<std::chrono::milliseconds> connect;
    // Longest wait for any byte of the response (headers or body) once the request is sent.
    std::optional<std::chrono::milliseconds> read;
    // Longest wait for the request body to make progress while it is being sent.
    std::optional<std::chrono::milliseconds> write;
    // Limit for the whole exchange, connection to last byte.
    std::optional<std::chrono::milliseconds> total;
};

// The address a connection is about to be opened to; the guard may refuse it (web fetch keeps the
// agent from reaching private networks this way, after name resolution and for every address tried).
struct PeerAddress {
    std::string ip;  // textual form, "127.0.0.1" or "::1"
    std::uint16_t port = 0;
    bool is_ipv6 = false;
};
using AddressGuard = std::function<bool(const PeerAddress&)>;

enum class ProxyUse { FromEnvironment, Never };

// How the body of a response with a Content-Encoding is handed over: as it came, or decoded. Decoded
// offers every encoding this client can decode in Accept-Encoding; a body in any other encoding fails when
// it is read, with an error that names the encoding.
enum class BodyEncoding { AsSent, Decoded };

struct Request {
    std::string method = "GET";
    std::string url;
    std::vector<Header> headers;
    std::string body;  // sent with Content-Length when non-empty or when the method is not GET/HEAD
    Timeouts timeouts;
    std::optional<std::string> user_agent;
    AddressGuard address_guard;  // empty: every address is allowed
    ProxyUse proxy = ProxyUse::FromEnvironment;
    // With Decoded, every size seen by a reader (a line bound, read_to_end's limit) counts decoded bytes.
    BodyEncoding body_encoding = BodyEncoding::AsSent;
    // Size of the receive buffer; the response is handed over in pieces of at most this size.
    std::size_t receive_buffer_bytes = 8 * 1024;
    // How many redirects (301, 302, 303, 307, 308 with a Location) are followed before the response is
    // handed over; 0 hands every redirect back as an ordinary response. Every hop is a GET without a body,
    // the total time-out spans the whole chain, and an Authorization header goes only to the scheme, host
    // and port of the address first requested.
    int max_redirects = 0;
    // Asked with each redirect's target before it is followed; false ends the request with InvalidUrl
    // (a download that must stay on https). Empty: every target of a followed redirect is taken.
    std::function<bool(std::string_view url)> redirect_allowed;
    // Asked at least every 100 ms while the request waits for anything (to look its host up, to connect, to
    // send, for the head or for body bytes); true ends the wait with Cancelled and closes the connection.
    // Empty: never.
    std::function<bool()> cancelled;
    // The body ends after this many bytes (decoded ones with Decoded): the transfer stops where the bytes
    // arrive, and the reader meets an ordinary end there. Empty: the whole body.
    std::optional<std::size_t> body_cut_at;
    // The addresses of the URL's host, looked up already by the caller (who checked them): the connection
    // is tried on these alone, and the host is not looked up again. Empty: the client looks the host up.
    std::vector<PeerAddress> addresses;
};

class Transfer;

// A response whose status line and headers have arrived; the body is read on demand, so a caller
// that stops reading early never holds the rest of it. Dropping the response closes the connection.
class Response {
  public:
    explicit Response(std::unique_ptr<Transfer> transfer);
    ~Response();
    Response(Response&&) noexcept;
    Response& operator=(Response&&) noexcept;

    int status() const;
    const std::vector<Header>& headers() const;
    // The first header of that name, compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;

    // The next line of the body without its "\n" or "\r\n"; none at the end of the body. A last line
    // without a line feed is returned as a line. Bytes are passed through unchecked. A line that grows past
    // max_line_bytes fails with InvalidData as soon as that many bytes arrived without a line feed, so a
    // peer's endless line costs no more memory than the bound.
    Outcome<std::optional<std::string>> read_line(std::size_t max_line_bytes = unbounded_line);
    // The same, given up at `deadline` (TimedOut) however the bytes of the line trickle in; the bytes of
    // the unfinished line stay unread.
    Outcome<std::optional<std::string>> read_line(std::size_t max_line_bytes,
                                                  std::chrono::steady_clock::time_point deadline);
    static constexpr std::size_t unbounded_line = static_cast<std::size_t>(-1);
    // Up to max_bytes of the body as they arrive (never empty); none at the end of the body.
    Outcome<std::optional<std::string>> read_some(std::size_t max_bytes);
    // The rest of the body; a body longer than limit_bytes fails with InvalidData as soon as the bytes past
    // the limit arrive.
    Outcome<std::string> read_to_end(std::size_t limit_bytes = 64 * 1024 * 1024);

  private:
    std::unique_ptr<Transfer> transfer_;
};

// Sends the request and waits for the response head. A failure to connect, to send, or to receive a
// response head is an HttpError; any status, 4xx and 5xx included, is a Response.
Outcome<Response> send(Request request);

// Whether the URL's host is a loopback name or address (localhost, 127.0.0.0/8, ::1).
bool is_loopback_url(std::string_view url);
// The URL's scheme in lower case ("https", "http"), empty when it has none.
std::string url_scheme(std::string_view url);
// Whether a Content-Encoding token (any case, "gzip", "br", …) is one that BodyEncoding::Decoded decodes.
bool decodes_content_encoding(std::string_view token);

}  // namespace platform::http
