#pragma once
// The relay node's two requests to the account service: registering the node id every 30 seconds, and a
// pairing code for the window's pairing dialog. Both need the signed-in account's access token; without one
// nothing is sent.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "account_client/account_client.hpp"
#include "relay_node/pair_code_answer.hpp"

namespace vantorel {

class RelayPeerGate;

inline constexpr const char* relay_log_target = "vantorel::relay_node";
inline constexpr std::chrono::seconds relay_register_connect_timeout{10};
inline constexpr std::chrono::seconds relay_register_total_timeout{20};

struct RelayAccountServices {
    std::function<account_client::AccountClient()> make_client = [] { return account_client::AccountClient::from_env(); };
    std::function<std::int64_t()> now_millis = [] { return account_client::now_millis(); };
    std::function<std::string()> host_name;  // default: the machine's host name
};

// POST "{base}/relay/register" with {nodeId, name, os, platform, appVersion}; the base is VANTOREL_BILLING,
// else BILLING_URL, else the built-in one, taken as it stands. Failures are only logged.
void register_relay_node(std::string_view node_id, const RelayAccountServices& services = {});

// POST "{base}/relay/pair-code" with {nodeId}: the code the service issued, or the empty code with the reason
// when the request failed (logged). A code that is not empty is armed in `gate`, so the phone presenting it
// pairs.
PairCodeAnswer issue_pair_code(std::string_view node_id, RelayPeerGate& gate, const RelayAccountServices& services = {});
PairCodeAnswer issue_pair_code(std::string_view node_id);

// The pairing button's thread body: stores the answer in the window's slot, any shared slot with
// store(std::optional<PairCodeAnswer>). The code is armed in `gate`, by default the process's.
template <class Slot>
void request_pair_code(std::shared_ptr<Slot> slot, std::string node_id, RelayPeerGate* gate = nullptr) {
    PairCodeAnswer answer = gate != nullptr ? issue_pair_code(node_id, *gate) : issue_pair_code(node_id);
    slot->store(std::optional<PairCodeAnswer>(std::move(answer)));
}

}  // namespace vantorel
