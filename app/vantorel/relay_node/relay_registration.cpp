/*
 * Makes the two account-service requests of the relay: registering the node and fetching a pairing
 * code. Both first obtain an access token through a client from RelayAccountServices and send
 * nothing without one. Registration builds its own HTTP request against a base address read from
 * the environment, and reports trouble only to the log. The pairing request goes through the
 * account client instead, returns a typed failure to its caller, and arms the gate with the code
 * before handing it back.
 */
#include "relay_node/relay_registration.hpp"

#include "account_client/token_store.hpp"
#include "base/env.hpp"
#include "platform/http/client.hpp"
#include "platform/process/self.hpp"
#include "relay_node/pairing_gate.hpp"
#include "vantorel_core/log/log.hpp"
#include "vantorel_core/protocol/program_version.hpp"
#include "vantorel_core/store/json_file.hpp"

namespace vantorel {
namespace {

using vantorel_core::Json;

// This build runs on Linux; the service tells platforms apart by these two words.
constexpr const char* relay_os = "linux";
constexpr const char* relay_platform = "x86_64";

// VANTOREL_BILLING hides BILLING_URL when both are set. Paths are appended to the result as they
// are, so a base that ends in a slash yields two in a row.
std::string registration_base() {
    if (auto base = vantorel_core::env_var("VANTOREL_BILLING")) return *base;
    if (auto base = vantorel_core::env_var("BILLING_URL")) return *base;
    return std::string(account_client::builtin_base_url());
}

std::optional<std::string> access_token(const RelayAccountServices& services) {
    const auto client = services.make_client();
    // A clock set before 1970 gives a negative time, which is raised to 0.
    return account_client::valid_access_token(client, std::max<std::int64_t>(services.now_millis(), 0));
}

}  // namespace

void register_relay_node(std::string_view node_id, const RelayAccountServices& services) {
    const auto token = access_token(services);
    // Being signed out is not logged, since the registration loop comes back here on every round.
    if (!token) return;
    const std::string base = registration_base();
    // The token travels only over https or to this machine, as with every other account request.
    if (!account_client::is_token_safe_url(base)) {
        vantorel_core::log::warn(relay_log_target, "relay register 실패: {}",
                                 "https 도 loopback 도 아닌 주소라 토큰을 보내지 않음: " + base);
        return;
    }
    Json body = Json::object();
    body["nodeId"] = std::string(node_id);
    // host_name is empty by default, and calling an empty std::function throws, hence the test.
    body["name"] = services.host_name ? services.host_name() : platform::process::host_name();
    body["os"] = relay_os;
    body["platform"] = relay_platform;
    body["appVersion"] = std::string(vantorel_core::program_version);

    platform::http::Request request;
    request.method = "POST";
    request.url = base + "/relay/register";
    request.headers.push_back({"authorization", "Bearer " + *token});
    request.headers.push_back({"content-type", "application/json"});
    request.body = vantorel_core::to_compact_json(body);
    // The send blocks its thread, and the registration loop waits for it, so these limits also
    // bound how far a dead connection delays the next round.
    request.timeouts.connect = relay_register_connect_timeout;
    request.timeouts.total = relay_register_total_timeout;
    auto response = platform::http::send(std::move(request));
    if (!response) {
        vantorel_core::log::warn(relay_log_target, "relay register 실패: {}: {}",
                                 platform::http::error_kind_name(response.error().kind), response.error().description);
        return;
    }
    // The service did answer here, unlike above; a status of 399 or lower passes without a log
    // line.
    if (response.value().status() >= 400)
        vantorel_core::log::warn(relay_log_target, "relay register 실패: HTTP 상태 {}", response.value().status());
}

PairCodeAnswer issue_pair_code(std::string_view node_id, RelayPeerGate& gate,
                               const RelayAccountServices& services) {
    // Each failure leaves through this helper, so it is logged once and carries an empty code.
    auto failed = [](const std::string& message, PairCodeFailure failure, std::string detail = {}) {
        vantorel_core::log::warn("vantorel", "pair code 발급 실패: {}", message);
        return PairCodeAnswer{{}, failure, std::move(detail)};
    };
    const auto client = services.make_client();
    const auto token = account_client::valid_access_token(client, std::max<std::int64_t>(services.now_millis(), 0));
    if (!token)
        return failed("not_logged_in", PairCodeFailure::NotLoggedIn);
    Json body = Json::object();
    body["nodeId"] = std::string(node_id);
    auto answer = client.post_json(client.base_url + "/relay/pair-code", body, *token);
    if (!answer) {
        const vantorel_core::Error& error = answer.error();
        // The kind of failure is told by comparing the message text, so this constant must stay
        // the very text the client reports.
        const bool unreadable = error.message == account_client::kAnswerUnreadableText;
        return failed(error.message,
                      unreadable ? PairCodeFailure::AnswerUnreadable : PairCodeFailure::RequestFailed,
                      error.causes.empty() ? std::string() : error.causes.front());
    }
    const Json& value = answer.value();
    // Tested left to right, so "code" is looked up only in an object that has it.
    if (!value.is_object() || !value.contains("code") || !value["code"].is_string())
        return failed("pair code 누락", PairCodeFailure::NoCode);
    std::string code = value["code"].get<std::string>();
    // Armed before the return, so the gate knows the code before anyone can see it; the move below
    // also empties this variable.
    gate.arm(code);
    return {std::move(code)};
}

PairCodeAnswer issue_pair_code(std::string_view node_id) {
    return issue_pair_code(node_id, relay_pairing_gate());
}

}  // namespace vantorel
