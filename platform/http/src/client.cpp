// libcurl behind the blocking client. Each request gets its own easy handle inside a private multi
// handle, so the calling thread drives the transfer only while it waits for bytes: the body is pulled
// as the caller reads, and the idle timers (read and write) are measured here with millisecond
// precision instead of libcurl's whole-second low-speed limit.

#include "platform/http/client.hpp"

#include "body_buffer.hpp"
#include "base/stop_wait.hpp"
#include "platform/http/content_decoding.hpp"
#include "platform/net/resolve.hpp"
#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::http {

namespace {

using Clock = std::chrono::steady_clock;

// A response head is a few hundred bytes, a few KiB with many cookies; the bound keeps a peer that sends
// header lines without end from holding the request (libcurl refuses such a head too, but only as
// "Out of memory", and a single line over its own 100 KiB limit never reaches us).
constexpr std::size_t kMaxHeadBytes = 64 * 1024;
// How much of a refused head its error shows.
constexpr std::size_t kShownHeadBytes = 200;
// Decoded bytes kept for the reader before more of a compressed body is decoded, and the slice of it decoded
// at a time: what a slice decodes to above the mark is the fixed slack (deflate reaches about 1000:1).
constexpr std::size_t kUnreadBodyMark = 1024 * 1024;
constexpr std::size_t kEncodedSliceBytes = 4 * 1024;

// The first bytes of a head for an error text: line breaks written as \r and \n, other control bytes and
// bytes outside ASCII as '?', so the text stays one line whatever the peer sent.
std::string shown_head_start(std::string_view head, bool cut) {
    std::string shown;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') shown += "\\r";
        else if (c == '\n') shown += "\\n";
        else shown += byte >= 0x20 && byte < 0x7f ? c : '?';
    }
    if (cut) shown += "...";
    return shown;
}

void ensure_curl_initialised() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string_view trim_ascii(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

struct UrlParts {
    std::string scheme;
    std::string host;
};

std::optional<UrlParts> split_url(std::string_view url) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return std::nullopt;
    std::optional<UrlParts> parts;
    // Any scheme is read, so an address in an unsupported one is told from an address with none.
    if (curl_url_set(handle, CURLUPART_URL, std::string(url).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        parts.emplace();
        char* value = nullptr;
        if (curl_url_get(handle, CURLUPART_SCHEME, &value, 0) == CURLUE_OK) {
            parts->scheme = value;
            curl_free(value);
        }
        value = nullptr;
        if (curl_url_get(handle, CURLUPART_HOST, &value, 0) == CURLUE_OK) {
            parts->host = value;
            curl_free(value);
        }
    }
    curl_url_cleanup(handle);
    return parts;
}

bool is_loopback_host(std::string host) {
    for (char& c : host)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (host == "localhost" || host == "[::1]" || host == "::1")
        return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    return false;
}

std::string ascii_lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lowered;
}

long milliseconds_since(Clock::time_point since) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A host as libcurl looks it up: in ASCII (an international name in its punycode form), without the
// brackets of an IPv6 literal or a final dot, in lower case; and the port, the scheme's own when the URL
// names none.
struct HostPort {
    std::string host;
    std::uint16_t port = 0;
};

std::optional<HostPort> host_port_of(const std::string& url) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return std::nullopt;
    std::optional<HostPort> out;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* host = nullptr;
        char* port = nullptr;
        if ((curl_url_get(handle, CURLUPART_HOST, &host, CURLU_PUNYCODE) == CURLUE_OK ||
             curl_url_get(handle, CURLUPART_HOST, &host, 0) == CURLUE_OK) &&
            curl_url_get(handle, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
            std::string name = ascii_lowered(host);
            if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
                name = name.substr(1, name.size() - 2);
            while (name.size() > 1 && name.back() == '.')
                name.pop_back();
            const long number = std::strtol(port, nullptr, 10);
            if (!name.empty() && number > 0 && number <= 65535)
                out = HostPort{std::move(name), static_cast<std::uint16_t>(number)};
        }
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(handle);
    return out;
}

std::optional<std::string> environment_value(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// Whether an entry of no_proxy covers the host, as curl matches them: "*" covers every host; a name covers
// itself and the names below it (a leading dot changes nothing); an address or an address block
// ("10.0.0.0/8") covers the addresses in it.
bool no_proxy_covers(std::string_view list, const std::string& host) {
    if (trim_ascii(list) == "*")
        return true;
    platform::net::ResolvedAddress host_address;
    const bool host_is_address = platform::net::parse_address(host, host_address);
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t end = std::min(list.find_first_of(", ", at), list.size());
        std::string entry = ascii_lowered(list.substr(at, end - at));
        at = end + 1;
        if (entry.empty())
            continue;
        if (host_is_address) {
            std::string address = entry;
            int bits = host_address.is_ipv6 ? 128 : 32;
            if (const std::size_t slash = entry.find('/'); slash != std::string::npos) {
                address = entry.substr(0, slash);
                bits = std::atoi(entry.c_str() + slash + 1);
            }
            if (address.size() >= 2 && address.front() == '[' && address.back() == ']')
                address = address.substr(1, address.size() - 2);
            platform::net::ResolvedAddress block;
            if (!platform::net::parse_address(address, block) || block.is_ipv6 != host_address.is_ipv6)
                continue;
            const int width = host_address.is_ipv6 ? 128 : 32;
            if (bits < 0 || bits > width)
                continue;
            bool inside = true;
            for (int bit = 0; bit < bits && inside; ++bit) {
                const int mask = 0x80 >> (bit % 8);
                inside = (host_address.bytes[bit / 8] & mask) == (block.bytes[bit / 8] & mask);
            }
            if (inside)
                return true;
            continue;
        }
        while (!entry.empty() && entry.front() == '.')
            entry.erase(entry.begin());
        while (!entry.empty() && entry.back() == '.')
            entry.pop_back();
        if (entry.empty())
            continue;
        if (host == entry)
            return true;
        if (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
            host[host.size() - entry.size() - 1] == '.')
            return true;
    }
    return false;
}

// The proxy the environment names for a request, as curl reads it: "<scheme>_proxy" (for http only in
// lower case, as an upper-case HTTP_PROXY can be set by a web server's request), then all_proxy; none when
// no_proxy covers the host or the value is empty.
struct EnvironmentProxy {
    std::string text;  // handed to libcurl as it stands
    HostPort at;
    bool target_looked_up_here = false;  // socks4 and socks5 connect by address, found on this side
};

std::optional<EnvironmentProxy> environment_proxy(const std::string& scheme, const std::string& host) {
    const std::string lower = scheme + "_proxy";
    std::optional<std::string> value = environment_value(lower.c_str());
    if (!value && scheme != "http") {
        std::string upper = lower;
        for (char& c : upper)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        value = environment_value(upper.c_str());
    }
    if (!value)
        value = environment_value("all_proxy");
    if (!value)
        value = environment_value("ALL_PROXY");
    if (!value || trim_ascii(*value).empty())
        return std::nullopt;
    std::optional<std::string> no_proxy = environment_value("no_proxy");
    if (!no_proxy)
        no_proxy = environment_value("NO_PROXY");
    if (no_proxy && no_proxy_covers(*no_proxy, host))
        return std::nullopt;
    std::string text(trim_ascii(*value));
    std::string with_scheme = text.find("://") == std::string::npos ? "http://" + text : text;
    const std::string proxy_scheme = ascii_lowered(with_scheme.substr(0, with_scheme.find("://")));
    // curl's own default ports of a proxy: 443 for an https proxy, 1080 for every other.
    CURLU* handle = curl_url();
    std::optional<EnvironmentProxy> out;
    if (handle != nullptr &&
        curl_url_set(handle, CURLUPART_URL, with_scheme.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* port = nullptr;
        const bool has_port = curl_url_get(handle, CURLUPART_PORT, &port, 0) == CURLUE_OK;
        const std::string port_text = has_port ? std::string(port) : "";
        curl_free(port);
        curl_url_set(handle, CURLUPART_SCHEME, "http", 0);
        curl_url_set(handle, CURLUPART_PORT, has_port ? port_text.c_str() : (proxy_scheme == "https" ? "443" : "1080"), 0);
        char* url = nullptr;
        if (curl_url_get(handle, CURLUPART_URL, &url, 0) == CURLUE_OK) {
            if (auto at = host_port_of(url))
                out = EnvironmentProxy{text, *at, proxy_scheme == "socks4" || proxy_scheme == "socks5"};
            curl_free(url);
        }
    }
    curl_url_cleanup(handle);
    return out;
}

// libcurl's form of a pinned lookup: "host:port:address,address", IPv6 addresses in brackets.
std::string resolve_entry(const HostPort& at, const std::vector<std::string>& addresses) {
    std::string entry = at.host + ":" + std::to_string(at.port) + ":";
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        if (i > 0)
            entry += ',';
        entry += addresses[i].find(':') != std::string::npos ? "[" + addresses[i] + "]" : addresses[i];
    }
    return entry;
}

// A libcurl time-out text names the time its own transfer took; the caller waited since the request began
// (its host lookup and earlier redirects included), and that is the time the text names.
std::string with_time_waited(std::string description, long waited_ms) {
    const std::string waited = std::to_string(waited_ms);
    const std::size_t after = description.find("after ");
    if (after != std::string::npos) {
        std::size_t digits = after + 6, end = digits;
        while (end < description.size() && description[end] >= '0' && description[end] <= '9')
            ++end;
        if (end > digits && description.compare(end, 13, " milliseconds") == 0)
            return description.replace(digits, end - digits, waited);
    }
    return description + " (after " + waited + " milliseconds)";
}

}  // namespace

bool decodes_content_encoding(std::string_view token) {
    const std::string name = ascii_lowered(trim_ascii(token));
    return name == "identity" || make_content_decoder(name) != nullptr;
}

std::string_view error_kind_name(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::ConnectionRefused:
            return "ConnectionRefused";
        case ErrorKind::HostNotFound:
            return "HostNotFound";
        case ErrorKind::TimedOut:
            return "TimedOut";
        case ErrorKind::WouldBlock:
            return "WouldBlock";
        case ErrorKind::InvalidInput:
            return "InvalidInput";
        case ErrorKind::InvalidData:
            return "InvalidData";
        case ErrorKind::ConnectionReset:
            return "ConnectionReset";
        case ErrorKind::ConnectionAborted:
            return "ConnectionAborted";
        case ErrorKind::BrokenPipe:
            return "BrokenPipe";
        case ErrorKind::UnexpectedEof:
            return "UnexpectedEof";
        case ErrorKind::PermissionDenied:
            return "PermissionDenied";
        case ErrorKind::Tls:
            return "Tls";
        case ErrorKind::InvalidUrl:
            return "InvalidUrl";
        case ErrorKind::TooManyRedirects:
            return "TooManyRedirects";
        case ErrorKind::Cancelled:
            return "Cancelled";
        case ErrorKind::Other:
            return "Other";
    }
    return "Other";
}

bool is_loopback_url(std::string_view url) {
    auto parts = split_url(url);
    return parts && is_loopback_host(parts->host);
}

std::string url_scheme(std::string_view url) {
    auto parts = split_url(url);
    if (!parts)
        return {};
    std::string scheme = parts->scheme;
    for (char& c : scheme)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return scheme;
}

// One request in flight: the easy handle, its private multi handle and what has arrived so far.
class Transfer {
  public:
    Transfer(Request request, Clock::time_point began) : request_(std::move(request)), began_(began) {}
    ~Transfer() {
        if (multi_ != nullptr && easy_ != nullptr)
            curl_multi_remove_handle(multi_, easy_);
        if (easy_ != nullptr)
            curl_easy_cleanup(easy_);
        if (multi_ != nullptr)
            curl_multi_cleanup(multi_);
        if (header_list_ != nullptr)
            curl_slist_free_all(header_list_);
        if (resolve_list_ != nullptr)
            curl_slist_free_all(resolve_list_);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    std::optional<HttpError> start();
    std::optional<HttpError> wait_for_head();

    int status() const { return status_; }
    const std::vector<Header>& headers() const { return headers_; }
    bool connected() const { return connected_; }

    Outcome<std::optional<std::string>> read_line(std::size_t max_line_bytes, Clock::time_point deadline);
    Outcome<std::optional<std::string>> read_some(std::size_t max_bytes);
    // Fails the transfer as soon as more than `limit` bytes arrive past those read so far.
    void fail_beyond(std::size_t limit) { fail_beyond_ = body_.total() - body_.unread() + limit; }
    // A reader asks for the body: from now on the body's bytes are taken in as they come.
    void start_reading() { reading_ = true; }

  private:
    enum class Pumped { Progress, Finished, Failed, DeadlinePassed };

    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self);
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded);
    static int on_connected(void* self, char*, char*, int, int);
    static curl_socket_t on_open_socket(void* self, curlsocktype purpose, curl_sockaddr* address);

    std::optional<HttpError> configure();
    // Looks up the proxy's host, or the target's, through the bounded lookup and pins libcurl to the
    // addresses found; then sets the time-outs to what the lookup left of them.
    std::optional<HttpError> look_up_hosts();
    std::optional<HttpError> look_up(const HostPort& at, Clock::time_point deadline);
    // Hands decoded (or plain) body bytes to the reader's buffer; false once the transfer is to stop.
    bool deliver(std::string_view bytes);
    // Decodes compressed bytes that wait, while the reader keeps up; true when the reader has something new
    // (bytes, or the fault of a stream that cannot be decoded).
    bool decode_waiting();
    void check_finished_body();
    // Whether the transfer has finished and every byte of it was decoded: then the end is checked, once.
    bool body_over() {
        if (!finished_ || !encoded_.empty())
            return false;
        if (!end_checked_) {
            end_checked_ = true;
            check_finished_body();
        }
        return true;
    }
    HttpError head_too_large() const;
    // Drives the transfer until something arrives, it finishes, an idle timer runs out, the request is
    // cancelled, or the caller's deadline passes.
    Pumped pump(Clock::time_point deadline = Clock::time_point::max());
    std::optional<HttpError> idle_timeout_expired() const;
    HttpError finished_error() const;
    void check_content_encoding();
    void note_activity() { activity_at_ = Clock::now(); }
    bool cancel_requested() const { return request_.cancelled && request_.cancelled(); }

    Request request_;
    Clock::time_point began_;  // when the request began, its host lookup and earlier redirects included
    CURL* easy_ = nullptr;
    CURLM* multi_ = nullptr;
    curl_slist* header_list_ = nullptr;
    curl_slist* resolve_list_ = nullptr;
    std::optional<EnvironmentProxy> proxy_;
    char error_buffer_[CURL_ERROR_SIZE] = {};

    bool connected_ = false;
    bool upload_done_ = false;
    bool guard_refused_ = false;
    std::string refused_address_;
    Clock::time_point activity_at_ = Clock::now();

    int status_ = 0;
    int block_status_ = 0;
    bool head_complete_ = false;
    std::vector<Header> headers_;
    std::size_t head_bytes_ = 0;  // of every block of the head, interim answers included
    std::string head_start_;      // its first kShownHeadBytes, for the error of a head too large

    BodyBuffer body_;
    std::optional<ContentDecoding> decoding_;
    std::size_t encoded_bytes_ = 0;  // of the body as it came, before decoding
    bool cut_ = false;               // the body reached `body_cut_at`, and the transfer stopped there
    // A compressed body is decoded only once a reader asks for it, and only while the reader keeps up: until
    // then its bytes wait as they came, so a body never outruns the bound its reader sets.
    bool reading_ = false;
    std::string encoded_;      // compressed bytes that arrived and are not decoded yet
    bool end_checked_ = false;
    std::optional<std::size_t> fail_beyond_;

    bool finished_ = false;
    CURLcode result_ = CURLE_OK;
    long os_errno_ = 0;
    std::optional<HttpError> failure_;  // a failure of our own (an idle timer), final once set
    std::optional<HttpError> undecodable_;  // the body's encoding, when it is one this client cannot decode
};

void Transfer::check_content_encoding() {
    if (request_.body_encoding != BodyEncoding::Decoded)
        return;
    std::vector<std::string> tokens;
    for (const Header& header : headers_) {
        if (!equals_ignoring_ascii_case(header.name, "Content-Encoding"))
            continue;
        std::string_view rest = header.value;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            const std::string_view token = trim_ascii(rest.substr(0, comma));
            if (!token.empty() && !decodes_content_encoding(token)) {
                undecodable_ = HttpError{ErrorKind::InvalidData,
                                         "the body's content encoding \"" + std::string(token) + "\" cannot be decoded"};
                return;
            }
            if (!token.empty())
                tokens.emplace_back(token);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
    }
    decoding_.emplace(tokens);
}

bool Transfer::decode_waiting() {
    bool decoded = false;
    while (reading_ && !encoded_.empty() && body_.unread() < kUnreadBodyMark && !cut_ && !failure_) {
        const std::size_t slice = std::min(encoded_.size(), kEncodedSliceBytes);
        auto fault = decoding_->feed(std::string_view(encoded_.data(), slice),
                                     [this](std::string_view piece) { return deliver(piece); });
        encoded_.erase(0, slice);
        decoded = true;
        if (fault)
            failure_ = HttpError{ErrorKind::InvalidInput, *fault};
    }
    if (cut_ || failure_)
        encoded_.clear();
    return decoded && (body_.unread() > 0 || failure_);
}

bool Transfer::deliver(std::string_view bytes) {
    if (fail_beyond_ && body_.total() + bytes.size() > *fail_beyond_) {
        failure_ = HttpError{ErrorKind::InvalidData, "response body is larger than the limit"};
        return false;
    }
    if (request_.body_cut_at) {
        const std::size_t room = *request_.body_cut_at - std::min(*request_.body_cut_at, body_.total());
        if (bytes.size() > room) {
            body_.append(bytes.substr(0, room));
            cut_ = true;
            return false;
        }
    }
    body_.append(bytes);
    return true;
}

// A compressed body whose bytes stopped before the end of its stream is not the body: libcurl counts the
// transfer whole once the bytes its length names (or the last chunk) came, whatever the stream held.
void Transfer::check_finished_body() {
    if (cut_ && result_ == CURLE_WRITE_ERROR)
        result_ = CURLE_OK;
    if (result_ != CURLE_OK || cut_ || failure_ || !decoding_ || !decoding_->decodes() || encoded_bytes_ == 0)
        return;
    if (auto why = decoding_->unfinished(encoded_bytes_))
        failure_ = HttpError{ErrorKind::UnexpectedEof, *why};
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<Transfer*>(self_ptr);
    std::size_t bytes = size * count;
    self->note_activity();
    // Trailers after a chunked body come here too; only the head is bounded (libcurl bounds trailers).
    if (!self->head_complete_) {
        if (self->head_start_.size() < kShownHeadBytes)
            self->head_start_.append(data, std::min(bytes, kShownHeadBytes - self->head_start_.size()));
        self->head_bytes_ += bytes;
        if (self->head_bytes_ > kMaxHeadBytes) {
            self->failure_ = self->head_too_large();
            return 0;  // any count other than `bytes` makes libcurl abort the transfer
        }
    }
    std::string_view line = trim_ascii(std::string_view(data, bytes));
    if (line.rfind("HTTP/", 0) == 0) {
        // A new response block starts (a 1xx interim answer may come before the real one).
        self->headers_.clear();
        self->block_status_ = 0;
        std::size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            int code = 0;
            for (std::size_t i = 0; i < rest.size() && i < 3 && rest[i] >= '0' && rest[i] <= '9'; ++i)
                code = code * 10 + (rest[i] - '0');
            self->block_status_ = code;
        }
    } else if (line.empty()) {
        if (self->block_status_ >= 200) {
            self->status_ = self->block_status_;
            self->head_complete_ = true;
            self->check_content_encoding();
        }
    } else {
        std::size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            self->headers_.push_back({std::string(trim_ascii(line.substr(0, colon))),
                                      std::string(trim_ascii(line.substr(colon + 1)))});
        }
    }
    return bytes;
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* self_ptr) {
    auto* self = static_cast<Transfer*>(self_ptr);
    std::size_t bytes = size * count;
    self->note_activity();
    if (!self->head_complete_) {
        self->status_ = self->block_status_;
        self->head_complete_ = true;
    }
    // Any count other than `bytes` ends the transfer: a body cut at its bound, or bytes past a limit.
    if (self->cut_ || self->failure_)
        return 0;
    if (self->decoding_ && self->decoding_->decodes()) {
        self->encoded_bytes_ += bytes;
        self->encoded_.append(data, bytes);
        return bytes;
    }
    return self->deliver(std::string_view(data, bytes)) ? bytes : 0;
}

int Transfer::on_progress(void* self_ptr, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploaded) {
    auto* self = static_cast<Transfer*>(self_ptr);
    // Non-zero makes libcurl abort the transfer where it stands, a connection attempt included.
    if (self->cancel_requested())
        return 1;
    if (!self->upload_done_ && self->connected_) {
        if (uploaded >= static_cast<curl_off_t>(self->request_.body.size())) {
            self->upload_done_ = true;
            self->note_activity();
        }
    }
    return 0;
}

int Transfer::on_connected(void* self_ptr, char*, char*, int, int) {
    auto* self = static_cast<Transfer*>(self_ptr);
    self->connected_ = true;
    if (self->request_.body.empty())
        self->upload_done_ = true;
    self->note_activity();
    return CURL_PREREQFUNC_OK;
}

curl_socket_t Transfer::on_open_socket(void* self_ptr, curlsocktype purpose, curl_sockaddr* address) {
    auto* self = static_cast<Transfer*>(self_ptr);
    if (purpose == CURLSOCKTYPE_IPCXN && self->request_.address_guard) {
        PeerAddress peer;
        char text[INET6_ADDRSTRLEN] = {};
        if (address->family == AF_INET) {
            const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address->addr);
            inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
            peer.port = ntohs(v4->sin_port);
        } else if (address->family == AF_INET6) {
            const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address->addr);
            inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
            peer.port = ntohs(v6->sin6_port);
            peer.is_ipv6 = true;
        }
        peer.ip = text;
        if (!self->request_.address_guard(peer)) {
            self->guard_refused_ = true;
            self->refused_address_ = peer.ip;
            return CURL_SOCKET_BAD;
        }
    }
    // Close-on-exec, so a program started meanwhile never holds the connection open after we close it.
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

std::optional<HttpError> Transfer::configure() {
    for (const Header& header : request_.headers) {
        // A line break would end the header early, and a NUL would cut it short where it is handed on as
        // a C string: the header is refused rather than sent other than asked.
        auto cannot_be_sent = [](const std::string& s) {
            return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
        };
        if (cannot_be_sent(header.name) || cannot_be_sent(header.value) || header.name.empty())
            return HttpError{ErrorKind::InvalidInput, "header name or value contains a line break or NUL"};
    }
    auto caller_sets = [&](std::string_view name) {
        return std::any_of(request_.headers.begin(), request_.headers.end(),
                           [&](const Header& h) { return equals_ignoring_ascii_case(h.name, name); });
    };
    for (const Header& header : request_.headers)
        header_list_ = curl_slist_append(header_list_, (header.name + ": " + header.value).c_str());
    // libcurl adds these on its own; an empty value removes them.
    if (!caller_sets("Expect"))
        header_list_ = curl_slist_append(header_list_, "Expect:");
    if (!caller_sets("Accept"))
        header_list_ = curl_slist_append(header_list_, "Accept:");
    if (!caller_sets("Content-Type"))
        header_list_ = curl_slist_append(header_list_, "Content-Type:");
    if (request_.body_encoding == BodyEncoding::Decoded && !caller_sets("Accept-Encoding"))
        header_list_ = curl_slist_append(
            header_list_, ("Accept-Encoding: " + std::string(offered_content_encodings())).c_str());

    // libcurl takes an address without a scheme as plain http: a token meant for "https" would go out
    // unencrypted. Only an address that names its scheme is sent.
    const std::string scheme = url_scheme(request_.url);
    if (scheme != "http" && scheme != "https") {
        if (scheme.empty())
            return HttpError{ErrorKind::InvalidUrl, "the address names no http:// or https:// scheme"};
        return HttpError{ErrorKind::InvalidUrl, "the address's scheme \"" + scheme + "\" is not http or https"};
    }
    curl_easy_setopt(easy_, CURLOPT_URL, request_.url.c_str());
    curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy_, CURLOPT_FAILONERROR, 0L);
    curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_);
    curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, header_list_);
    curl_easy_setopt(easy_, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy_, CURLOPT_BUFFERSIZE,
                     static_cast<long>(std::max<std::size_t>(
                         1024, std::min<std::size_t>(request_.receive_buffer_bytes, CURL_MAX_READ_SIZE))));
    curl_easy_setopt(easy_, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
    curl_easy_setopt(easy_, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
    curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy_, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
    curl_easy_setopt(easy_, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy_, CURLOPT_PREREQFUNCTION, &Transfer::on_connected);
    curl_easy_setopt(easy_, CURLOPT_PREREQDATA, this);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &Transfer::on_open_socket);
    curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, this);
    if (request_.user_agent)
        curl_easy_setopt(easy_, CURLOPT_USERAGENT, request_.user_agent->c_str());
    // Bodies are decoded here, as they arrive (Transfer::on_body), never by libcurl: its decoders hand over
    // all they make from one read at once and cannot tell a stream that stopped early.
    curl_easy_setopt(easy_, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy_, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    // The proxy is chosen here, from the environment as libcurl would, so that its host is the one looked up;
    // libcurl is told that choice and reads no variable of its own.
    if (request_.proxy == ProxyUse::FromEnvironment && !is_loopback_url(request_.url))
        if (auto target = host_port_of(request_.url))
            proxy_ = environment_proxy(scheme, target->host);
    curl_easy_setopt(easy_, CURLOPT_PROXY, proxy_ ? proxy_->text.c_str() : "");
    curl_easy_setopt(easy_, CURLOPT_NOPROXY, "");
#if LIBCURL_VERSION_NUM >= 0x075700
    // Should libcurl ever start a lookup of its own, a cancelled transfer leaves its thread behind instead
    // of waiting for it.
    curl_easy_setopt(easy_, CURLOPT_QUICK_EXIT, 1L);
#endif

    const std::string& method = request_.method;
    if (method == "GET") {
        curl_easy_setopt(easy_, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl_easy_setopt(easy_, CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy_, CURLOPT_POST, 1L);
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
        curl_easy_setopt(easy_, CURLOPT_POSTFIELDS, request_.body.data());
        if (method != "POST")
            curl_easy_setopt(easy_, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    return std::nullopt;
}

std::optional<HttpError> Transfer::start() {
    ensure_curl_initialised();
    easy_ = curl_easy_init();
    multi_ = curl_multi_init();
    if (easy_ == nullptr || multi_ == nullptr)
        return HttpError{ErrorKind::Other, "HTTP client could not start"};
    if (auto error = configure())
        return error;
    if (auto error = look_up_hosts())
        return error;
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK)
        return HttpError{ErrorKind::Other, "HTTP client could not start the transfer"};
    note_activity();
    return std::nullopt;
}

std::optional<HttpError> Transfer::look_up(const HostPort& at, Clock::time_point deadline) {
    const platform::net::Resolved found =
        platform::net::resolve_host(at.host, at.port, {deadline, [this] { return cancel_requested(); }});
    if (const auto* error = std::get_if<platform::net::ResolveError>(&found)) {
        if (cancel_requested())
            return HttpError{ErrorKind::Cancelled, "the request was cancelled"};
        if (Clock::now() >= deadline)
            return HttpError{ErrorKind::TimedOut, "resolving " + at.host + " timed out after " +
                                                      std::to_string(milliseconds_since(began_)) + " milliseconds"};
        return HttpError{ErrorKind::HostNotFound, "could not resolve host " + at.host + ": " + error->message};
    }
    const auto& addresses = std::get<std::vector<platform::net::ResolvedAddress>>(found);
    if (addresses.empty())
        return HttpError{ErrorKind::HostNotFound, "could not resolve host " + at.host + ": no address"};
    platform::net::ResolvedAddress literal;
    if (platform::net::parse_address(at.host, literal))
        return std::nullopt;  // libcurl looks nothing up for an address
    std::vector<std::string> texts;
    for (const auto& address : addresses)
        texts.push_back(address.text);
    resolve_list_ = curl_slist_append(resolve_list_, resolve_entry(at, texts).c_str());
    return std::nullopt;
}

std::optional<HttpError> Transfer::look_up_hosts() {
    const Clock::time_point started = Clock::now();
    std::optional<std::chrono::milliseconds> bound = request_.timeouts.connect;
    if (request_.timeouts.total)
        bound = bound ? std::min(*bound, *request_.timeouts.total) : *request_.timeouts.total;
    const Clock::time_point deadline = bound ? started + *bound : Clock::time_point::max();
    const std::optional<HostPort> target = host_port_of(request_.url);
    if (!target)
        return HttpError{ErrorKind::InvalidUrl, "the address names no host"};
    if (proxy_) {
        if (auto error = look_up(proxy_->at, deadline))
            return error;
    }
    if (!proxy_ || proxy_->target_looked_up_here) {
        if (!request_.addresses.empty() && !proxy_) {
            std::vector<std::string> texts;
            for (const PeerAddress& address : request_.addresses)
                texts.push_back(address.ip);
            resolve_list_ = curl_slist_append(resolve_list_, resolve_entry(*target, texts).c_str());
        } else if (auto error = look_up(*target, deadline)) {
            return error;
        }
    }
    if (resolve_list_ != nullptr)
        curl_easy_setopt(easy_, CURLOPT_RESOLVE, resolve_list_);
    // The lookup took its share of the time-outs: libcurl gets what is left of them.
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
    const auto left = [&](std::chrono::milliseconds limit) {
        return static_cast<long>(std::max<std::chrono::milliseconds::rep>((limit - spent).count(), 1));
    };
    if (request_.timeouts.connect)
        curl_easy_setopt(easy_, CURLOPT_CONNECTTIMEOUT_MS, left(*request_.timeouts.connect));
    if (request_.timeouts.total)
        curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, left(*request_.timeouts.total));
    return std::nullopt;
}

std::optional<HttpError> Transfer::idle_timeout_expired() const {
    if (!connected_)
        return std::nullopt;  // libcurl's connect time-out covers this phase
    auto idle = Clock::now() - activity_at_;
    if (!upload_done_) {
        if (request_.timeouts.write && idle >= *request_.timeouts.write)
            return HttpError{ErrorKind::TimedOut, "timed out while sending the request"};
    } else if (request_.timeouts.read && idle >= *request_.timeouts.read) {
        return HttpError{ErrorKind::TimedOut, "timed out reading the response"};
    }
    return std::nullopt;
}

Transfer::Pumped Transfer::pump(Clock::time_point deadline) {
    if (decode_waiting())
        return failure_ ? Pumped::Failed : Pumped::Progress;
    if (failure_)
        return Pumped::Failed;
    if (finished_) {
        if (body_over())
            return failure_ ? Pumped::Failed : Pumped::Finished;
        return Pumped::Finished;  // the head's wait: the compressed bytes wait for a reader
    }
    std::size_t before = body_.total();
    std::size_t encoded_before = encoded_bytes_;
    bool head_before = head_complete_;
    Pumped pumped = Pumped::Progress;
    const vantorel_core::WaitEnd end = vantorel_core::wait_in_slices(
        {deadline, [this] { return cancel_requested(); }}, [&](std::chrono::milliseconds slice) {
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    finished_ = true;
                    result_ = message->data.result;
                    curl_easy_getinfo(easy_, CURLINFO_OS_ERRNO, &os_errno_);
                }
            }
            // A callback of ours refused what arrived (a head too large): its reason stands, not libcurl's.
            if (failure_) {
                pumped = Pumped::Failed;
                return true;
            }
            if (body_.total() != before || encoded_bytes_ != encoded_before || head_complete_ != head_before) {
                pumped = Pumped::Progress;
                return true;
            }
            if (finished_) {
                pumped = Pumped::Finished;
                return true;
            }
            if (auto expired = idle_timeout_expired()) {
                failure_ = std::move(expired);
                pumped = Pumped::Failed;
                return true;
            }
            auto wait = slice;
            if (connected_) {
                auto limit = upload_done_ ? request_.timeouts.read : request_.timeouts.write;
                if (limit) {
                    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        *limit - (Clock::now() - activity_at_));
                    wait = std::clamp(left + std::chrono::milliseconds(1), std::chrono::milliseconds(1), wait);
                }
            }
            curl_multi_poll(multi_, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            return false;
        });
    if (end == vantorel_core::WaitEnd::Stopped) {
        failure_ = HttpError{ErrorKind::Cancelled, "the request was cancelled"};
        return Pumped::Failed;
    }
    if (end == vantorel_core::WaitEnd::TimedOut)
        return Pumped::DeadlinePassed;
    return pumped;
}

HttpError Transfer::head_too_large() const {
    return {ErrorKind::InvalidData, "response head larger than " + std::to_string(kMaxHeadBytes) +
                                        " bytes, beginning \"" +
                                        shown_head_start(head_start_, head_bytes_ > head_start_.size()) + "\""};
}

HttpError Transfer::finished_error() const {
    std::string description =
        error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(result_);
    if (guard_refused_)
        return {ErrorKind::PermissionDenied, "connection to " + refused_address_ + " is not allowed"};
    // libcurl's own limits on a head (a line over 100 KiB, a head over 300 KiB) end it as out of memory.
    if (result_ == CURLE_OUT_OF_MEMORY && !head_complete_ && head_bytes_ > 0) return head_too_large();
    ErrorKind kind = ErrorKind::Other;
    switch (result_) {
        case CURLE_COULDNT_CONNECT:
            kind = os_errno_ == ECONNREFUSED ? ErrorKind::ConnectionRefused
                   : os_errno_ == ETIMEDOUT  ? ErrorKind::TimedOut
                                             : ErrorKind::Other;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            kind = ErrorKind::HostNotFound;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            kind = ErrorKind::TimedOut;
            description = with_time_waited(std::move(description), milliseconds_since(began_));
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            kind = ErrorKind::Cancelled;
            break;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            kind = ErrorKind::InvalidUrl;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
            kind = ErrorKind::Tls;
            break;
        case CURLE_PARTIAL_FILE:
        case CURLE_GOT_NOTHING:
            kind = ErrorKind::UnexpectedEof;
            break;
        case CURLE_BAD_CONTENT_ENCODING:
            kind = ErrorKind::InvalidInput;
            break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM:
            kind = ErrorKind::InvalidData;
            break;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            // libcurl reports an undecodable chunk as a receive error; its text names the encoding.
            if (description.find("chunked-encoding") != std::string::npos ||
                description.find("chunked-encoded") != std::string::npos)
                kind = ErrorKind::InvalidInput;
            else if (os_errno_ == ECONNRESET)
                kind = ErrorKind::ConnectionReset;
            else if (os_errno_ == ECONNABORTED)
                kind = ErrorKind::ConnectionAborted;
            else if (os_errno_ == EPIPE)
                kind = ErrorKind::BrokenPipe;
            break;
        default:
            break;
    }
    return {kind, description};
}

std::optional<HttpError> Transfer::wait_for_head() {
    while (!head_complete_) {
        Pumped pumped = pump();
        if (pumped == Pumped::Failed)
            return failure_;
        if (pumped == Pumped::Finished && !head_complete_) {
            if (result_ == CURLE_OK)
                return HttpError{ErrorKind::InvalidData, "response without a status line"};
            return finished_error();
        }
    }
    return std::nullopt;
}

Outcome<std::optional<std::string>> Transfer::read_line(std::size_t max_line_bytes, Clock::time_point deadline) {
    // Each read waits for its own bytes: the idle timer starts when the caller asks.
    note_activity();
    start_reading();
    if (undecodable_)
        return *undecodable_;
    const auto too_long = [max_line_bytes] {
        return HttpError{ErrorKind::InvalidData, "line longer than " + std::to_string(max_line_bytes) + " bytes"};
    };
    for (;;) {
        if (auto line = body_.next_line()) {
            if (line->size() > max_line_bytes)
                return too_long();
            return std::optional<std::string>(std::move(*line));
        }
        // No line feed among the unread bytes: they are all one line, already past the bound.
        if (body_.unread() > max_line_bytes)
            return too_long();
        const bool over = body_over();  // checks a compressed body's end once its last byte came
        if (failure_)
            return *failure_;
        if (over) {
            if (result_ != CURLE_OK)
                return finished_error();
            if (body_.unread() == 0)
                return std::optional<std::string>();
            return std::optional<std::string>(body_.take_last_line());
        }
        const Pumped pumped = pump(deadline);
        if (pumped == Pumped::Failed)
            return *failure_;
        // The bytes of a line begun stay unread: a later read with a later deadline may still finish it.
        if (pumped == Pumped::DeadlinePassed)
            return HttpError{ErrorKind::TimedOut, "the read's deadline passed"};
    }
}

Outcome<std::optional<std::string>> Transfer::read_some(std::size_t max_bytes) {
    note_activity();
    start_reading();
    if (undecodable_)
        return *undecodable_;
    max_bytes = std::max<std::size_t>(max_bytes, 1);
    for (;;) {
        if (body_.unread() > 0)
            return std::optional<std::string>(body_.take_some(max_bytes));
        const bool over = body_over();  // checks a compressed body's end once its last byte came
        if (failure_)
            return *failure_;
        if (over) {
            if (result_ != CURLE_OK)
                return finished_error();
            return std::optional<std::string>();
        }
        if (pump() == Pumped::Failed)
            return *failure_;
    }
}

Response::Response(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
Response::~Response() = default;
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;

int Response::status() const {
    return transfer_->status();
}
const std::vector<Header>& Response::headers() const {
    return transfer_->headers();
}

std::optional<std::string> Response::header(std::string_view name) const {
    for (const Header& header : transfer_->headers())
        if (equals_ignoring_ascii_case(header.name, name))
            return header.value;
    return std::nullopt;
}

Outcome<std::optional<std::string>> Response::read_line(std::size_t max_line_bytes) {
    return transfer_->read_line(max_line_bytes, Clock::time_point::max());
}
Outcome<std::optional<std::string>> Response::read_line(std::size_t max_line_bytes,
                                                         std::chrono::steady_clock::time_point deadline) {
    return transfer_->read_line(max_line_bytes, deadline);
}
Outcome<std::optional<std::string>> Response::read_some(std::size_t max_bytes) {
    return transfer_->read_some(max_bytes);
}

Outcome<std::string> Response::read_to_end(std::size_t limit_bytes) {
    transfer_->fail_beyond(limit_bytes);
    std::string body;
    for (;;) {
        auto piece = transfer_->read_some(64 * 1024);
        if (!piece)
            return piece.error();
        if (!piece.value())
            return body;
        if (body.size() + piece.value()->size() > limit_bytes)
            return HttpError{ErrorKind::InvalidData, "response body is larger than the limit"};
        body += *piece.value();
    }
}

namespace {

Outcome<Response> send_once(Request request, Clock::time_point began) {
    auto transfer = std::make_unique<Transfer>(std::move(request), began);
    if (auto error = transfer->start())
        return *error;
    if (auto error = transfer->wait_for_head()) {
        error->request_sent = transfer->connected();
        return *error;
    }
    return Response(std::move(transfer));
}

bool is_followed_redirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Scheme, host and port (the scheme's default when the URL names none), all in lower case.
std::optional<std::string> origin_of(const std::string& url) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return std::nullopt;
    std::optional<std::string> origin;
    if (curl_url_set(handle, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        std::string text;
        bool complete = true;
        for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
            char* value = nullptr;
            if (curl_url_get(handle, part, &value, part == CURLUPART_PORT ? CURLU_DEFAULT_PORT : 0) !=
                CURLUE_OK) {
                complete = false;
                break;
            }
            text += value;
            text += '|';
            curl_free(value);
        }
        if (complete) {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c - 'A' + 'a');
            origin = std::move(text);
        }
    }
    curl_url_cleanup(handle);
    return origin;
}

// The Location of a redirect resolved against the address that answered with it.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
    CURLU* handle = curl_url();
    if (handle == nullptr)
        return std::nullopt;
    std::optional<std::string> resolved;
    if (curl_url_set(handle, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(handle, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        char* value = nullptr;
        if (curl_url_get(handle, CURLUPART_URL, &value, 0) == CURLUE_OK) {
            resolved = value;
            curl_free(value);
        }
    }
    curl_url_cleanup(handle);
    return resolved;
}

}  // namespace

Outcome<Response> send(Request request) {
    if (request.max_redirects <= 0)
        return send_once(std::move(request), Clock::now());
    const Clock::time_point started = Clock::now();
    const std::optional<std::chrono::milliseconds> total = request.timeouts.total;
    const std::optional<std::string> first_origin = origin_of(request.url);
    for (int hops = 0;; ++hops) {
        Request hop = request;
        if (total) {
            auto left =
                *total - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
            if (left <= std::chrono::milliseconds(0))
                return HttpError{ErrorKind::TimedOut, "timed out following redirects"};
            hop.timeouts.total = left;
        }
        auto sent = send_once(std::move(hop), started);
        if (!sent || !is_followed_redirect(sent.value().status()))
            return sent;
        std::optional<std::string> location = sent.value().header("location");
        if (!location)
            return sent;
        if (hops >= request.max_redirects)
            return HttpError{ErrorKind::TooManyRedirects,
                             "more than " + std::to_string(request.max_redirects) + " redirects"};
        std::optional<std::string> next = resolve_location(request.url, *location);
        if (!next)
            return HttpError{ErrorKind::InvalidUrl, "redirect to an unusable address: " + *location};
        if (request.redirect_allowed && !request.redirect_allowed(*next))
            return HttpError{ErrorKind::InvalidUrl, "redirect to an address that is not allowed: " + *next};
        request.url = std::move(*next);
        request.method = "GET";
        request.body.clear();
        if (!first_origin || origin_of(request.url) != first_origin) {
            std::erase_if(request.headers, [](const Header& h) {
                return equals_ignoring_ascii_case(h.name, "Authorization");
            });
        }
    }
}

}  // namespace platform::http
