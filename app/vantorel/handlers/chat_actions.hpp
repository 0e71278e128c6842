#pragma once
// The listener bodies of the chat panel's rows and chips: a message's copy button, the follow-up suggestion
// chips, the file-reference chips' remove buttons, the mention rows and the slash-command rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/backend.hpp"

namespace platform::ui {
class Window;
}
namespace vantorel::shell {
class RootView;
}

namespace vantorel::handlers {

// Copies the text, as stored, of message `index` of pane `pane`'s list as it is now (the active pane's
// `messages`, another pane's `pane_messages` entry). A stale index copies nothing. No toast. True when it
// copied.
bool copy_message_text(shell::RootView& view, platform::ui::Window& window, std::uint64_t pane,
                       std::size_t index);

// The text the copy button of segment `segment` of assistant message `index` of pane `pane` copies (the
// segment's own text, a table's grid, a tool card's label and output), taken from the whole message as it
// is now, whatever part of it the timeline shows: a segment of a cut message's tail copies its block of the
// whole answer. None for a stale index and for a segment without a copy button.
std::optional<std::string> segment_copy_text(shell::RootView& view, std::uint64_t pane, std::size_t index,
                                             std::size_t segment);

// Puts the suggestion into the composer and sends it at once, as the composer's Enter sends (a command
// word runs its command).
void send_suggestion(shell::RootView& view, std::string text, platform::ui::Instant now);

// Removes file reference `index` from the composer's mentioned files; a stale index removes nothing.
void remove_file_reference(shell::RootView& view, std::size_t index);

// Replaces the composer's trailing "@" word by the mention of `path`.
void insert_mention(shell::RootView& view, std::string_view path);

// Highlights slash row `index` and runs the command it names (`now`: the window clock's time).
void run_slash_row(shell::RootView& view, std::size_t index, platform::ui::Instant now);

}  // namespace vantorel::handlers
