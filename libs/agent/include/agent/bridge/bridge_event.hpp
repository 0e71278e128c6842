#pragma once
// The events into which the output of the command-line agents is read, one pane's worth at a time.
// The readers create them on a process's reader thread; the UI thread drains and applies them.

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace agent {

// One option of a question the agent asks through its AskUserQuestion tool.
struct AskOption {
    std::string label;        // trimmed, never empty
    std::string description;  // trimmed, may be empty

    bool operator==(const AskOption&) const = default;
};

// One question of an AskUserQuestion call.
struct AskQuestion {
    std::string header;    // trimmed, may be empty
    std::string question;  // trimmed, never empty
    std::vector<AskOption> options;
    bool multiple = false;

    bool operator==(const AskQuestion&) const = default;
};

struct BridgeEvent {
    // A status text (the event applier ignores it).
    struct Status {
        std::string text;
        bool operator==(const Status&) const = default;
    };
    // The agent's session id (Claude) or thread id (Codex).
    struct SessionId {
        std::string id;
        bool operator==(const SessionId&) const = default;
    };
    // The model the agent reports.
    struct Model {
        std::string name;
        bool operator==(const Model&) const = default;
    };
    // The slash commands the agent offers, without their leading '/'.
    struct SlashCommands {
        std::vector<std::string> names;
        bool operator==(const SlashCommands&) const = default;
    };
    struct TextDelta {
        std::string text;
        bool operator==(const TextDelta&) const = default;
    };
    // Reasoning text; may be empty.
    struct ThinkingDelta {
        std::string text;
        bool operator==(const ThinkingDelta&) const = default;
    };
    // A tool call: its name and a display text of its input. `id` is the call's id when the stream gives
    // one (Claude's tool_use id, Codex's item or call id); its result names the same id.
    struct ToolUse {
        std::string name;
        std::string input;
        std::string id{};
        bool operator==(const ToolUse&) const = default;
    };
    // The result of one tool call, possibly empty (a silent command, a file change). `id` names the call
    // when the stream gives one; without it the result belongs to the oldest call still waiting.
    // `denied`: the user refused the call, which never ran.
    struct ToolResult {
        std::string output;
        bool is_error = false;
        std::string id{};
        bool denied = false;
        bool operator==(const ToolResult&) const = default;
    };
    // The agent asks whether it may run a tool. `input` is the display preview (cut at 2000 bytes);
    // `input_json` is the tool input exactly as the agent sent it, written as compact JSON (empty when
    // the request had none), which an allow answer must hand back unchanged.
    struct PermissionRequest {
        std::string request_id;
        std::string tool_name;
        std::string input;
        std::string input_json;
        bool operator==(const PermissionRequest&) const = default;
    };
    // The agent called its AskUserQuestion tool; the answer goes back as that call's result.
    struct Question {
        std::string tool_use_id;
        std::vector<AskQuestion> questions;
        bool operator==(const Question&) const = default;
    };
    // The turn is over; `error` is present when it failed.
    struct TurnEnd {
        std::optional<std::string> error;
        bool operator==(const TurnEnd&) const = default;
    };
    // A notice of the bridge itself (a warning on the agent's error output, a line left out): shown as a
    // notice line of the turn, never as any tool's result.
    struct Notice {
        std::string text;
        bool operator==(const Notice&) const = default;
    };

    // The alternatives in their fixed order (the order is the variant number).
    using Value = std::variant<Status, SessionId, Model, SlashCommands, TextDelta, ThinkingDelta, ToolUse,
                               ToolResult, PermissionRequest, Question, TurnEnd, Notice>;

    template <class Variant>
    requires std::is_constructible_v<Value, Variant&&> BridgeEvent(Variant&& variant)
        : value(std::forward<Variant>(variant)) {}

    template <class Variant>
    bool is() const {
        return std::holds_alternative<Variant>(value);
    }
    template <class Variant>
    const Variant* get_if() const {
        return std::get_if<Variant>(&value);
    }

    bool operator==(const BridgeEvent&) const = default;

    Value value;
};

using BridgeEvents = std::vector<BridgeEvent>;

}  // namespace agent
