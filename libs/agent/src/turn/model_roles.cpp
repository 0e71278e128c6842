/*
 * Picks the model and reasoning effort for a role and fills in the gateway's address and the
 * token.
 */
#include "agent/turn/model_roles.hpp"

#include "base/env.hpp"

#ifndef VANTOREL_GATEWAY_BASE
#define VANTOREL_GATEWAY_BASE "https://api.vantorel.com/v1"
#endif

namespace agent {

std::string gateway_base_url() {
    std::string base = vantorel_core::env_var("VANTOREL_RELAY").value_or(VANTOREL_GATEWAY_BASE);
    // Drops each trailing slash, so a base ending in two loses both.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

GatewayClient hosted_client_for_role(std::string_view role, std::string token) {
    GatewayClient client;
    if (role == "architect") {
        client.model = "vantorel-v1-pro";
        client.reasoning_effort = "max";
    } else if (role == "logic") {
        client.model = "vantorel-v1-pro";
        client.reasoning_effort = "high";
    } else {
        // Any other role lands here, compaction's flow included, and reasoning_effort keeps its
        // default.
        client.model = "vantorel-v1";
    }
    client.base_url = gateway_base_url();
    client.token = std::move(token);
    return client;
}

}  // namespace agent
