#pragma once
// The built-in agent's access token comes from the account service: at start-up the agent's hook is filled
// with the token store's answer, from a client built from the environment on each call.

#include <functional>

#include "account_client/account_client.hpp"

namespace vantorel::account {

// Replaces only the agent's access-token hook; `make_client` builds the client of each call.
void install_agent_access_token(std::function<account_client::AccountClient()> make_client =
                                    [] { return account_client::AccountClient::from_env(); });

}  // namespace vantorel::account
