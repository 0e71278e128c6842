/*
 * Fetches one http(s) page and returns it as plain text, following redirects by hand so that each
 * hop is checked anew. A round parses the URL, resolves the host, refuses it if one of its
 * addresses is blocked, and then connects to the addresses it has just checked. The first answer
 * that is neither a redirect nor an error is read up to a cap, made valid UTF-8, converted if it
 * is HTML, and shortened. The caller's stop function is asked between steps and handed to the
 * lookup and the transfer.
 */
#include <fmt/format.h>
#include <re2/re2.h>

#include <array>
#include <cstring>
#include <mutex>

#include "agent/tools/result_cut.hpp"
#include "agent/tools/tool_executor.hpp"
#include "agent/tools/web_tools.hpp"
#include "base/utf8.hpp"
#include "platform/http/client.hpp"
#include "platform/net/resolve.hpp"
#include "vantorel_core/text/text.hpp"

namespace agent {

using vantorel_core::ToolOutput;

namespace {

// Five MiB of decoded body, used both by the request and by the read loop.
constexpr std::size_t body_cap = 5 * 1024 * 1024;
// Counts the first request too: five redirects can be followed, and a redirect in answer to the
// sixth request ends in the failure.
constexpr int max_requests = 6;

// Only A to Z change, so the bytes of multi-byte characters stay as they are and the locale plays
// no part.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool in_v4_block(const unsigned char* a) {
    const auto prefix = [&](std::uint32_t network, int bits) {
        const std::uint32_t value = (std::uint32_t(a[0]) << 24) | (std::uint32_t(a[1]) << 16) | (std::uint32_t(a[2]) << 8) | a[3];
        // Shifting a 32-bit value by 32 is undefined, so zero bits need their own case.
        const std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t(0) << (32 - bits);
        return (value & mask) == network;
    };
    return prefix(0x00000000, 8) || prefix(0x0A000000, 8) || prefix(0x64400000, 10) || prefix(0x7F000000, 8) ||
           prefix(0xA9FE0000, 16) || prefix(0xAC100000, 12) || prefix(0xC0000000, 24) || prefix(0xC0000200, 24) ||
           prefix(0xC0A80000, 16) || prefix(0xC6120000, 15) || prefix(0xC6336400, 24) || prefix(0xCB007100, 24) ||
           prefix(0xFFFFFFFF, 32);
}

bool is_loopback(const platform::net::ResolvedAddress& a) {
    if (!a.is_ipv6) return a.bytes[0] == 127;
    static const unsigned char v6_loopback[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    return std::memcmp(a.bytes, v6_loopback, 16) == 0;
}

// The loopback exemption must come first, because is_blocked_address refuses loopback whatever the
// settings say.
bool blocked(const platform::net::ResolvedAddress& a, const WebToolSettings& settings) {
    if (settings.allow_loopback_for_tests && is_loopback(a)) return false;
    return is_blocked_address(a.text);
}

// Step 7 of the conversion: character references, decoded in one pass.
std::string decode_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] != '&') {
            out += text[at++];
            continue;
        }
        // The name and its semicolon must lie within the 12 bytes after the ampersand, which
        // bounds the search for each one. If the window would end inside a multi-byte character,
        // no decoding is tried and the ampersand stays as text.
        std::size_t window_end = std::min(text.size(), at + 1 + 12);
        std::optional<std::string> decoded;
        std::size_t consumed = 0;
        if (vantorel_core::is_char_boundary(text, window_end)) {
            std::string_view window = text.substr(at + 1, window_end - at - 1);
            std::size_t semicolon = window.find(';');
            if (semicolon != std::string_view::npos && semicolon > 0) {
                std::string_view name = window.substr(0, semicolon);
                // Two more than the name, for the ampersand and the semicolon: "&lt;" takes up
                // four bytes.
                consumed = name.size() + 2;
                // A non-breaking space becomes an ordinary one, so that the whitespace pass that
                // follows in html_to_text can fold it with its neighbours.
                if (name == "lt") decoded = "<";
                else if (name == "gt") decoded = ">";
                else if (name == "amp") decoded = "&";
                else if (name == "#39" || name == "apos") decoded = "'";
                else if (name == "quot") decoded = "\"";
                else if (name == "nbsp" || name == "#160") decoded = " ";
                else if (name.size() >= 2 && name[0] == '#') {
                    const bool hex = name.size() >= 3 && name.size() <= 11 && (name[1] == 'x' || name[1] == 'X');
                    std::string_view digits = name.substr(hex ? 2 : 1);
                    if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
                    std::uint64_t value = 0;
                    bool ok = !digits.empty();
                    for (char c : digits) {
                        int d = -1;
                        if (c >= '0' && c <= '9') d = c - '0';
                        else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                        else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                        if (d < 0) {
                            ok = false;
                            break;
                        }
                        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
                        // Testing after each digit keeps value within 32 bits, so the next
                        // multiplication cannot overflow 64.
                        if (value > 0xFFFFFFFFull) {
                            ok = false;
                            break;
                        }
                    }
                    // Surrogates and values above U+10FFFF are not characters, so such a reference
                    // stays as written. For "#x41" the loop gives 4 * 16 + 1 = 65, the letter A.
                    if (ok && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF)) {
                        std::string c;
                        vantorel_core::append_utf8(c, static_cast<char32_t>(value));
                        decoded = c;
                    }
                }
            }
        }
        if (decoded) {
            // Decoded text is not scanned again: "&amp;lt;" becomes "&lt;" and not "<".
            out += *decoded;
            at += consumed;
        } else {
            out += '&';
            ++at;
        }
    }
    return out;
}

// Trims each line and folds a run of blank lines into one: the lines "a", "", "" and " b" come out
// as "a", "" and "b". The last trim removes blank lines at both ends.
std::string assemble_lines(std::string_view text) {
    std::string out;
    int empty_run = 0;
    std::size_t start = 0;
    // The equal case lets the piece after a final line feed, or an empty text, pass through once;
    // the break below ends the loop when no line feed is left.
    while (start <= text.size()) {
        std::size_t lf = text.find('\n', start);
        std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = vantorel_core::trim(line);
        if (!line.empty()) {
            out.append(line);
            out += '\n';
            empty_run = 0;
        } else if (++empty_run == 1) {
            out += '\n';
        }
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    return std::string(vantorel_core::trim(out));
}

// Returns an empty string for forms it does not take, such as "next.html" or "?p=2", which the
// caller reports as a failed redirect.
std::string location_target(const std::string& current, const std::string& location) {
    if (location.rfind("http://", 0) == 0 || location.rfind("https://", 0) == 0) return location;
    // Must stand before the test for a single slash, which "//host/x" would also pass. Such a
    // target keeps the scheme of the current page.
    if (location.rfind("//", 0) == 0)
        return (current.rfind("https", 0) == 0 ? "https://" : "http://") + location.substr(2);
    if (location.rfind("/", 0) == 0) {
        auto target = parse_http_url(current);
        if (!target) return {};
        const char* scheme = target->https ? "https" : "http";
        const std::uint16_t default_port = target->https ? 443 : 80;
        // An IPv6 literal goes back into brackets.
        const std::string host = target->host.find(':') != std::string::npos ? "[" + target->host + "]" : target->host;
        // The port is written only where it differs from the scheme's default, so a page on port
        // 8080 redirects within port 8080.
        if (target->port == default_port) return fmt::format("{}://{}{}", scheme, host, location);
        return fmt::format("{}://{}:{}{}", scheme, host, target->port, location);
    }
    return {};
}

}  // namespace

std::string web_user_agent() { return "Mozilla/5.0 (compatible; vantorel/1.0; +https://vantorel.app)"; }

std::optional<HttpTarget> parse_http_url(std::string_view url) {
    if (url.size() < 8 || (url.size() > 8 && !vantorel_core::is_char_boundary(url, 8))) return std::nullopt;
    const std::string head = ascii_lower(url.substr(0, 8));
    HttpTarget target;
    std::string_view rest;
    if (head == "https://") {
        target.https = true;
        rest = url.substr(8);
    } else if (head.substr(0, 7) == "http://") {
        rest = url.substr(7);
    } else {
        return std::nullopt;
    }
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // The last @ ends the user info: in "a@b@host" the host is "host".
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    const std::uint16_t default_port = target.https ? 443 : 80;
    target.port = default_port;
    // A bracketed IPv6 literal with a port: "[::1]:8080".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close != std::string_view::npos && close + 1 < authority.size() && authority[close + 1] == ':') {
            std::string_view digits = authority.substr(close + 2);
            // An empty port, as in "[::1]:", also passes, since all_of is true for an empty range;
            // the default port then stays.
            bool all_digits = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (all_digits) {
                target.host = std::string(authority.substr(1, close - 1));
                // The length tests come first because stoul throws on empty text and on numbers
                // too large for its type.
                if (!digits.empty() && digits.size() <= 5 && std::stoul(std::string(digits)) <= 65535)
                    target.port = static_cast<std::uint16_t>(std::stoul(std::string(digits)));
                if (target.host.empty()) return std::nullopt;
                return target;
            }
        }
    }
    // Without the bracketed form above, the last colon splits host and port, provided only digits
    // follow it: "host:81" gives "host" and 81.
    std::size_t colon = authority.rfind(':');
    bool split = false;
    if (colon != std::string_view::npos && colon > 0 && authority[colon - 1] != ']') {
        std::string_view digits = authority.substr(colon + 1);
        split = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (split) {
            target.host = std::string(authority.substr(0, colon));
            if (!digits.empty() && digits.size() <= 5 && std::stoul(std::string(digits)) <= 65535)
                target.port = static_cast<std::uint16_t>(std::stoul(std::string(digits)));
        }
    }
    // No port was split off. For "[::1]" the last colon is followed by "1]", which is not all
    // digits, so the whole text arrives here and loses its brackets.
    if (!split) {
        std::string_view host = authority;
        while (!host.empty() && (host.front() == '[' || host.front() == ']')) host.remove_prefix(1);
        while (!host.empty() && (host.back() == '[' || host.back() == ']')) host.remove_suffix(1);
        target.host = std::string(host);
    }
    if (target.host.empty()) return std::nullopt;
    return target;
}

bool is_blocked_address(std::string_view text) {
    platform::net::ResolvedAddress a;
    // Text that does not parse as an address counts as blocked, so doubt leads to refusal.
    if (!platform::net::parse_address(std::string(text), a)) return true;
    if (!a.is_ipv6) return in_v4_block(a.bytes);
    const unsigned char* b = a.bytes;
    // The range is half open: from is tested, to is not.
    const auto zeros = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (b[i] != 0) return false;
        return true;
    };
    if (zeros(0, 15) && (b[15] == 0 || b[15] == 1)) return true;  // :: and ::1
    if ((b[0] & 0xFE) == 0xFC) return true;                       // fc00::/7
    if (b[0] == 0xFE && (b[1] & 0xC0) == 0x80) return true;       // fe80::/10
    if (zeros(0, 10) && b[10] == 0xFF && b[11] == 0xFF) return in_v4_block(b + 12);  // ::ffff:a.b.c.d
    // Forms that carry an IPv4 address inside: IPv4-compatible ::a.b.c.d, NAT64 64:ff9b::/96, 6to4 2002::/16.
    if (zeros(0, 12)) return in_v4_block(b + 12);
    static const unsigned char nat64[12] = {0x00, 0x64, 0xFF, 0x9B, 0, 0, 0, 0, 0, 0, 0, 0};
    if (std::memcmp(b, nat64, 12) == 0) return in_v4_block(b + 12);
    // In 6to4 the IPv4 address follows the first two bytes instead of standing at the end:
    // 2002:a00:1:: carries 10.0.0.1.
    if (b[0] == 0x20 && b[1] == 0x02) return in_v4_block(b + 2);
    return false;
}

// Works with patterns, not a parser, so the order counts. Head, script, style and comments go
// first, together with their contents; block tags then become line breaks, and the remaining tags
// vanish. References are decoded only after that, so "&lt;b&gt;" survives as the visible text
// "<b>" and is not removed as a tag.
std::string html_to_text(std::string_view html) {
    struct Pass {
        const char* pattern;
        const char* replacement;
    };
    static constexpr Pass passes[] = {
        {"(?is)<head[^>]*>.*?</head>", " "},
        {"(?is)<script[^>]*>.*?</script>", " "},
        {"(?is)<style[^>]*>.*?</style>", " "},
        {"(?is)<!--.*?-->", " "},
        {"(?i)</?(p|div|br|li|tr|h[1-6]|section|article|header|footer|nav|ul|ol|table|blockquote)[^>]*>", "\n"},
        {"(?s)<[^>]+>", ""},
    };
    // Compiled once, on the first call. The language makes this initialisation thread-safe, and a
    // compiled RE2 can be shared between threads.
    static const std::array<std::unique_ptr<RE2>, 7> compiled = [] {
        std::array<std::unique_ptr<RE2>, 7> out;
        for (std::size_t i = 0; i < 6; ++i) out[i] = std::make_unique<RE2>(passes[i].pattern);
        // Leaves out the line feed, which assemble_lines needs to tell the lines apart. It is kept
        // apart from the passes because it has to run after the references are decoded.
        out[6] = std::make_unique<RE2>("[ \\t\\x0b\\x0c\\r]+");
        return out;
    }();
    std::string text(html);
    for (std::size_t i = 0; i < 6; ++i) RE2::GlobalReplace(&text, *compiled[i], passes[i].replacement);
    text = decode_references(text);
    RE2::GlobalReplace(&text, *compiled[6], " ");
    return assemble_lines(text);
}

ToolOutput web_fetch_tool(const Json& arguments, const WebToolSettings& settings, const std::function<bool()>& stop) {
    auto url_it = arguments.is_object() ? arguments.find("url") : arguments.end();
    if (!arguments.is_object() || url_it == arguments.end() || !url_it->is_string()) return ToolOutput::failure("url 누락");
    if (!parse_http_url(url_it->get_ref<const std::string&>())) return ToolOutput::failure("http(s) URL 만 지원합니다");
    std::string current = url_it->get<std::string>();
    // An empty stop function is allowed and means that the call cannot be stopped.
    const auto stopped = [&] { return stop && stop(); };
    // A redirect is the only path that starts another round; all others return.
    for (int hop = 0;; ++hop) {
        if (stopped()) return ToolOutput::failure(std::string(kStoppedCallText));
        if (hop >= max_requests) return ToolOutput::failure(fmt::format("리다이렉트 {}회 초과", max_requests));
        auto target = parse_http_url(current);
        if (!target) return ToolOutput::failure("URL 파싱 실패");
        // The lookup is bounded as the connection is, and a stop ends it.
        auto resolved = platform::net::resolve_host(
            target->host, target->port,
            {std::chrono::steady_clock::now() + settings.connect_timeout, stopped});
        // Asked before the error is looked at, since a stop may be what ended the lookup and
        // should be reported as one.
        if (stopped()) return ToolOutput::failure(std::string(kStoppedCallText));
        if (auto* error = std::get_if<platform::net::ResolveError>(&resolved))
            return ToolOutput::failure(fmt::format("호스트 해석 실패({}): {}", target->host, error->message));
        const auto& addresses = std::get<std::vector<platform::net::ResolvedAddress>>(resolved);
        if (addresses.empty()) return ToolOutput::failure(fmt::format("호스트 해석 결과 없음: {}", target->host));
        // One blocked address refuses the host even if its others are public, because the
        // connection may use any address in the list.
        for (const auto& address : addresses)
            if (blocked(address, settings))
                return ToolOutput::failure(fmt::format("사설/내부 주소 접근 차단: {} → {}", target->host, address.text));

        platform::http::Request request;
        request.url = current;
        request.headers = {{"Accept", "text/html,application/json,text/plain,*/*;q=0.8"},
                           {"Accept-Language", "en-US,en;q=0.9"}};
        request.user_agent = web_user_agent();
        request.timeouts.connect = settings.connect_timeout;
        request.timeouts.total = settings.request_timeout;
        // A proxy would make the connection to the host in our place, and the address checks here
        // would then see the proxy instead.
        request.proxy = platform::http::ProxyUse::Never;
        // Static hosts and object stores serve files compressed whatever was asked; the page is read decoded,
        // and the body bound below counts decoded bytes.
        request.body_encoding = platform::http::BodyEncoding::Decoded;
        request.cancelled = stopped;
        // The addresses just checked are the ones connected to: the host is not looked up a second time.
        for (const auto& address : addresses) request.addresses.push_back({address.text, target->port, address.is_ipv6});
        // The bound holds where the bytes arrive: a small compressed body that decodes to gigabytes stops
        // being decoded there.
        request.body_cut_at = body_cap;
        // The connection itself is checked too, so a second DNS answer cannot reach a private address.
        std::string refused_address;
        // Captures locals by reference, which is sound because they outlive the send below. The
        // refused address is kept so that the failure text can name it.
        request.address_guard = [&](const platform::http::PeerAddress& peer) {
            platform::net::ResolvedAddress parsed;
            const bool ok = platform::net::parse_address(peer.ip, parsed) && !blocked(parsed, settings);
            if (!ok) refused_address = peer.ip;
            return ok;
        };
        auto sent = platform::http::send(std::move(request));
        if (!sent) {
            // A stop and a refusal by the guard both come back as a failed send, so they are told
            // apart before the general message.
            if (sent.error().kind == platform::http::ErrorKind::Cancelled)
                return ToolOutput::failure(std::string(kStoppedCallText));
            if (!refused_address.empty())
                return ToolOutput::failure(fmt::format("사설/내부 주소 접근 차단: {} → {}", target->host, refused_address));
            return ToolOutput::failure(fmt::format("요청 실패: {}", sent.error().description));
        }
        platform::http::Response& response = sent.value();
        const int status = response.status();
        if (status >= 400) return ToolOutput::failure(fmt::format("HTTP {} — 페이지를 가져오지 못함", status));
        // Each status from 300 to 399 needs a Location that location_target accepts; a 304 without
        // one fails here.
        if (status >= 300) {
            auto location = response.header("location");
            std::string next = location ? location_target(current, *location) : std::string();
            if (next.empty()) return ToolOutput::failure(fmt::format("리다이렉트({}) Location 처리 실패", status));
            // The next round parses, resolves and checks the new URL from the start, so a public
            // page cannot lead to a private host by redirect.
            current = std::move(next);
            continue;
        }
        // Media types ignore case and may carry parameters such as a charset, hence the lower case
        // and the searches within the text.
        const std::string type = ascii_lower(response.header("content-type").value_or(""));
        const bool is_html = type.find("text/html") != std::string::npos || type.find("xhtml") != std::string::npos;
        // A missing Content-Type leaves the type empty, which is accepted and read as plain text.
        const bool accepted = type.find("application/json") != std::string::npos ||
                              type.find("text/plain") != std::string::npos || type.rfind("text/", 0) == 0 || is_html ||
                              type.empty();
        if (!accepted)
            return ToolOutput::failure(fmt::format("지원하지 않는 콘텐츠 타입({}) — HTML/JSON/텍스트만 읽습니다", type));
        std::string body;
        // Each read asks only for the room that is left. A longer page is cut at the cap and still
        // used, and a piece without a value marks the end of the body.
        while (body.size() < body_cap) {
            auto piece = response.read_some(body_cap - body.size());
            if (!piece && piece.error().kind == platform::http::ErrorKind::Cancelled)
                return ToolOutput::failure(std::string(kStoppedCallText));
            if (!piece) return ToolOutput::failure(fmt::format("본문 읽기 실패: {}", piece.error().description));
            if (!piece.value()) break;
            body += *piece.value();
        }
        if (body.size() > body_cap) body.resize(body_cap);
        // The cut may fall inside a character, and the server may send other encodings; RE2
        // expects UTF-8 by default, so this comes before the HTML passes.
        std::string text = vantorel_core::to_valid_utf8(body);
        if (is_html) text = html_to_text(text);
        // The heading shows the URL that was read last, which after redirects differs from the one
        // asked for.
        return ToolOutput::success(fmt::format("# {}\n\n{}", current, cut_head_tail(vantorel_core::trim(text))));
    }
}

}  // namespace agent
