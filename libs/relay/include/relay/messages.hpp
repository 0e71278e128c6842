#pragma once
// The values a paired phone and the relay node exchange, as the rest of the relay works with them. Their wire
// form is in wire_codec.hpp.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace relay {

// A phone's answer to a permission prompt.
enum class PermissionDecision : std::uint8_t { Approve = 0, Reject = 1, Always = 2 };

// One request of a phone.
struct RelayRequest {
    struct List {};
    struct History {
        std::string session_id;
    };
    struct Send {
        std::string session_id;
        std::string text;
    };
    struct Permission {
        std::string session_id;
        std::string permission_id;
        PermissionDecision decision = PermissionDecision::Reject;
    };
    struct Subscribe {
        std::string session_id;
    };
    using Body = std::variant<List, History, Send, Permission, Subscribe>;

    Body body;
    // The pairing code the phone presents; an empty one on the wire reads as none.
    std::optional<std::string> pair_code = std::nullopt;
};

// One row of the session list.
struct RelaySessionInfo {
    std::string id;
    std::string title;
    std::string project;
    double updated_at = 0.0;   // milliseconds since the Unix epoch
    double activity_at = 0.0;  // the same time
};

// One part of a message's content.
struct RelayPart {
    std::string type;
    std::string text;
    std::optional<std::string> meta = std::nullopt;
};

// One message of a session history.
struct RelayMessage {
    std::string id;  // position in the history as decimal text
    std::vector<RelayPart> parts;
    std::uint8_t role = 0;  // 0 user, 1 assistant
};

// The node's answer to a request other than a subscription.
struct RelayResponse {
    struct Sessions {
        std::vector<RelaySessionInfo> sessions;
    };
    struct History {
        std::vector<RelayMessage> messages;
    };
    struct Ok {};
    struct Error {
        std::string text;
    };
    using Body = std::variant<Sessions, History, Ok, Error>;

    Body body;
};

// A permission prompt carried by an event.
struct RelayPermissionPrompt {
    std::string permission_id;
    std::string detail;  // the prompt's text
};

// One live event of a session, pushed to subscribed phones.
struct RelayEvent {
    std::string session_id;
    std::string text;  // new output; empty in permission and turn-done events
    std::optional<RelayPermissionPrompt> permission = std::nullopt;
    std::uint8_t kind = 0;  // 0 output text or permission prompt, 1 the turn ended
};

inline constexpr std::uint8_t relay_event_kind_output = 0;
inline constexpr std::uint8_t relay_event_kind_turn_done = 1;

}  // namespace relay
