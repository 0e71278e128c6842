#pragma once
// The bodies of the composer's click listeners that are more than one call of a root-view command. Each
// acts on the active pane as it is when the click arrives; the listener frame asks for the redraw.

#include <cstddef>
#include <string>

namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// "cancel-queued": the active pane's queued message is dropped; the composer text stays.
void drop_queued_text(shell::RootView& view);

// A quick-reply chip: the choice's number goes to the active pane as the user's message, unless the pane
// has become busy meanwhile. True when it was sent (only then is a redraw needed).
bool send_quick_reply(shell::RootView& view, const std::string& number);

// An option row of the question card: question `question` takes `label`, replacing an earlier choice; a
// single question, or the choice that completes every question, sends the answers at once.
void choose_question_option(shell::RootView& view, std::size_t question, const std::string& label);

// "perm-rerun": the notice goes; the last user message of the active pane replaces the queued message and
// the turn is stopped, so the message runs again under the new permission mode when the turn has ended.
// False when the conversation has no user message (then nothing is queued or stopped).
bool rerun_last_message(shell::RootView& view);

}  // namespace vantorel::handlers
