#include "relay_node/relay_handler.hpp"

#include "relay_node/relay_sessions.hpp"

namespace vantorel {

vantorel_core::Result<std::vector<relay::RelaySessionInfo>> AppRelayHandler::list_sessions() {
    return relay_session_list();
}

vantorel_core::Result<std::vector<relay::RelayMessage>> AppRelayHandler::session_history(std::string_view session_id) {
    return relay_history_for(session_id);
}

vantorel_core::Status AppRelayHandler::send_message(std::string_view session_id, std::string_view text) {
    return send_message_answered(*inboxes_, session_id, text, wait_);
}

vantorel_core::Status AppRelayHandler::answer_permission(std::string_view session_id, std::string_view permission_id,
                                                         relay::PermissionDecision decision) {
    return vantorel::answer_permission(*inboxes_, session_id, permission_id, decision);
}

}  // namespace vantorel
