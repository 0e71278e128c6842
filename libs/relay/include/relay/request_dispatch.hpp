#pragma once
// Gives each decoded request (other than a subscription) its meaning: one call of the application's handler,
// its result turned into the answer for the phone.

#include <string_view>
#include <vector>

#include "relay/messages.hpp"
#include "base/result.hpp"

namespace relay {

// What the application offers the phones. Called from several connection tasks at once, so an implementation
// serialises what it shares.
class RelayHandler {
public:
    virtual ~RelayHandler() = default;

    virtual vantorel_core::Result<std::vector<RelaySessionInfo>> list_sessions() = 0;
    virtual vantorel_core::Result<std::vector<RelayMessage>> session_history(std::string_view session_id) = 0;
    virtual vantorel_core::Status send_message(std::string_view session_id, std::string_view text) = 0;
    virtual vantorel_core::Status answer_permission(std::string_view session_id, std::string_view permission_id,
                                                    PermissionDecision decision) = 0;
};

// The answer a subscription gets here: the connection service serves subscriptions itself.
inline constexpr std::string_view relay_subscribe_not_dispatched = "subscribe 는 스트림 전용(transport 처리)";

// Never fails: a handler error becomes an Error answer with the error's own message, without its causes.
RelayResponse relay_request_dispatch(RelayHandler& handler, RelayRequest request);

}  // namespace relay
