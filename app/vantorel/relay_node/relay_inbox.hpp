#pragma once
// The two inboxes through which the relay reaches the windows: a phone's messages and its permission answers.
// Each is a process-wide slot that the relay node's start fills once; until then appends fail and takes are
// empty. Every window's update loop takes from the same inboxes, each only the records meant for it.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "relay/messages.hpp"
#include "relay_node/guarded_list.hpp"
#include "relay_node/once_slot.hpp"
#include "relay_node/send_receipt.hpp"

namespace vantorel {

inline constexpr std::string_view relay_inbox_missing = "relay 인박스 미초기화";
inline constexpr std::string_view relay_permission_inbox_missing = "relay 권한 인박스 미초기화";

// A message a phone sent into a session. A send that waits for a window's answer carries its receipt.
struct RelayInboxMessage {
    RelayInboxMessage() = default;
    RelayInboxMessage(std::string session, std::string message, std::shared_ptr<SendReceipt> answer = nullptr)
        : session_id(std::move(session)), text(std::move(message)), receipt(std::move(answer)) {}

    std::string session_id;
    std::string text;
    std::shared_ptr<SendReceipt> receipt;
    bool operator==(const RelayInboxMessage& other) const {
        return session_id == other.session_id && text == other.text;
    }
};

// A phone's answer to a permission request: the session whose turn asked, the id the request was announced
// with, and whether it allows.
struct RelayPermissionAnswer {
    std::string session_id;
    std::string permission_id;
    bool allow = false;
    bool operator==(const RelayPermissionAnswer&) const = default;
};

struct RelayInboxes {
    OnceSlot<GuardedList<RelayInboxMessage>> messages;         // RelayInbox
    OnceSlot<GuardedList<RelayPermissionAnswer>> permissions;  // RelayPermissionInbox
};

// The process's inboxes.
RelayInboxes& relay_inboxes();

// Creates the message inbox, then the permission inbox, each empty unless it already exists.
void create_relay_inboxes(RelayInboxes& inboxes = relay_inboxes());

vantorel_core::Status send_message(RelayInboxes& inboxes, std::string_view session_id, std::string_view text);
// Approve and always allow, anything else denies. The answer keeps its session and permission ids: only the
// window whose turn of that session waits for that request takes it.
vantorel_core::Status answer_permission(RelayInboxes& inboxes, std::string_view session_id,
                                        std::string_view permission_id, relay::PermissionDecision decision);

// Appends a send and waits, up to `limit` as `now` counts it, for the window that takes it to answer. The
// answer is the window's; a send no window took in time is taken back out of the inbox and refused with
// "the computer did not answer — nothing sent"; blank text is refused at once and never queued.
struct SendWait {
    std::chrono::milliseconds limit{5000};
    std::function<SendReceipt::Clock::time_point()> now = [] { return SendReceipt::Clock::now(); };
    std::chrono::milliseconds slice{50};
};
vantorel_core::Status send_message_answered(RelayInboxes& inboxes, std::string_view session_id, std::string_view text,
                                            const SendWait& wait);

// Everything queued, in arrival order; empty while the inbox is absent or broken.
std::vector<RelayInboxMessage> take_relay_messages(RelayInboxes& inboxes = relay_inboxes());
// The queued sends whose session id `wanted` accepts, in arrival order; the others stay queued for another
// window (or for their sender's time limit).
std::vector<RelayInboxMessage> take_relay_messages_for(const std::function<bool(std::string_view)>& wanted,
                                                       RelayInboxes& inboxes = relay_inboxes());
std::vector<RelayPermissionAnswer> take_relay_permission_answers(RelayInboxes& inboxes = relay_inboxes());
// The queued answers `wanted` accepts, in arrival order; the others stay queued for another window.
std::vector<RelayPermissionAnswer> take_relay_permission_answers_for(
    const std::function<bool(const RelayPermissionAnswer&)>& wanted, RelayInboxes& inboxes = relay_inboxes());

}  // namespace vantorel
