#pragma once
// The one way to the account service: where the token file lives, the service's base address, JSON
// requests, the claims of an access token and the account record built from a pair of tokens.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "vantorel_core/store/file_lock.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace account_client {

// An environment variable: none when unset or not UTF-8, an empty text when set but empty.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

// The signed-in account's record, as kept in "account.json".
struct Stored {
    std::string access;
    std::string refresh;
    std::int64_t expiresAt = 0;  // milliseconds since the Unix epoch
    std::optional<std::string> userId;
    bool operator==(const Stored&) const = default;
};

struct Claims {
    std::optional<std::string> sub;
    std::optional<std::string> email;
    std::optional<std::int64_t> exp;  // seconds since the Unix epoch
    bool operator==(const Claims&) const = default;
};

// The last record read from the file, when it was read, and which file it was read from.
struct StoredCache {
    struct Entry {
        Stored record;
        std::chrono::steady_clock::time_point read_at;
        vantorel_core::LockFileIdentity file;
    };
    std::mutex mutex;
    std::optional<Entry> entry;
};

struct AccountClient {
    std::filesystem::path account_path;
    std::string base_url;  // never ends in "/"; empty means no account service
    std::chrono::milliseconds request_limit{30000};
    std::shared_ptr<StoredCache> stored_cache = std::make_shared<StoredCache>();
    MonotonicClock monotonic_now = [] { return std::chrono::steady_clock::now(); };

    // Reads VANTOREL_BILLING (or, when it is unset, BILLING_URL), XDG_DATA_HOME and HOME.
    static AccountClient from_env(const EnvLookup& lookup = {});

    // POST of a compact JSON body; the answer parsed as one JSON value (a repeated key allowed). A failure's
    // message is `kRequestFailedText` (refused address, transport error or a status of 400 and more, the
    // transport's own text or "HTTP <status>" as its cause) or `kAnswerUnreadableText`.
    vantorel_core::Result<vantorel_core::Json> post_json(std::string_view url, const vantorel_core::Json& body,
                                                         std::optional<std::string_view> bearer = {}) const;

    // The same request, telling also the answer's HTTP status: 0 when no answer came (refused address,
    // transport failure, time-out). A caller that must tell a refusal from a service that failed asks this.
    struct Answer {
        vantorel_core::Result<vantorel_core::Json> value;
        int status = 0;
    };
    Answer post_json_answer(std::string_view url, const vantorel_core::Json& body,
                            std::optional<std::string_view> bearer = {}) const;
};

// The texts of the two failures of `post_json`, as the logs record them.
inline constexpr std::string_view kRequestFailedText = "빌링 서버 요청 실패";
inline constexpr std::string_view kAnswerUnreadableText = "빌링 응답 파싱 실패";

// The account service's base address when nothing overrides it.
std::string_view builtin_base_url();

// "account.json" under XDG_DATA_HOME, else HOME/.local/share, else ./.local/share, in "vantorel".
std::filesystem::path account_file_path(const EnvLookup& lookup = {});

// Whether a request carrying tokens may go to this address: https, or http to a loopback address.
bool is_token_safe_url(std::string_view url);

Claims decode_claims(std::string_view token);
// The token's expiry in milliseconds; a token without a positive expiry never expires.
std::int64_t token_expiry_ms(std::string_view token);
inline constexpr std::int64_t kNeverExpires = 8640000000000000;
std::int64_t now_millis();

Stored stored_from_tokens(std::string access, std::string refresh, std::optional<std::string> fallback_user_id);

}  // namespace account_client
