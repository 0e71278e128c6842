/*
 * Turns filesystem paths into percent-encoded file URIs and such URIs back into path text.
 * Encoding resolves the path first and then works byte by byte; decoding rebuilds the bytes and
 * makes them valid UTF-8 at the end.
 */
#include "lsp_client/uri.hpp"

#include <fmt/format.h>

#include "base/utf8.hpp"

namespace lsp_client {

namespace {

std::string encode_path(std::string_view text) {
    std::string out = "file://";
    // The unsigned type keeps bytes above 127 non-negative, as std::isalnum requires.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::filesystem::path canonical_or_same(const std::filesystem::path& path) {
    // With the error code, a path that does not exist comes back unchanged instead of throwing.
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    return error ? path : canonical;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string path_to_uri(const std::filesystem::path& path) { return encode_path(canonical_or_same(path).string()); }

std::string root_to_uri(const std::filesystem::path& root) { return encode_path(canonical_or_same(root).string()); }

std::string uri_to_path_text(std::string_view uri) {
    if (uri.substr(0, 7) != "file://") return std::string(uri);
    std::string_view rest = uri.substr(7);
    std::string bytes;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape needs two hex digits: "%2" at the end or "%zz" is copied as it stands, while
        // "%20" gives 2 * 16 + 0 = 32, a space.
        if (rest[i] == '%' && i + 2 < rest.size() && hex_value(rest[i + 1]) >= 0 && hex_value(rest[i + 2]) >= 0) {
            bytes += static_cast<char>(hex_value(rest[i + 1]) * 16 + hex_value(rest[i + 2]));
            i += 2;
        } else {
            bytes += rest[i];
        }
    }
    return vantorel_core::to_valid_utf8(bytes);
}

}  // namespace lsp_client
