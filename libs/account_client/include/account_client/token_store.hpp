#pragma once
// "account.json": the signed-in account's tokens, kept in a file only its owner can read, and a usable
// access token handed out on request, refreshed through the account service shortly before it expires.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account_client/account_client.hpp"
#include "base/stop_wait.hpp"
#include "vantorel_core/text/i18n.hpp"

namespace account_client {

struct AccountSummary {
    bool has_account = false;
    std::optional<std::string> email;
};

inline constexpr std::int64_t kRefreshMarginMs = 30000;
inline constexpr std::chrono::seconds kCacheLifetime{5};

// The stored record, served from the client's cache while it is younger than five seconds.
std::optional<Stored> load_stored(const AccountClient& client);
// Writes the record atomically (a private temporary file renamed over the target) and caches it. A failure's
// text is Korean, as the logs keep it; `shown_save_error` gives it in the window's language.
vantorel_core::Status save_account(const AccountClient& client, const Stored& record);
// A failure text of `save_account` in `language`; any other text comes back unchanged.
std::string shown_save_error(std::string_view text, vantorel_core::Language language);
// Forgets the cached record (after the file was deleted by a sign-out).
void clear_stored_cache(const AccountClient& client);

// How asking for an access token ended. A refresh the service refused (a status from 400 to 499) means the
// stored tokens are no good any more; a service that did not answer (no connection, time-out, 408 and 429,
// a status of 500 and more, an answer that is no usable token) says nothing about them, and the next ask
// tries again. `Stopped`: the caller's stop or deadline ended its wait; the refresh goes on for others.
enum class TokenOutcome : std::uint8_t { Token, NoAccount, ServiceFailed, Refused, Stopped };
struct AccessToken {
    TokenOutcome outcome = TokenOutcome::NoAccount;
    std::string token;   // the access token, with `Token`
    std::string reason;  // with `ServiceFailed` and `Refused`: what went wrong, for the user
};

// The stored access token, refreshed through the account service when it expires within the refresh margin.
// One refresh runs at a time for the whole process, on a thread of its own, and every caller that finds the
// token due while it runs takes its outcome rather than asking the service again. A caller waits for it
// until `bounds` end the wait (up to the client's request limit otherwise): callers on the UI thread ask
// `held_access_token` and leave a refresh to a worker. A refreshed token that has expired already is a
// failure of the service and is not stored.
AccessToken access_token(const AccountClient& client, std::int64_t now_ms, const vantorel_core::WaitBounds& bounds = {});
// The token of `access_token`, or none whatever the reason.
std::optional<std::string> valid_access_token(const AccountClient& client, std::int64_t now_ms,
                                              const vantorel_core::WaitBounds& bounds = {});

// What the file holds without asking the service: no record, a token that serves, or one that is due for a
// refresh.
enum class HeldState : std::uint8_t { None, Valid, Due };
struct HeldToken {
    HeldState state = HeldState::None;
    std::string token;  // with `Valid`
};
HeldToken held_access_token(const AccountClient& client, std::int64_t now_ms);
AccountSummary load_account(const AccountClient& client);

}  // namespace account_client
