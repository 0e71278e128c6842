#pragma once
// What the feature-event and crash-report senders share: the account service's base address as telemetry
// resolves it, the fixed identity of this build and the one POST they make.

#include <optional>
#include <string>
#include <string_view>

#include "account/thread_start.hpp"
#include "account_client/account_client.hpp"

namespace vantorel::account {

// The identity sent with every event and report.
inline constexpr std::string_view telemetry_platform = "desktop-native";
inline constexpr std::string_view telemetry_os = "linux";

// VANTOREL_BILLING when it is set (an empty value counts), else BILLING_URL when it is set; an empty value or
// neither gives `builtin`. Trailing "/" are then removed; blanks are kept.
std::string telemetry_base_url(const account_client::EnvLookup& env, std::string_view builtin);

// The signed-in account's access token, refreshed when it is due; none without an account or when the
// refresh fails.
std::optional<std::string> telemetry_access_token();

// One POST of a JSON body with the HTTP client's defaults; the answer or error is dropped unread. The
// bearer token travels only over https or to this machine: to any other address nothing is sent.
void post_telemetry(const std::string& url, const std::string& body, const std::optional<std::string>& token);

}  // namespace vantorel::account
