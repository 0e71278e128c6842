/*
 * Carries phone requests from relay threads to the windows through two locked lists, one for
 * messages and one for permission answers. `create_relay_inboxes` must run first: until then sends
 * return an error and takes return nothing. A plain send ends once the message is queued, while
 * `send_message_answered` queues a shared receipt with it and waits for a window to answer on that
 * receipt. The list's lock settles whether a late message is withdrawn by its sender or taken by a
 * window.
 */
#include "relay_node/relay_inbox.hpp"

#include <utility>

#include "vantorel_core/log/log.hpp"
#include "vantorel_core/text/text.hpp"

namespace vantorel {
namespace {

vantorel_core::Error inbox_error(std::string_view text) { return vantorel_core::Error{std::string(text)}; }

template <class T>
std::vector<T> take_from(const OnceSlot<GuardedList<T>>& slot) {
    GuardedList<T>* list = slot.get();
    // A slot not yet filled, a broken list and an empty one all look the same to the caller: no
    // items.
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
    // A repeated call is harmless: a filled slot keeps its list and the new one is discarded, so
    // queued items stay.
    inboxes.messages.set(std::make_unique<GuardedList<RelayInboxMessage>>());
    inboxes.permissions.set(std::make_unique<GuardedList<RelayPermissionAnswer>>());
}

// Success means queued, not delivered; no receipt goes along.
vantorel_core::Status send_message(RelayInboxes& inboxes, std::string_view session_id, std::string_view text) {
    auto* inbox = inboxes.messages.get();
    if (inbox == nullptr || !inbox->append(RelayInboxMessage{std::string(session_id), std::string(text)}))
        return inbox_error(relay_inbox_missing);
    return vantorel_core::Status::success();
}

vantorel_core::Status answer_permission(RelayInboxes& inboxes, std::string_view session_id,
                                        std::string_view permission_id, relay::PermissionDecision decision) {
    auto* inbox = inboxes.permissions.get();
    // Approve and Always both become a plain yes, so the window cannot tell them apart; any other
    // decision is a no.
    const bool allow =
        decision == relay::PermissionDecision::Approve || decision == relay::PermissionDecision::Always;
    if (inbox == nullptr ||
        !inbox->append(RelayPermissionAnswer{std::string(session_id), std::string(permission_id), allow}))
        return inbox_error(relay_permission_inbox_missing);
    return vantorel_core::Status::success();
}

vantorel_core::Status send_message_answered(RelayInboxes& inboxes, std::string_view session_id, std::string_view text,
                                            const SendWait& wait) {
    // Trimming serves only this test; the text is queued with its spaces.
    if (vantorel_core::trim(text).empty()) return inbox_error(relay_send_empty);
    auto* inbox = inboxes.messages.get();
    auto receipt = std::make_shared<SendReceipt>();
    if (inbox == nullptr || !inbox->append(RelayInboxMessage{std::string(session_id), std::string(text), receipt}))
        return inbox_error(relay_inbox_missing);
    const auto deadline = wait.now() + wait.limit;
    if (!receipt->wait_until(wait.now, deadline, wait.slice)) {
        // Not answered in time: when no window took it yet it is taken back, so it is never sent later.
        bool withdrawn = false;
        // Matched by receipt and not by text, so two identical messages to one session are never
        // confused. If a window has already taken the message, nothing is erased and `withdrawn`
        // stays false.
        inbox->write([&](std::vector<RelayInboxMessage>& items) {
            withdrawn = std::erase_if(items, [&](const RelayInboxMessage& m) { return m.receipt == receipt; }) > 0;
        });
        if (withdrawn) {
            vantorel_core::log::warn("vantorel", "원격 send 응답 없음 — 드롭(req={})", session_id);
            return inbox_error(relay_send_unanswered);
        }
        // A window holds it right now: its answer comes within its step.
        if (!receipt->wait_until(wait.now, wait.now() + wait.limit, wait.slice))
            return inbox_error(relay_send_unanswered);
    }
    if (std::optional<std::string> error = receipt->error()) return inbox_error(*error);
    return vantorel_core::Status::success();
}

std::vector<RelayInboxMessage> take_relay_messages(RelayInboxes& inboxes) { return take_from(inboxes.messages); }

std::vector<RelayInboxMessage> take_relay_messages_for(const std::function<bool(std::string_view)>& wanted,
                                                       RelayInboxes& inboxes) {
    GuardedList<RelayInboxMessage>* list = inboxes.messages.get();
    std::vector<RelayInboxMessage> taken;
    if (list == nullptr) return taken;
    // `wanted` runs while the list is locked, so it must not call back into this inbox, and an
    // exception from it breaks the list for good.
    list->write([&](std::vector<RelayInboxMessage>& items) {
        std::vector<RelayInboxMessage> kept;
        // Order is kept on both sides: from a1, b1, a2 with only session a wanted, a1 and a2 are
        // taken and b1 stays.
        for (RelayInboxMessage& item : items) (wanted(item.session_id) ? taken : kept).push_back(std::move(item));
        items = std::move(kept);
    });
    return taken;
}

std::vector<RelayPermissionAnswer> take_relay_permission_answers(RelayInboxes& inboxes) {
    return take_from(inboxes.permissions);
}

std::vector<RelayPermissionAnswer> take_relay_permission_answers_for(
    const std::function<bool(const RelayPermissionAnswer&)>& wanted, RelayInboxes& inboxes) {
    GuardedList<RelayPermissionAnswer>* list = inboxes.permissions.get();
    std::vector<RelayPermissionAnswer> taken;
    if (list == nullptr) return taken;
    // Sorted under one lock as for messages, but `wanted` sees the whole answer and can also
    // decide by its permission id.
    list->write([&](std::vector<RelayPermissionAnswer>& items) {
        std::vector<RelayPermissionAnswer> kept;
        for (RelayPermissionAnswer& item : items) (wanted(item) ? taken : kept).push_back(std::move(item));
        items = std::move(kept);
    });
    return taken;
}

}  // namespace vantorel
