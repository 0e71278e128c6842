#include "updater/download.hpp"
#include "updater/download_limits.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <new>
#include <utility>

#include "base/sha256.hpp"
#include "platform/http/client.hpp"
#include "updater/update_status.hpp"
#include "vantorel_core/text/text.hpp"

namespace updater {

namespace {

using vantorel_core::Error;

constexpr std::size_t chunk_bytes = 64 * 1024;
constexpr std::uint64_t reserve_without_total = 8 * 1024 * 1024;
// The announced length is only a hint: a larger claim reserves no more than this, so a bogus header
// cannot exhaust memory before a single byte has arrived; a real body that large grows the buffer.
constexpr std::uint64_t reserve_limit = 256ULL * 1024 * 1024;

std::optional<std::uint64_t> announced_length(const platform::http::Response& response) {
    auto header = response.header("Content-Length");
    if (!header) return std::nullopt;
    std::string_view text = *header;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}


bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool sha256_matches(std::string_view bytes, std::string_view expected) {
    while (!expected.empty() && is_blank(expected.front())) expected.remove_prefix(1);
    while (!expected.empty() && is_blank(expected.back())) expected.remove_suffix(1);
    std::string actual = vantorel_core::sha256_hex(bytes);
    return actual.size() == expected.size() &&
           std::equal(actual.begin(), actual.end(), expected.begin(),
                      [](char a, char b) { return vantorel_core::ascii_lower(a) == vantorel_core::ascii_lower(b); });
}

vantorel_core::Result<std::string> download_and_verify(const std::string& url, std::string_view expected_sha256,
                                                       const ProgressCallback& progress, const CancelCheck& cancelled) {
    return download_and_verify_within(url, expected_sha256, progress, download_read_idle_limit, cancelled);
}

bool is_sha256_digest(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

vantorel_core::Result<std::string> download_and_verify_within(const std::string& url, std::string_view expected_sha256,
                                                              const ProgressCallback& progress,
                                                              std::chrono::milliseconds read_idle,
                                                              const CancelCheck& cancelled, std::uint64_t body_limit) {
    platform::http::Request request;
    request.url = url;
    // Download hosts hand the file on to a mirror; a hop to anything but https could be changed on the way.
    request.max_redirects = download_redirect_limit;
    request.redirect_allowed = [](std::string_view target) { return platform::http::url_scheme(target) == "https"; };
    request.timeouts.connect = std::chrono::milliseconds(15'000);
    // A server that stops sending mid-way would otherwise hold the download (and its card) for ever.
    request.timeouts.read = read_idle;
    request.receive_buffer_bytes = chunk_bytes;
    request.cancelled = cancelled;
    auto response = platform::http::send(std::move(request));
    if (!response) return Error{update_failure_text("update.fail.download_request"), {response.error().description}};
    if (response.value().status() >= 400)
        return Error{update_failure_text("update.fail.download_request"), {"HTTP status " + std::to_string(response.value().status())}};

    std::optional<std::uint64_t> total = announced_length(response.value());
    const auto too_long = [body_limit] {
        return Error{update_failure_text("update.fail.body_read"),
                     {"the body is longer than " + std::to_string(body_limit) + " bytes"}};
    };
    std::string body;
    std::uint64_t received = 0;
    try {
        body.reserve(static_cast<std::size_t>(std::min({total.value_or(reserve_without_total), reserve_limit, body_limit})));
        for (;;) {
            auto chunk = response.value().read_some(chunk_bytes);
            if (!chunk && chunk.error().kind == platform::http::ErrorKind::TimedOut)
                return Error{update_failure_text("update.fail.stalled"), {chunk.error().description}};
            if (!chunk) return Error{update_failure_text("update.fail.body_read"), {chunk.error().description}};
            if (!chunk.value()) break;
            if (body.size() + chunk.value()->size() > body_limit) return too_long();
            body += *chunk.value();
            received += chunk.value()->size();
            if (progress) progress(received, total);
            // A server that sends fast never makes the request wait, so the cancel is asked here too.
            if (cancelled && cancelled())
                return Error{update_failure_text("update.fail.download_request"), {"the request was cancelled"}};
        }
    } catch (const std::bad_alloc&) {
        // A body larger than the memory we can have fails like a broken body instead of ending the program.
        return Error{update_failure_text("update.fail.body_read"), {"out of memory"}};
    }

    if (!sha256_matches(body, expected_sha256))
        return Error{update_failure_text("update.fail.integrity")};
    return body;
}

}  // namespace updater
