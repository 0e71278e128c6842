/*
 * Answers one decoded request by calling the handler method that fits the type held in its body. A
 * failed result becomes an Error response and a success becomes the response type belonging to
 * that request, so the caller gets one answer either way. Exceptions thrown by the handler are not
 * caught here and pass on to the caller.
 */
#include "relay/request_dispatch.hpp"

#include <type_traits>
#include <utility>

namespace relay {
namespace {

RelayResponse error_answer(const vantorel_core::Error& error) {
    // Only the outermost message: the causes are for the log, not for the phone.
    return RelayResponse{RelayResponse::Error{error.message}};
}

RelayResponse status_answer(const vantorel_core::Status& status) {
    if (!status) return error_answer(status.error());
    return RelayResponse{RelayResponse::Ok{}};
}

}  // namespace

// The body stays inside the request parameter while the handler runs, so the strings handed to the
// handler live only until this function returns.
RelayResponse relay_request_dispatch(RelayHandler& handler, RelayRequest request) {
    return std::visit(
        [&handler](auto&& body) -> RelayResponse {
            using Body = std::decay_t<decltype(body)>;
            if constexpr (std::is_same_v<Body, RelayRequest::List>) {
                auto rows = handler.list_sessions();
                if (!rows) return error_answer(rows.error());
                return RelayResponse{RelayResponse::Sessions{std::move(rows).value()}};
            } else if constexpr (std::is_same_v<Body, RelayRequest::History>) {
                auto messages = handler.session_history(body.session_id);
                if (!messages) return error_answer(messages.error());
                return RelayResponse{RelayResponse::History{std::move(messages).value()}};
            } else if constexpr (std::is_same_v<Body, RelayRequest::Send>) {
                return status_answer(handler.send_message(body.session_id, body.text));
            } else if constexpr (std::is_same_v<Body, RelayRequest::Permission>) {
                return status_answer(handler.answer_permission(body.session_id, body.permission_id, body.decision));
            } else {
                // Takes whatever alternative is not named above, such as Subscribe, without
                // touching the handler.
                return RelayResponse{RelayResponse::Error{std::string(relay_subscribe_not_dispatched)}};
            }
        },
        std::move(request.body));
}

}  // namespace relay
