/*
 * Builds a client from the environment, posts JSON to the account service and turns token pairs
 * into account records. The base address and the file path are settled once, when the client is
 * made; every request then goes through one sending method that hands back the parsed answer
 * together with the HTTP status. A record's expiry and user id are read out of the access token's
 * own payload. Failures come back as values: an error for a request, empty claims for a token that
 * cannot be read.
 */
#include "account_client/account_client.hpp"

#include <limits>

#include "base/base64.hpp"
#include "base/env.hpp"
#include "platform/http/client.hpp"
#include "vantorel_core/store/clock.hpp"
#include "vantorel_core/text/text.hpp"

namespace account_client {

using vantorel_core::Error;
using vantorel_core::Json;

namespace {

std::optional<std::string> look_up(const EnvLookup& lookup, const char* name) {
    // A caller's lookup replaces the process environment altogether: a name it does not know is
    // not looked up there as well.
    return lookup ? lookup(name) : vantorel_core::env_var(name);
}

}  // namespace

std::string_view builtin_base_url() { return VANTOREL_BILLING_BASE; }

AccountClient AccountClient::from_env(const EnvLookup& lookup) {
    std::optional<std::string> value = look_up(lookup, "VANTOREL_BILLING");
    // Only an unset first variable leads to the second. One that is set but blank stops the search
    // and gives the built-in address.
    if (!value) value = look_up(lookup, "BILLING_URL");
    // Blank means every character is Unicode white space (a no-break space as well as a blank).
    std::string base = (value && !vantorel_core::trim(*value).empty()) ? *value : std::string(builtin_base_url());
    while (!base.empty() && base.back() == '/') base.pop_back();
    AccountClient client;
    client.base_url = std::move(base);
    client.account_path = account_file_path(lookup);
    return client;
}

std::filesystem::path account_file_path(const EnvLookup& lookup) {
    std::filesystem::path base;
    if (auto xdg = look_up(lookup, "XDG_DATA_HOME")) {
        base = *xdg;
    } else {
        auto home = look_up(lookup, "HOME");
        base = std::filesystem::path(home ? *home : std::string(".")) / ".local" / "share";
    }
    return base / "vantorel" / "account.json";
}

bool is_token_safe_url(std::string_view url) {
    std::string scheme = platform::http::url_scheme(url);
    return scheme == "https" || (scheme == "http" && platform::http::is_loopback_url(url));
}

vantorel_core::Result<Json> AccountClient::post_json(std::string_view url, const Json& body,
                                                     std::optional<std::string_view> bearer) const {
    return post_json_answer(url, body, bearer).value;
}

AccountClient::Answer AccountClient::post_json_answer(std::string_view url, const Json& body,
                                                      std::optional<std::string_view> bearer) const {
    const std::string request_failed(kRequestFailedText);
    // Tokens travel only over https or to this machine; anything else is refused before connecting.
    if (!is_token_safe_url(url)) return {Error{request_failed, {"refused: " + std::string(url)}}};
    platform::http::Request request;
    request.method = "POST";
    request.url = std::string(url);
    request.headers.push_back({"content-type", "application/json"});
    if (bearer) request.headers.push_back({"authorization", "Bearer " + std::string(*bearer)});
    request.body = vantorel_core::to_compact_json(body);
    request.timeouts.total = request_limit;
    auto response = platform::http::send(std::move(request));
    if (!response) return {Error{request_failed, {response.error().description}}};
    const int status = response.value().status();
    // The body of such an answer is not read: a 503 gives the cause "HTTP 503" and the status 503.
    if (status >= 400) return {Error{request_failed, {"HTTP " + std::to_string(status)}}, status};
    auto text = response.value().read_to_end();
    // Stands for a body that could not be read and for one that is not JSON. It carries no cause,
    // so a caller must not count on one being there.
    const Error parse_failed{std::string(kAnswerUnreadableText)};
    if (!text) return {parse_failed, status};
    vantorel_core::JsonParseOptions options;
    options.reject_repeated_keys = false;
    auto value = vantorel_core::parse_json(text.value(), options);
    if (!value) return {parse_failed, status};
    return {std::move(*value), status};
}

// All or nothing: one claim of the wrong type empties the others too. Only the middle of the three
// parts is decoded; the other two are merely counted.
Claims decode_claims(std::string_view token) {
    std::string_view parts[3];
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = token.find('.', start);
        std::string_view part = token.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        // Tested before the store, which keeps the index inside the array: "a.b.c.d" stops here at
        // its fourth part, while "a.b" leaves the loop and fails the count below.
        if (count == 3) return {};
        parts[count++] = part;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count != 3) return {};
    auto payload = vantorel_core::decode_base64url_unpadded(parts[1]);
    if (!payload) return {};
    auto value = vantorel_core::parse_json_strict(*payload);
    if (!value || !value->is_object()) return {};
    Claims claims;
    // Returns whether the claim is acceptable, not whether it was found: a missing or null one
    // passes and leaves `out` empty.
    auto text_field = [&](const char* key, std::optional<std::string>& out) {
        auto it = value->find(key);
        if (it == value->end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text_field("sub", claims.sub) || !text_field("email", claims.email)) return {};
    auto exp = value->find("exp");
    if (exp != value->end() && !exp->is_null()) {
        // is_number_integer holds for unsigned numbers too, hence the second test. Unsigned values
        // go through the range check below, and one above the int64 maximum, a fraction or a text
        // drops all claims.
        if (exp->is_number_integer() && !exp->is_number_unsigned()) {
            claims.exp = exp->get<std::int64_t>();
        } else if (exp->is_number_unsigned() &&
                   exp->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            claims.exp = static_cast<std::int64_t>(exp->get<std::uint64_t>());
        } else {
            return {};
        }
    }
    return claims;
}

std::int64_t token_expiry_ms(std::string_view token) {
    Claims claims = decode_claims(token);
    // A token that cannot be decoded has no claims and so ends here too, as one that never
    // expires.
    if (!claims.exp || *claims.exp <= 0) return kNeverExpires;
    // An expiry too far ahead to count in milliseconds never comes.
    if (*claims.exp > std::numeric_limits<std::int64_t>::max() / 1000) return kNeverExpires;
    // The bound above keeps the product from overflowing: 1700000000 becomes 1700000000000.
    return *claims.exp * 1000;
}

std::int64_t now_millis() { return static_cast<std::int64_t>(vantorel_core::now_millis()); }

Stored stored_from_tokens(std::string access, std::string refresh, std::optional<std::string> fallback_user_id) {
    Stored record;
    record.expiresAt = token_expiry_ms(access);
    Claims claims = decode_claims(access);
    // The token's own subject wins; the fallback serves only when the token names none. Both reads
    // of `access` must stay ahead of the move below, which empties it.
    record.userId = claims.sub ? std::move(claims.sub) : std::move(fallback_user_id);
    record.access = std::move(access);
    record.refresh = std::move(refresh);
    return record;
}

}  // namespace account_client
