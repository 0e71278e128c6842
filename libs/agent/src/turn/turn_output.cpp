/*
 * Appends text to the pane's buffer under its mutex and, for a turn, publishes it to the relay as
 * well.
 */
#include "agent/turn/turn_output.hpp"

namespace agent {

void append_turn_output(const TurnOutputSink& sink, std::string_view text) {
    append_turn_output(sink, text, text);
}

void append_turn_output(const TurnOutputSink& sink, std::string_view shown, std::string_view relayed) {
    if (sink.output) {
        std::lock_guard lock(sink.output->mutex);
        sink.output->text.append(shown);
    }
    // The buffer's lock is already released here, so publishing does not hold up its readers.
    if (sink.relay_events && sink.publish)
        sink.publish(*sink.relay_events, sink.session_key, relayed);
}

void append_compaction_output(PaneOutput& output, std::string_view text) {
    std::lock_guard lock(output.mutex);
    output.text.append(text);
}

}  // namespace agent
