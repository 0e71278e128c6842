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
    vantorel_core::Status answer = send_message_answered(*inboxes_, session_id, text, wait_);
    // The windows know what they show, the store what exists: a session shown nowhere that is no stored
    // session either is gone from the phone's list.
    if (!answer.ok() && answer.error().message == relay_send_not_open && !relay_session_stored(session_id))
        return vantorel_core::Error{std::string(relay_send_session_changed)};
    return answer;
}

vantorel_core::Status AppRelayHandler::answer_permission(std::string_view session_id, std::string_view permission_id,
                                                         relay::PermissionDecision decision) {
    return vantorel::answer_permission(*inboxes_, session_id, permission_id, decision);
}

}  // namespace vantorel
