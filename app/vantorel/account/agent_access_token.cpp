/*
 * Fills the agent's access-token hook by changing one member in a copy of the installed services,
 * so the other hooks survive.
 */
#include "account/agent_access_token.hpp"

#include <utility>

#include "account_client/token_store.hpp"
#include "agent/turn/turn_services.hpp"

namespace vantorel::account {

void install_agent_access_token(std::function<account_client::AccountClient()> make_client) {
    agent::TurnServices services = agent::installed_turn_services();
    services.valid_access_token = [make_client = std::move(make_client)](std::int64_t now_ms,
                                                                         const std::function<bool()>& stop) {
        // The deadline is the clock's largest value, which leaves `stop` as the caller's way to
        // end the wait.
        return account_client::valid_access_token(make_client(), now_ms, {vantorel_core::WaitClock::time_point::max(), stop});
    };
    agent::install_turn_services(std::move(services));
}

}  // namespace vantorel::account
