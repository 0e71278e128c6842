#pragma once
// The two inboxes through which the relay reaches the windows: a phone's messages and its permission answers.
// Each is a process-wide slot that the relay node's start fills once; until then appends fail and takes are
// empty. Every window's update loop takes from the same inboxes, so a record goes to the first window taking.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "relay/messages.hpp"
#include "relay_node/guarded_list.hpp"
#include "relay_node/once_slot.hpp"

namespace vantorel {

inline constexpr std::string_view relay_inbox_missing = "relay 인박스 미초기화";
inline constexpr std::string_view relay_permission_inbox_missing = "relay 권한 인박스 미초기화";

// A message a phone sent into a session.
struct RelayInboxMessage {
    std::string session_id;
    std::string text;
    bool operator==(const RelayInboxMessage&) const = default;
};

struct RelayInboxes {
    OnceSlot<GuardedList<RelayInboxMessage>> messages;  // RelayInbox
    OnceSlot<GuardedList<bool>> permissions;            // RelayPermissionInbox: true allows, false denies
};

// The process's inboxes.
RelayInboxes& relay_inboxes();

// Creates the message inbox, then the permission inbox, each empty unless it already exists.
void create_relay_inboxes(RelayInboxes& inboxes = relay_inboxes());

vantorel_core::Status send_message(RelayInboxes& inboxes, std::string_view session_id, std::string_view text);
// Approve and always append true, anything else false; the session and permission ids are not used: an
// answer applies to whatever prompt the window has pending when it takes it.
vantorel_core::Status answer_permission(RelayInboxes& inboxes, std::string_view session_id,
                                        std::string_view permission_id, relay::PermissionDecision decision);

// Everything queued, in arrival order; empty while the inbox is absent or broken.
std::vector<RelayInboxMessage> take_relay_messages(RelayInboxes& inboxes = relay_inboxes());
std::vector<bool> take_relay_permission_answers(RelayInboxes& inboxes = relay_inboxes());

}  // namespace vantorel
