#include "relay_node/relay_inbox.hpp"

#include <utility>

namespace vantorel {
namespace {

vantorel_core::Error inbox_error(std::string_view text) { return vantorel_core::Error{std::string(text)}; }

template <class T>
std::vector<T> take_from(const OnceSlot<GuardedList<T>>& slot) {
    GuardedList<T>* list = slot.get();
    if (list == nullptr) return {};
    auto taken = list->take();
    return taken ? std::move(*taken) : std::vector<T>{};
}

}  // namespace

RelayInboxes& relay_inboxes() {
    // Never destroyed: relay threads may still append while the process exits.
    static RelayInboxes* inboxes = new RelayInboxes();
    return *inboxes;
}

void create_relay_inboxes(RelayInboxes& inboxes) {
    inboxes.messages.set(std::make_unique<GuardedList<RelayInboxMessage>>());
    inboxes.permissions.set(std::make_unique<GuardedList<bool>>());
}

vantorel_core::Status send_message(RelayInboxes& inboxes, std::string_view session_id, std::string_view text) {
    auto* inbox = inboxes.messages.get();
    if (inbox == nullptr || !inbox->append(RelayInboxMessage{std::string(session_id), std::string(text)}))
        return inbox_error(relay_inbox_missing);
    return vantorel_core::Status::success();
}

vantorel_core::Status answer_permission(RelayInboxes& inboxes, std::string_view, std::string_view,
                                        relay::PermissionDecision decision) {
    auto* inbox = inboxes.permissions.get();
    const bool allow =
        decision == relay::PermissionDecision::Approve || decision == relay::PermissionDecision::Always;
    if (inbox == nullptr || !inbox->append(allow)) return inbox_error(relay_permission_inbox_missing);
    return vantorel_core::Status::success();
}

std::vector<RelayInboxMessage> take_relay_messages(RelayInboxes& inboxes) { return take_from(inboxes.messages); }

std::vector<bool> take_relay_permission_answers(RelayInboxes& inboxes) { return take_from(inboxes.permissions); }

}  // namespace vantorel
