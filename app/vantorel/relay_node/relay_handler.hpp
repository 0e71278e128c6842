#pragma once
// The application's answer to the phones' requests: the two reads come straight from the session stores,
// the two actions leave a record in an inbox for the windows. A send is answered with the window's answer
// (or refused when no window took it in time), so the phone hears "ok" only for a text that reached a
// conversation, and a refusal says whether the session is only not open or no longer stored. It holds
// nothing that changes, so every connection task can use it at once.

#include "relay/request_dispatch.hpp"
#include "relay_node/relay_inbox.hpp"

namespace vantorel {

class AppRelayHandler final : public relay::RelayHandler {
public:
    explicit AppRelayHandler(RelayInboxes& inboxes = relay_inboxes(), SendWait wait = {})
        : inboxes_(&inboxes), wait_(std::move(wait)) {}

    vantorel_core::Result<std::vector<relay::RelaySessionInfo>> list_sessions() override;
    vantorel_core::Result<std::vector<relay::RelayMessage>> session_history(std::string_view session_id) override;
    vantorel_core::Status send_message(std::string_view session_id, std::string_view text) override;
    vantorel_core::Status answer_permission(std::string_view session_id, std::string_view permission_id,
                                            relay::PermissionDecision decision) override;

private:
    RelayInboxes* inboxes_;
    SendWait wait_;
};

}  // namespace vantorel
