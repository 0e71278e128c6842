/*
 * Gives the telemetry senders their address, their token and the post itself. Callers append a
 * path to the base address, fetch the token and pass both to `post_telemetry`. No state is kept
 * between calls, so the environment is consulted each time.
 */
#include "account/telemetry_post.hpp"

#include <utility>

#include "account_client/token_store.hpp"
#include "base/env.hpp"
#include "platform/http/client.hpp"

namespace vantorel::account {

std::string telemetry_base_url(const account_client::EnvLookup& env, std::string_view builtin) {
    // An empty `env` means the process's own environment.
    auto look_up = [&](const char* name) { return env ? env(name) : vantorel_core::env_var(name); };
    std::optional<std::string> value = look_up("VANTOREL_BILLING");
    if (!value) value = look_up("BILLING_URL");
    // A VANTOREL_BILLING set to nothing still hides BILLING_URL and leads to `builtin`. Trailing
    // slashes go because callers append a path that starts with one.
    std::string base = (value && !value->empty()) ? *value : std::string(builtin);
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

std::optional<std::string> telemetry_access_token() {
    const auto client = account_client::AccountClient::from_env();
    return account_client::valid_access_token(client, account_client::now_millis());
}

void post_telemetry(const std::string& url, const std::string& body, const std::optional<std::string>& token) {
    // Repeated here although the senders check first, so that the rule holds for every caller.
    if (!account_client::is_token_safe_url(url)) return;
    platform::http::Request request;
    request.method = "POST";
    request.url = url;
    request.headers.push_back({"content-type", "application/json"});
    // Without a token the post still goes out, just without this header.
    if (token && !token->empty()) request.headers.push_back({"authorization", "Bearer " + *token});
    request.body = body;
    auto response = platform::http::send(std::move(request));
    (void)response;
}

}  // namespace vantorel::account
