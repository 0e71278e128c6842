#pragma once
// "account.json": the signed-in account's tokens, kept in a file only its owner can read, and a usable
// access token handed out on request, refreshed through the account service shortly before it expires.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account_client/account_client.hpp"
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
std::optional<std::string> valid_access_token(const AccountClient& client, std::int64_t now_ms);
AccountSummary load_account(const AccountClient& client);

}  // namespace account_client
