#pragma once
// The application's answer to the phones' requests: the two reads come straight from the session stores,
// the two actions only leave a record in an inbox for the windows. It holds nothing of its own, so every
// connection task can use it at once.

#include "relay/request_dispatch.hpp"
#include "relay_node/relay_inbox.hpp"

namespace vantorel {

class AppRelayHandler final : public relay::RelayHandler {
public:
    explicit AppRelayHandler(RelayInboxes& inboxes = relay_inboxes()) : inboxes_(&inboxes) {}

    vantorel_core::Result<std::vector<relay::RelaySessionInfo>> list_sessions() override;
    vantorel_core::Result<std::vector<relay::RelayMessage>> session_history(std::string_view session_id) override;
    vantorel_core::Status send_message(std::string_view session_id, std::string_view text) override;
    vantorel_core::Status answer_permission(std::string_view session_id, std::string_view permission_id,
                                            relay::PermissionDecision decision) override;

private:
    RelayInboxes* inboxes_;
};

}  // namespace vantorel
