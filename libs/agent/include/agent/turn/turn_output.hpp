#pragma once
// The sinks background work writes its text through: a built-in turn's (mirrored to a paired phone) and
// a compaction's (the pane's buffer only).

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "agent/turn/jobs.hpp"

namespace agent {

using RelayTextPublisher =
    std::function<void(relay::RelayEventBus& bus, std::string_view session, std::string_view text)>;

struct TurnOutputSink {
    std::shared_ptr<PaneOutput> output;
    std::shared_ptr<relay::RelayEventBus> relay_events;  // none while the relay is off
    std::string session_key;
    RelayTextPublisher publish;  // empty: nothing is mirrored
};

// Appends the text to the pane's buffer, then publishes it for the session when a relay exists.
void append_turn_output(const TurnOutputSink& sink, std::string_view text);
// The same with a note of the turn's own: `shown` (in the window's language) goes to the pane, `relayed` (the
// Korean text the phone gets for it) to the relay.
void append_turn_output(const TurnOutputSink& sink, std::string_view shown, std::string_view relayed);

// Appends the text to the pane's buffer; nothing is published.
void append_compaction_output(PaneOutput& output, std::string_view text);

}  // namespace agent
