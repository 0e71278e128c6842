// Address parsing, header lookup and response decoding of the page loader.
#include <limits>

#include "quilldash/net.hpp"
#include "base/utf8.hpp"
#include "vantorel_core/text/text.hpp"
#include "words.hpp"

namespace quilldash {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (vantorel_core::ascii_lower(a[i]) != vantorel_core::ascii_lower(b[i])) return false;
    return true;
}

// An optional "+" and one or more ASCII digits, within `limit`.
std::optional<std::uint64_t> unsigned_decimal(std::string_view text, std::uint64_t limit) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_ascii_digit(c)) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Tested after each digit, so "70000" against a limit of 65535 is refused at its fifth
        // digit.
        if (value > limit) return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> unsigned_hex(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        int digit;
        if (is_ascii_digit(c)) digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        // Beyond this bound the multiplication by 16 would push out the top bits. A value at the
        // bound still fits with any digit added, and leading zeros cost nothing. For "1a" the
        // value goes from 1 to 1 * 16 + 10 = 26.
        if (value > (std::numeric_limits<std::uint64_t>::max() >> 4)) return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
    }
    return value;
}

std::uint16_t default_port(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

// The lines of a head, split at line feeds with a carriage return before each removed.
template <class Visit>
void for_each_line(std::string_view head, Visit&& visit) {
    std::size_t start = 0;
    // The "<=" lets start equal the size, so an empty head, or one that ends in a line feed, still
    // yields a last empty line.
    while (start <= head.size()) {
        std::size_t end = head.find('\n', start);
        std::string_view line = head.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // The visitor returns true to go on and false to stop early.
        if (!visit(line)) return;
        if (end == std::string_view::npos) return;
        start = end + 1;
    }
}

}  // namespace

// Splits an http or https address into its parts. After the scheme, "u@h:8443/a?b#c" gives host
// "h", port 8443 and path "/a?b": the query stays in the path, while user information and fragment
// are dropped. The scheme is lowercased; the host keeps its letter case.
std::optional<ParsedUrl> parse_url(std::string_view address) {
    const std::size_t separator = address.find("://");
    if (separator == std::string_view::npos) return std::nullopt;
    ParsedUrl url;
    url.scheme = vantorel_core::to_lower(address.substr(0, separator));
    if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
    std::string_view rest = address.substr(separator + 3);
    // The fragment goes first, so a slash inside it cannot be taken for the start of the path.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    url.path = slash == std::string_view::npos ? "/" : std::string(rest.substr(slash));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    url.port = default_port(url.scheme);
    std::string_view host = authority;
    // Text after the last colon is a port only if it is one or more digits. The host "[::1]" has
    // "1]" there, so it stays whole and the default port applies.
    if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        const std::string_view digits = authority.substr(colon + 1);
        bool all_digits = !digits.empty();
        for (char c : digits) all_digits = all_digits && is_ascii_digit(c);
        if (all_digits) {
            std::uint64_t port = 0;
            for (char c : digits) {
                port = port * 10 + static_cast<std::uint64_t>(c - '0');
                // Checking after each digit keeps the value small however long the digit string
                // is. A port such as 65536 rejects the whole address.
                if (port > 65535) return std::nullopt;
            }
            host = authority.substr(0, colon);
            url.port = static_cast<std::uint16_t>(port);
        }
    }
    if (host.empty()) return std::nullopt;
    url.host = std::string(host);
    return url;
}

// Builds the address a reference points to, as seen from base. A reference with its own scheme, or
// a base that does not parse, returns the reference unchanged.
std::string resolve_url(std::string_view base, std::string_view reference) {
    if (reference.find("://") != std::string_view::npos) return std::string(reference);
    const std::optional<ParsedUrl> url = parse_url(base);
    if (!url) return std::string(reference);
    // The port is written only when it differs from the scheme's default: http on 80 gives "h", on
    // 8080 "h:8080". User information of the base is not carried over, since parse_url drops it.
    const std::string authority =
        url->port == default_port(url->scheme) ? url->host : url->host + ":" + std::to_string(url->port);
    // This test must come before the one for a single slash, which would match these references
    // too and put the base's host in front.
    if (reference.substr(0, 2) == "//") return url->scheme + "://" + std::string(reference.substr(2));
    if (!reference.empty() && reference.front() == '/') return url->scheme + "://" + authority + std::string(reference);
    // The last segment of the base path is replaced: from "/a/b.html", the reference "c.css" finds
    // the last slash at 2, keeps "/a" and gives "/a/c.css". From "/x" the directory is empty and
    // the result is "/c.css".
    const std::size_t last_slash = url->path.rfind('/');
    const std::string directory = url->path.substr(0, last_slash == std::string::npos ? 0 : last_slash);
    return url->scheme + "://" + authority + directory + "/" + std::string(reference);
}

// Returns the trimmed value of the first header with this name, ignoring ASCII case; later
// duplicates are not looked at. A header with an empty value gives an empty string, which differs
// from no header. Lines without a colon are passed over.
std::optional<std::string> header_value(std::string_view head, std::string_view name) {
    std::optional<std::string> found;
    for_each_line(head, [&](std::string_view line) {
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) return true;
        if (!equals_ignoring_ascii_case(vantorel_core::trim(line.substr(0, colon)), name)) return true;
        found = std::string(vantorel_core::trim(line.substr(colon + 1)));
        return false;
    });
    return found;
}

// Joins the data of the chunks and stops at the zero chunk or the first size it cannot read,
// keeping what it has. For "4\r\nWiki\r\n0\r\n\r\n" the data starts at 3, the next position is 3 +
// 4 + 2 = 9, and the 0 there ends the loop with "Wiki".
std::string decode_chunked(std::string_view body) {
    std::string out;
    std::size_t position = 0;
    while (body.size() - position >= 2) {
        const std::size_t line_end = body.find("\r\n", position);
        if (line_end == std::string_view::npos) break;
        std::string_view size_line = body.substr(position, line_end - position);
        // An emptied size line is refused by unsigned_hex, so such a line ends the decoding.
        if (!vantorel_core::is_valid_utf8(size_line)) size_line = {};
        size_line = vantorel_core::trim(size_line);
        // Chunk extensions are cut off: "1a;name=v" becomes "1a", which is 26 bytes.
        size_line = vantorel_core::trim(size_line.substr(0, size_line.find(';')));
        const std::optional<std::uint64_t> size = unsigned_hex(size_line);
        if (!size || *size == 0) break;
        const std::size_t data_start = line_end + 2;
        // Comparing with the bytes left, instead of adding the size to data_start, avoids overflow
        // for huge sizes. A chunk cut short contributes the bytes that did arrive.
        if (*size > body.size() - data_start) {
            out.append(body.substr(data_start));
            break;
        }
        out.append(body.substr(data_start, static_cast<std::size_t>(*size)));
        position = data_start + static_cast<std::size_t>(*size) + 2;
        // The body may end before the line break that follows the data. Stopping here keeps the
        // unsigned subtraction in the loop condition from wrapping.
        if (position > body.size()) break;
    }
    return out;
}

std::optional<HttpResponse> read_response(std::string_view raw) {
    const std::size_t head_end = raw.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return std::nullopt;
    HttpResponse response;
    // Only the head is converted to valid UTF-8; the body is taken from the raw bytes and keeps
    // them unchanged.
    response.head = vantorel_core::to_valid_utf8(raw.substr(0, head_end));
    std::string_view body = raw.substr(head_end + 4);

    // first_line and the pieces cut from it are views into response.head, so the head must not
    // change while they are in use.
    std::string_view first_line = response.head;
    first_line = first_line.substr(0, first_line.find('\n'));
    if (!first_line.empty() && first_line.back() == '\r') first_line.remove_suffix(1);
    const std::vector<std::string_view> pieces = detail::split_words(first_line);
    if (pieces.size() < 2) return std::nullopt;
    // The second word is the status, as "200" in "HTTP/1.1 200 OK"; the reason phrase may be
    // absent. The limit makes the cast to 16 bits lossless.
    const std::optional<std::uint64_t> status = unsigned_decimal(pieces[1], 65535);
    if (!status) return std::nullopt;
    response.status = static_cast<std::uint16_t>(*status);

    const std::optional<std::string> transfer_encoding = header_value(response.head, "transfer-encoding");
    // Chunked coding is looked at before the content length and returns at once, so a length sent
    // along with it has no effect.
    if (transfer_encoding && equals_ignoring_ascii_case(*transfer_encoding, "chunked")) {
        response.body = decode_chunked(body);
        return response;
    }
    if (const std::optional<std::string> length = header_value(response.head, "content-length")) {
        const std::optional<std::uint64_t> limit =
            unsigned_decimal(vantorel_core::trim(*length), std::numeric_limits<std::uint64_t>::max() / 10);
        // The length can only shorten the body. With 8 bytes received, a length of 5 keeps 5 and a
        // length of 12 keeps all 8.
        if (limit && *limit < body.size()) body = body.substr(0, static_cast<std::size_t>(*limit));
    }
    response.body = std::string(body);
    return response;
}

}  // namespace quilldash
